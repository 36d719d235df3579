// The Qt window of the open and save dialogs. What is asked and what a
// choice must satisfy is decided in platform/commdlg; this shows the dialog
// and hands back the path chosen.
#pragma once

#include "platform/win16.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qtbackend {

struct FileDialogRequest {
    HWND owner = nullptr;
    bool save = false;
    std::string title;      // empty: the dialog's own caption
    std::string directory;  // the folder shown first
    std::string fileName;   // the name preselected, may be empty
    struct Filter {
        std::string description;
        std::vector<std::string> patterns;  // "*.BMP"
    };
    std::vector<Filter> filters;
    std::size_t filterIndex = 0;  // into filters
};

class QtFileDialog {
  public:
    // Shows the dialog modal over the widget of `owner`; `finished` runs once,
    // when it closes. Null when it cannot be made.
    static std::unique_ptr<QtFileDialog> Open(const FileDialogRequest& request,
                                              std::function<void()> finished);
    ~QtFileDialog();
    QtFileDialog(const QtFileDialog&) = delete;
    QtFileDialog& operator=(const QtFileDialog&) = delete;

    bool Finished() const;
    // The absolute path chosen, in the locale's encoding; nullopt when
    // cancelled or still open.
    std::optional<std::string> Choice() const;
    // Closes it as Cancel does.
    void Cancel();
    // Types `name` into the file name field and presses the accept button.
    void Accept(const std::string& name);
    // The names the dialog lists in its folder once it has read the folder
    // (nullopt before), after the name filter; folders are left out.
    std::optional<std::vector<std::string>> ListedFiles() const;

    struct Impl;

  private:
    explicit QtFileDialog(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace qtbackend
