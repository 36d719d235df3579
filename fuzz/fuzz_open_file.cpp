// The bytes of a BMP file through File Open's reading and checks, into the
// block Open makes, then through everything the program does with the image
// it holds.
#include "fuzz/use_image.h"
#include "image/read_bmp_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::MemoryFile file;
    file.Write(data, size);
    HGLOBAL dib = nullptr;
    if (ReadBmpFile(file.Path(), &dib) != nullptr) {
        if (dib != nullptr) {
            std::abort();
        }
        return 0;
    }
    // The block holds the bfSize - 14 bytes after the file header, exactly.
    const DWORD length = fuzz::Little(data + 2, 4) - 14u;
    const auto* block = static_cast<const BYTE*>(GlobalLock(dib));
    if (GlobalSize(dib) != length || length > size - 14 ||
        std::memcmp(block, data + 14, length) != 0) {
        std::fprintf(stderr, "fuzz: Open's block is not the file's DIB\n");
        std::abort();
    }
    GlobalUnlock(dib);
    fuzz::UseImage(dib);
    GlobalFree(dib);
    return 0;
}
