// GlobalCompact: nothing moves or is discarded here; the call tells how much
// one request may have, which the program sizes its undo history by.
#include "platform/kernel/memory_blocks.h"
#include "platform/win16.h"

#include <algorithm>
#include <cstdint>

DWORD GlobalCompact(DWORD /*minFree*/) {
    return static_cast<DWORD>(std::min<std::uint64_t>(kernel::MemoryLimit(), 0xFFFFFFFFu));
}
