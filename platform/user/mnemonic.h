// Mnemonics of menu and control texts.
#pragma once

#include <string>

namespace user {

// The letter after the first single '&' of a menu or control text, lower
// case ("&&" is a plain '&'); 0 for none.
char MnemonicOf(const std::string& text);

}  // namespace user
