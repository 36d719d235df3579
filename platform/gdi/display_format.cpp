// The emulated display's format and the bit counts of the device formats.
#include "platform/gdi/device.h"
#include "platform/gdi/display.h"

namespace gdi {

namespace {

// SetDisplayBitsPerPixel is the one place that assigns this, after checking the count, so it holds
// a format with a supported depth.
PixelFormat displayFormat = PixelFormat::Rgb24;

bool IsSupportedBits(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

// A count without a case of its own gets Rgb24: 24 itself, but also 12 or 0, so a caller that must
// refuse such counts has to check them first.
PixelFormat FormatForBits(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 1:
            return PixelFormat::Mono1;
        case 4:
            return PixelFormat::Pal4;
        case 8:
            return PixelFormat::Pal8;
        case 16:
            return PixelFormat::Rgb16;
        case 32:
            return PixelFormat::Rgb32;
        default:
            return PixelFormat::Rgb24;
    }
}

int BitsOf(PixelFormat format) {
    switch (format) {
        case PixelFormat::Mono1:
            return 1;
        case PixelFormat::Pal4:
            return 4;
        case PixelFormat::Pal8:
            return 8;
        case PixelFormat::Rgb16:
            return 16;
        case PixelFormat::Rgb24:
            return 24;
        case PixelFormat::Rgb32:
            return 32;
    }
    // Reached only by a value outside the enumerators.
    return 24;
}

PixelFormat DisplayFormat() {
    return displayFormat;
}

bool SetDisplayBitsPerPixel(int bits) {
    // Must come before FormatForBits, which would turn 12 into Rgb24 instead of refusing it.
    if (!IsSupportedBits(bits))
        return false;
    displayFormat = FormatForBits(bits);
    return true;
}

int DisplayBitsPerPixel() {
    return BitsOf(displayFormat);
}

}  // namespace gdi
