// The DIB calls bound what they read and write by the memory block a pointer
// lies in: a size-0 block holds no header, and memory in no block is touched
// only inside a TrustedRange. Buffers are exactly as long as their bytes, so
// the sanitizer build sees any byte read or written past them.
#include "platform/kernel/memory_blocks.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

void Put32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

// A 40-byte header of a 2 x 2 picture of `bits` bits per pixel.
void WriteHeader(std::uint8_t* p, std::uint32_t bits) {
    std::memset(p, 0, 40);
    Put32(p, 40);
    Put32(p + 4, 2);
    Put32(p + 8, 2);
    Put32(p + 12, 1u | (bits << 16));
}

// A context on a white 2 x 2 bitmap, and a black one selected nowhere.
class Canvas {
  public:
    Canvas()
        : dc_(CreateCompatibleDC(nullptr)),
          target_(CreateBitmap(2, 2, 1, 24, nullptr)),
          free_(CreateBitmap(2, 2, 1, 24, nullptr)) {
        old_ = SelectObject(dc_, target_);
        const RECT all{0, 0, 2, 2};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(target_);
        DeleteObject(free_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return free_; }

  private:
    HDC dc_;
    HBITMAP target_, free_;
    HGDIOBJ old_;
};

// Each DIB call with a header at `info` and rows at `bits`; true when it
// draws, converts or writes something.
struct Call {
    const char* name;
    std::function<bool(const Canvas&, std::uint8_t* info, std::uint8_t* bits)> run;
};

std::vector<Call> Calls() {
    return {
        {"StretchDIBits",
         [](const Canvas& c, std::uint8_t* info, std::uint8_t* bits) {
             StretchDIBits(c.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits,
                           reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS, SRCCOPY);
             return GetPixel(c.dc(), 0, 0) != RGB(255, 255, 255) ||
                    GetPixel(c.dc(), 1, 1) != RGB(255, 255, 255);
         }},
        {"SetDIBits",
         [](const Canvas& c, std::uint8_t* info, std::uint8_t* bits) {
             return SetDIBits(nullptr, c.bitmap(), 0, 2, bits, reinterpret_cast<BITMAPINFO*>(info),
                              DIB_RGB_COLORS) != 0;
         }},
        {"GetDIBits",
         [](const Canvas& c, std::uint8_t* info, std::uint8_t* bits) {
             return GetDIBits(nullptr, c.bitmap(), 0, 2, bits, reinterpret_cast<BITMAPINFO*>(info),
                              DIB_RGB_COLORS) != 0;
         }},
        {"CreateDIBitmap",
         [](const Canvas&, std::uint8_t* info, std::uint8_t* bits) {
             HBITMAP b =
                 CreateDIBitmap(nullptr, reinterpret_cast<BITMAPINFOHEADER*>(info), CBM_INIT, bits,
                                reinterpret_cast<BITMAPINFO*>(info), DIB_RGB_COLORS);
             DeleteObject(b);
             return b != nullptr;
         }},
    };
}

TEST(BlockBoundsTest, SizeZeroBlockHoldsNoHeader) {
    HGLOBAL empty = GlobalAlloc(0, 0);
    ASSERT_NE(empty, nullptr);
    auto* p = static_cast<std::uint8_t*>(GlobalLock(empty));
    ASSERT_NE(p, nullptr);
    Canvas canvas;
    for (const Call& call : Calls())
        EXPECT_FALSE(call.run(canvas, p, p)) << call.name;
    GlobalUnlock(empty);
    GlobalFree(empty);
}

TEST(BlockBoundsTest, MemoryInNoBlockIsNeitherReadNorWritten) {
    // An 8-bit header whose table and rows would lie past the 40 bytes.
    auto header = std::make_unique<std::uint8_t[]>(40);
    WriteHeader(header.get(), 8);
    auto rows = std::make_unique<std::uint8_t[]>(4);
    Canvas canvas;
    for (const Call& call : Calls())
        EXPECT_FALSE(call.run(canvas, header.get(), rows.get())) << call.name;
    // A header in a block with rows in no block: the rows are not there.
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, 40 + 4 * 256);
    auto* info = static_cast<std::uint8_t*>(GlobalLock(block));
    WriteHeader(info, 8);
    EXPECT_FALSE(Calls()[0].run(canvas, info, rows.get()));
    EXPECT_FALSE(Calls()[2].run(canvas, info, rows.get())) << "GetDIBits";
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST(BlockBoundsTest, TrustedMemoryIsUsedUpToItsEnd) {
    Canvas canvas;
    // A one-bit header with room for the first of its two table entries, and
    // room for the first of its two rows of 4 bytes.
    const std::size_t headerBytes = 40 + 4;
    auto header = std::make_unique<std::uint8_t[]>(headerBytes);
    auto rows = std::make_unique<std::uint8_t[]>(4);
    WriteHeader(header.get(), 1);
    std::memset(header.get() + 40, 0xEE, 4);
    std::memset(rows.get(), 0xEE, 4);
    kernel::TrustedRange headerTrusted(header.get(), headerBytes);
    kernel::TrustedRange rowsTrusted(rows.get(), 4);
    ASSERT_TRUE(headerTrusted.Declared() && rowsTrusted.Declared());
    EXPECT_EQ(GetDIBits(nullptr, canvas.bitmap(), 0, 2, rows.get(),
                        reinterpret_cast<BITMAPINFO*>(header.get()), DIB_RGB_COLORS),
              1);
    EXPECT_EQ(header[40], 0) << "the first entry, black";
    EXPECT_EQ(rows[0], 0) << "the bottom row, black";
    EXPECT_EQ(SetDIBits(nullptr, canvas.bitmap(), 0, 2, rows.get(),
                        reinterpret_cast<BITMAPINFO*>(header.get()), DIB_RGB_COLORS),
              1);
    EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 2, 2, 0, 0, 2, 2, rows.get(),
                            reinterpret_cast<BITMAPINFO*>(header.get()), DIB_RGB_COLORS, SRCCOPY),
              2);
}

}  // namespace
