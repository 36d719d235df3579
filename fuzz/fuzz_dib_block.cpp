// A packed DIB in a block whose size the input chooses, shorter or longer
// than its header says, as a paste hands it over, through everything the
// program does with the image it holds. The input is the block's size (4
// bytes, little-endian) and the bytes of the block; a block longer than the
// bytes is zero beyond them.
#include "fuzz/use_image.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (HGLOBAL dib = fuzz::PackedDibOf(data, size)) {
        fuzz::UseImage(dib);
        GlobalFree(dib);
    }
    return 0;
}
