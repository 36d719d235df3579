// The emulated display's pixel format. One plane of 24 bits by default; tests
// switch it to the classic formats (1, 4, 8, 16 or 32 bits; 4 and 8 bits are
// palette devices with a fixed system palette).
#pragma once

namespace gdi {

// False, changing nothing, for an unsupported count. Existing device bitmaps
// and surfaces keep the format they were made in.
bool SetDisplayBitsPerPixel(int bits);
int DisplayBitsPerPixel();

}  // namespace gdi
