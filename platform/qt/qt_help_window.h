// The help window: one non-modal top-level text browser, made on first use.
#pragma once

#include <string>
#include <string_view>

namespace qtbackend {

// Shows `html` (UTF-8) with links and images taken from `folder`, raises the
// window and returns the text it now shows.
std::string ShowHelpPage(std::string_view title, std::string_view html, std::string_view folder);
// Shows a plain message in place of a page and returns it as shown.
std::string ShowHelpMessage(std::string_view title, std::string_view message);
void CloseHelpWindow();
bool HelpWindowVisible();

}  // namespace qtbackend
