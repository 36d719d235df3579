// The Qt window of a message box. The window system decides buttons,
// answers and modality (platform/user/message_box.cpp); this shows them.
#pragma once

#include "platform/win16.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace qtbackend {

enum class BoxIcon { None, Stop, Question, Exclamation, Information };

class QtMessageBox {
  public:
    // Shows the box over the widget of `owner`, or application-modal when
    // `owner` is null. `buttons` holds IDOK, IDCANCEL, IDYES or IDNO, the
    // first one being the default; `escape` is the answer of Escape and of
    // the close box. `finished` runs once, when the box closes. Null when
    // the box cannot be made.
    static std::unique_ptr<QtMessageBox> Open(HWND owner, std::string_view text,
                                              std::string_view caption, BoxIcon icon,
                                              const std::vector<SHORT>& buttons, SHORT escape,
                                              std::function<void()> finished);
    ~QtMessageBox();
    QtMessageBox(const QtMessageBox&) = delete;
    QtMessageBox& operator=(const QtMessageBox&) = delete;

    bool Finished() const;
    // The answer once finished; `escape` if the box went away otherwise.
    SHORT Result() const;
    // Presses a button as a click would; false when the box has none with
    // that answer.
    bool Press(SHORT id);
    // Closes the box as Escape does.
    void Dismiss();

    struct Impl;

  private:
    explicit QtMessageBox(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace qtbackend
