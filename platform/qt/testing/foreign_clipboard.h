// The desktop clipboard as another program sees it, for tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qtbackend::testing {

// Replaces the content as another program would: each MIME type with its
// bytes (a type with no bytes is announced without data).
void PutForeignClipboard(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& types);
// The bytes another program gets for `type`; empty when there are none.
std::vector<std::uint8_t> ClipboardBytes(const std::string& type);

}  // namespace qtbackend::testing
