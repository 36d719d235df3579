/*
 * Copies a whole global block by its allocated size, which may be a little more than was once
 * asked for.
 */
#include "image/duplicate_block.h"

#include <cstring>

HGLOBAL DuplicateBlock(HGLOBAL block) {
    const DWORD size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (copy == nullptr) {
        return nullptr;
    }
    const void* from = GlobalLock(block);
    void* to = GlobalLock(copy);
    if (from != nullptr && to != nullptr) {
        std::memcpy(to, from, size);
    }
    // Each lock is undone on its own, since either may have failed.
    if (to != nullptr) {
        GlobalUnlock(copy);
    }
    if (from != nullptr) {
        GlobalUnlock(block);
    }
    return copy;
}
