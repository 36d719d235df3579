// Text between the window system's byte strings and Qt's strings: UTF-8 for
// texts, the locale's file-name encoding for paths.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace qtbackend {

QString FromUtf8(std::string_view text);
// A menu or control text without its '&' marks ("&&" is one '&').
QString WithoutMnemonics(const QString& text);
std::string ToUtf8(const QString& text);
QString FromLocalPath(std::string_view path);
std::string ToLocalPath(const QString& path);

}  // namespace qtbackend
