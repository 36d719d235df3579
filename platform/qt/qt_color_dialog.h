// The Qt window of the colour chooser. Colours are COLORREF values (red in
// the low byte); the 16 custom colours are the chooser's own list.
#pragma once

#include "platform/win16.h"

#include <functional>
#include <memory>
#include <optional>

namespace qtbackend {

class QtColorDialog {
  public:
    // Shows the chooser on `initial`, with its custom colours set from
    // `custom`, modal over the widget of `owner`; `finished` runs once,
    // when it closes. Null when it cannot be made.
    static std::unique_ptr<QtColorDialog> Open(HWND owner, COLORREF initial,
                                               const COLORREF (&custom)[16],
                                               std::function<void()> finished);
    ~QtColorDialog();
    QtColorDialog(const QtColorDialog&) = delete;
    QtColorDialog& operator=(const QtColorDialog&) = delete;

    bool Finished() const;
    // The colour chosen with OK; nullopt when cancelled or still open.
    std::optional<COLORREF> Choice() const;
    // The colour the chooser shows now.
    COLORREF Current() const;
    void SetCurrent(COLORREF colour);
    // The chooser's custom colours now.
    void ReadCustom(COLORREF (&out)[16]) const;
    void Accept();
    void Cancel();

    struct Impl;

  private:
    explicit QtColorDialog(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace qtbackend
