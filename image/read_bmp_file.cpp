#include "image/read_bmp_file.h"

namespace {

constexpr DWORD kChunk = 8192;
constexpr DWORD kFileHeaderBytes = sizeof(BITMAPFILEHEADER);

constexpr LPCSTR kNotValid = "File format not valid";
constexpr LPCSTR kNoMemory = "Out of memory\nCannot open file";

// Lowest byte first, at any alignment: 36 04 00 00 gives 0x0436, or 1078.
DWORD Read32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// Reads `length` bytes into `block` in chunks; the length still missing when
// a chunk comes short or a read fails (0 when all came).
DWORD ReadChunks(HFILE file, BYTE* block, DWORD length) {
    // A length of 20000 is read as 8192, 8192 and 3616; a chunk that comes short stays wholly in
    // the missing count.
    DWORD offset = 0;
    while (length != 0) {
        DWORD chunk = length >= kChunk ? kChunk : length;
        UINT got = _lread(file, block + offset, static_cast<UINT>(chunk));
        if (got != chunk) {
            break;
        }
        offset += chunk;
        length -= chunk;
    }
    return length;
}

// The file's length, leaving the position at the start; the largest length
// when it cannot be told (a file past 2 GB, a device), so that nothing is
// refused for it.
DWORD FileLength(HFILE file) {
    if (file == HFILE_ERROR) {
        return 0;
    }
    const LONG end = _llseek(file, 0, 2);
    if (_llseek(file, 0, 0) != 0 || end < 0) {
        return 0xFFFFFFFFu;
    }
    return static_cast<DWORD>(end);
}

}  // namespace

LPCSTR ReadBmpFile(LPCSTR path, HGLOBAL* dib) {
    *dib = nullptr;
    HFILE file = _lopen(path, OF_READ);
    const DWORD fileLength = FileLength(file);
    BYTE header[kFileHeaderBytes] = {};
    if (file == HFILE_ERROR || _lread(file, header, kFileHeaderBytes) != kFileHeaderBytes ||
        (static_cast<WORD>(header[0] | (header[1] << 8))) != BMP_FILE_TYPE) {
        if (file != HFILE_ERROR) {
            _lclose(file);
        }
        return kNotValid;
    }
    // A bfSize below 14 wraps to nearly 4 GB, which cannot be had. A larger
    // one that the file cannot hold is refused before its block is asked
    // for: its end would come short anyway.
    const DWORD fileSize = Read32(header + 2);
    const DWORD length = fileSize - kFileHeaderBytes;
    if (fileSize >= kFileHeaderBytes && fileSize > fileLength) {
        _lclose(file);
        return kNotValid;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length);
    if (block == nullptr && length != 0) {
        _lclose(file);
        return kNoMemory;
    }
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    auto* bytes = block != nullptr ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
    DWORD missing = length;
    if (bytes != nullptr) {
        missing = ReadChunks(file, bytes, length);
    }
    _lclose(file);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    const bool valid = bytes != nullptr && missing == 0 && length >= 4 && Read32(bytes) > 16;
    if (bytes != nullptr) {
        GlobalUnlock(block);
    }
    if (!valid) {
        if (block != nullptr) {
            GlobalFree(block);
        }
        return kNotValid;
    }
    *dib = block;
    return nullptr;
}
