// The help window: one non-modal top-level text browser, made on first use.
// It opens beside the window that asked for it, and Escape closes it.
#pragma once

#include "platform/win16.h"

#include <string>
#include <string_view>

namespace qtbackend {

// Shows `html` (UTF-8) with links and images taken from `folder`, raises the
// window and returns the text it now shows. `owner` (may be null) is the
// window it opens beside.
std::string ShowHelpPage(HWND owner, std::string_view title, std::string_view html,
                         std::string_view folder);
// Shows a plain message in place of a page and returns it as shown.
std::string ShowHelpMessage(HWND owner, std::string_view title, std::string_view message);
void CloseHelpWindow();
bool HelpWindowVisible();

}  // namespace qtbackend
