/*
 * Scans a text from left to right for its first single '&', so "Save && E&xit" gives 'x'.
 */
#include "platform/user/mnemonic.h"

#include <cctype>

namespace user {

char MnemonicOf(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

}  // namespace user
