// The clipboard calls: opening and holding, who owns each handle and for how
// long, what other programs are offered, and what is made of what they offer.
#include "platform/kernel/memory_blocks.h"
#include "recorder.h"
#include "tests/pictures.h"

#include <cstring>

using namespace testing_user;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores v lowest byte first whatever the host's own byte order, as the DIB header fields need.
// Put32(b, 4, 32767) writes FF 7F 00 00 at offsets 4 to 7. There is no bounds check, so at + 3
// must lie inside b.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 24-bit packed DIB of w x h pixels, colour(x, y) with y from the top.
template <typename Colour>
Bytes Dib24(int w, int h, Colour colour) {
    // Rows of a DIB are padded to a multiple of four bytes: 2 pixels take 6 bytes and are stored
    // in 8, 5 pixels take 15 and are stored in 16, 4 pixels take 12 and need no padding.
    const std::size_t row = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    // The zero fill matters: header fields not set below, the compression among them, stay 0,
    // which means plain uncompressed pixels, and the padding bytes get a known value that
    // whole-block comparisons can rely on.
    Bytes b(40 + row * static_cast<std::size_t>(h), 0);
    Put32(b, 0, 40);
    Put32(b, 4, static_cast<std::uint32_t>(w));
    Put32(b, 8, static_cast<std::uint32_t>(h));
    // Planes and bit count are 16-bit fields. Both values fit in the low byte, and the high byte
    // is already zero.
    b[12] = 1;
    b[14] = 24;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = colour(x, y);
            // A positive height means the bottom row is stored first, so the top row y = 0 goes
            // last: with h = 2 it lands in stored row 1.
            std::uint8_t* p = b.data() + 40 + row * static_cast<std::size_t>(h - 1 - y) + 3 * x;
            // Blue, green, red is the byte order of a 24-bit pixel. The top byte of the colour is
            // dropped here, so a colour function may return more than 24 bits.
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c >> 16);
        }
    }
    return b;
}

// Gives neighbouring pixels different colours, so a shifted, flipped or swapped picture is
// noticed: Pattern(1, 1) is 0x3A313A. From x = 6 on the sum runs past 24 bits (Pattern(6, 0) is
// 0x10C2030), so code that compares wide pictures has to mask it.
std::uint32_t Pattern(int x, int y) {
    return 0x102030u + 0x2A0000u * static_cast<std::uint32_t>(x) +
           0x00110Au * static_cast<std::uint32_t>(y);
}

// The block comes back unlocked and belongs to the caller until SetClipboardData accepts it. A
// test whose block is refused must free it itself.
HGLOBAL BlockWith(const Bytes& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// Copies the contents out, so the result outlives the block. A handle that cannot be locked gives
// an empty vector. Comparing the result with the source bytes relies on GlobalSize reporting
// exactly the size that was asked for.
Bytes BlockBytes(HANDLE h) {
    HGLOBAL block = static_cast<HGLOBAL>(h);
    const DWORD size = GlobalSize(block);
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(block));
    Bytes out;
    if (p != nullptr)
        out.assign(p, p + size);
    GlobalUnlock(block);
    return out;
}

// Tells a live block from a freed one by whether it can still be locked. It is meant to be called
// on stale handles too, so the tests depend on GlobalLock refusing those with null.
bool Alive(HGLOBAL h) {
    if (!GlobalLock(h))
        return false;
    GlobalUnlock(h);
    return true;
}

using qtbackend::testing::Channels;
using qtbackend::testing::DecodePicture;
using qtbackend::testing::EncodePicture;

// The pixels of a device bitmap, 0x00RRGGBB, top row first.
std::vector<std::uint32_t> BitmapPixels(HBITMAP bitmap) {
    BITMAP bm{};
    // On failure the caller gets an empty vector, which its own check of the pixel count then
    // reports.
    if (!GetObject(bitmap, static_cast<SHORT>(sizeof bm), &bm))
        return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for the top row first, so pixel (x, y) is at px[y * width + x].
    info.bmiHeader.biHeight = -bm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel the rows need no padding, so width times height elements are exactly
    // enough for GetDIBits to fill.
    info.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(bm.bmWidth) *
                                  static_cast<std::size_t>(bm.bmHeight));
    // The header and the pixel buffer are ordinary C++ memory, not blocks from GlobalAlloc, so
    // both ranges are named before GetDIBits gets the pointers. They must stay in scope across
    // that call, and px must not be resized after its range is taken.
    const kernel::TrustedRange infoTrusted(&info, sizeof info);
    const kernel::TrustedRange pxTrusted(px.data(), px.size() * sizeof px[0]);
    GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(bm.bmHeight), px.data(), &info, DIB_RGB_COLORS);
    // The fourth byte of such a pixel carries no colour and its value is not defined, so it is
    // cleared before anything is compared.
    for (std::uint32_t& p : px)
        p &= 0xFFFFFFu;
    return px;
}

class ClipboardTest : public UserTest {
  protected:
    void TearDown() override {
        // The limit outlasts a single test, and some tests lower it. Putting the default back here
        // keeps a small limit from making allocations fail in whichever test runs next, even when
        // the test that set it stopped at a failed assertion.
        kernel::SetMemoryLimit(0);
        UserTest::TearDown();
    }
    // Puts handles on the clipboard in one opening.
    void Put(HGLOBAL dib, HBITMAP bitmap) {
        // A failed ASSERT leaves only this helper, not the test that called it. The opening and
        // the emptying must come in this order, or SetClipboardData refuses both handles.
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
        // A null argument leaves its format out. Once a handle is accepted it belongs to the
        // clipboard, so callers must not free it afterwards.
        if (dib) {
            EXPECT_EQ(SetClipboardData(CF_DIB, dib), dib);
        }
        if (bitmap) {
            EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
        }
        ASSERT_TRUE(CloseClipboard());
    }
};

TEST_F(ClipboardTest, OneOpeningAtATime) {
    HWND a = Frame();
    HWND b = Frame();
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b));
    // Openings do not nest: the window that already holds the clipboard is refused like any other,
    // and so is a caller without a window. One close therefore ends the opening, and the second
    // close fails.
    EXPECT_FALSE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    // Left open on purpose: the destruction of b has to end this opening, or a could not open the
    // clipboard next.
    EXPECT_TRUE(OpenClipboard(b));
    // A window destroyed while holding it open lets it go.
    DestroyWindow(b);
    EXPECT_TRUE(OpenClipboard(a));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(OpenClipboard(b));  // no longer a window
}

TEST_F(ClipboardTest, CallsNeedAnOpeningThatEmptied) {
    HGLOBAL block = BlockWith(Dib24(2, 2, Pattern));
    // With the clipboard closed, emptying, reading and setting all fail. The same block is then
    // offered again at each later stage, and a single wrong acceptance would show in the Alive
    // check at the end.
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
    EXPECT_EQ(SetClipboardData(CF_DIB, block), nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(SetClipboardData(CF_DIB, block), nullptr);  // not emptied in this opening
    ASSERT_TRUE(EmptyClipboard());
    // Opening and emptying are both done by now, so this refusal is due to the format alone.
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, block), nullptr);  // not a bitmap
    EXPECT_TRUE(CloseClipboard());
    // Refused data stays the caller's.
    EXPECT_TRUE(Alive(block));
    GlobalFree(block);
}

TEST_F(ClipboardTest, HandedOverDataIsFreedWhenReplaced) {
    struct Case {
        const char* name;
        // Called with the clipboard closed, since the first case opens it itself and a second
        // opening would be refused.
        std::function<void()> replace;
    };
    const Case cases[] = {
        {"emptied by the program",
         [] {
             OpenClipboard(nullptr);
             EmptyClipboard();
             CloseClipboard();
         }},
        {"replaced by another program",
         [] {
             automation::PutForeignClipboard({{"text/plain", {'x'}}});
         }},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh block, because the one before was freed by its replacement.
        HGLOBAL block = BlockWith(Dib24(3, 2, Pattern));
        Put(block, nullptr);
        EXPECT_TRUE(Alive(block)) << c.name;
        ASSERT_TRUE(OpenClipboard(nullptr));
        EXPECT_EQ(GetClipboardData(CF_DIB), block) << c.name;  // the same block, not a copy
        ASSERT_TRUE(CloseClipboard());
        c.replace();
        EXPECT_FALSE(Alive(block)) << c.name;
        // Neither replacement leaves a DIB behind: one empties the clipboard, the other puts a
        // text type there that yields no picture format.
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB)) << c.name;
    }
}

TEST_F(ClipboardTest, ReadHandlesStayTheClipboardsUntilItChanges) {
    const Bytes dib = Dib24(3, 2, Pattern);
    // A BMP file is a 14-byte file header followed by the packed DIB. The program is to receive
    // just the DIB part, which is why the block read later is compared with dib and not with file.
    Bytes file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    file.insert(file.end(), dib.begin(), dib.end());
    automation::PutForeignClipboard({{"image/bmp", file}});
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE first = GetClipboardData(CF_DIB);
    ASSERT_NE(first, nullptr);
    // Reading the format again gives the block made the first time, so repeated pastes do not pile
    // up copies.
    EXPECT_EQ(GetClipboardData(CF_DIB), first);
    EXPECT_EQ(BlockBytes(first), dib);
    // It cannot be handed back as if it were the program's.
    ASSERT_TRUE(EmptyClipboard());
    // The emptying does not turn the block into the program's own, though the clipboard is now
    // ready to accept data. Accepting it would give one block two owners.
    EXPECT_EQ(SetClipboardData(CF_DIB, first), nullptr);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_FALSE(Alive(static_cast<HGLOBAL>(first)));  // freed by the emptying

    automation::PutForeignClipboard({{"image/bmp", file}});
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE second = GetClipboardData(CF_DIB);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(Alive(static_cast<HGLOBAL>(second)));  // valid after closing
    // The bytes are the same as before, but putting them again still counts as a change, and since
    // the clipboard is closed the old block goes at once.
    automation::PutForeignClipboard({{"image/bmp", file}});
    EXPECT_FALSE(Alive(static_cast<HGLOBAL>(second)));

    // Replaced while open: what was handed out lasts until the clipboard closes.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // This reads the BMP put just above. The text that follows removes the format, yet the open
    // clipboard puts off the freeing, so a program in the middle of a paste can go on using its
    // handle.
    HANDLE third = GetClipboardData(CF_DIB);
    ASSERT_NE(third, nullptr);
    automation::PutForeignClipboard({{"text/plain", {'x'}}});
    EXPECT_TRUE(Alive(static_cast<HGLOBAL>(third)));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_FALSE(Alive(static_cast<HGLOBAL>(third)));
}

TEST_F(ClipboardTest, ForeignTypesMakeFormatsAvailable) {
    struct Case {
        const char* type;
        bool dib;
        bool bitmap;
    };
    // A BMP can serve as both formats, because a DIB lies inside it; the other picture types have
    // to be decoded and yield a device bitmap alone. The odd capitals in image/x-MS-bmp show that
    // letter case in a type name does not matter.
    const Case cases[] = {
        {"image/bmp", true, true},         {"image/x-MS-bmp", true, true},
        {"image/png", false, true},        {"image/jpeg", false, true},
        {"image/gif", false, true},        {"text/plain", false, false},
        {"image/x-unknown", false, false},
    };
    for (const Case& c : cases) {
        // Three meaningless bytes are enough: availability goes by the type name, without decoding
        // the content.
        automation::PutForeignClipboard({{c.type, {1, 2, 3}}});
        // BOOL is an integer, so it is compared with FALSE to get a bool that can be checked
        // against the table.
        EXPECT_EQ(IsClipboardFormatAvailable(CF_DIB) != FALSE, c.dib) << c.type;
        EXPECT_EQ(IsClipboardFormatAvailable(CF_BITMAP) != FALSE, c.bitmap) << c.type;
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << c.type;
    }
}

TEST_F(ClipboardTest, ForeignPictureBecomesADeviceBitmap) {
    pictures::Picture withAlpha = pictures::Make(5, 3, Pattern);
    // Index 14 is the last pixel, x = 4 and y = 2. Its colour bits are zero as well, so code that
    // ignored the alpha would show black there instead of white.
    withAlpha.pixels[2 * 5 + 4] = 0x00000000u;  // transparent: over white
    // A picture offered under a type that does not match its content is
    // read by what it holds.
    const struct {
        const char* type;
        Bytes bytes;
        // True where the bytes were made from withAlpha. The BMP is made from a picture without
        // the transparent pixel, so there the corner keeps its pattern colour.
        bool transparentCorner;
    } cases[] = {
        {"image/png", EncodePicture(withAlpha, "PNG", Channels::Argb8), true},
        {"image/bmp", EncodePicture(pictures::Make(5, 3, Pattern), "BMP"), false},
        {"image/png", EncodePicture(withAlpha, "PNG", Channels::Rgba16), true},
        {"image/gif", EncodePicture(withAlpha, "PNG", Channels::Argb8), true},
    };
    for (const auto& c : cases) {
        automation::PutForeignClipboard({{c.type, c.bytes}});
        ASSERT_TRUE(OpenClipboard(nullptr));
        HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
        ASSERT_NE(bitmap, nullptr) << c.type;
        EXPECT_EQ(GetClipboardData(CF_BITMAP), bitmap);
        // The pixels are copied out while the clipboard is still open. The bitmap remains the
        // clipboard's, so the test does not delete it.
        const std::vector<std::uint32_t> px = BitmapPixels(bitmap);
        ASSERT_TRUE(CloseClipboard());
        // This must stop the test on a short result, because the loops below index all 15 pixels.
        ASSERT_EQ(px.size(), 15u) << c.type;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                const bool white = c.transparentCorner && x == 4 && y == 2;
                EXPECT_EQ(px[static_cast<std::size_t>(y * 5 + x)],
                          white ? 0xFFFFFFu : Pattern(x, y))
                    << c.type << " " << x << "," << y;
            }
        }
    }
}

TEST_F(ClipboardTest, PictureIsDecodedOnlyWithinTheMemoryLimit) {
    automation::PutForeignClipboard(
        {{"image/png", EncodePicture(pictures::Make(64, 32, Pattern), "PNG")}});
    const std::uint64_t pixelBytes = 64u * 32u * 4u;
    // 64 x 32 pixels of 4 bytes make 8192 bytes: a limit of 8191 refuses the picture, one of 8192
    // lets it through. The picture is put only once, so the second round also shows that a refusal
    // is not remembered.
    for (const std::uint64_t limit : {pixelBytes - 1, pixelBytes}) {
        kernel::SetMemoryLimit(limit);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EXPECT_EQ(GetClipboardData(CF_BITMAP) != nullptr, limit >= pixelBytes) << limit;
        ASSERT_TRUE(CloseClipboard());
    }
}

TEST_F(ClipboardTest, ForeignBmpIsCheckedOnlyForItsMagic) {
    const Bytes dib = Dib24(2, 2, Pattern);
    Bytes file(14, 0xEE);  // nothing but "BM" is read from the file header
    file[0] = 'B';
    file[1] = 'M';
    file.insert(file.end(), dib.begin(), dib.end());
    Bytes wrongMagic = file;
    wrongMagic[1] = 'A';
    const struct {
        const char* name;
        Bytes bytes;
        // Whether reading CF_DIB yields a block. A refused file reads as null even though its type
        // name alone is enough to make the format available.
        bool given;
    } cases[] = {
        {"bmp file", file, true},
        {"wrong magic", wrongMagic, false},
        {"shorter than a file header", Bytes{'B', 'M', 0, 0}, false},
        {"no bytes", Bytes{}, false},
    };
    for (const auto& c : cases) {
        automation::PutForeignClipboard({{"image/bmp", c.bytes}});
        ASSERT_TRUE(OpenClipboard(nullptr));
        HANDLE h = GetClipboardData(CF_DIB);
        EXPECT_EQ(h != nullptr, c.given) << c.name;
        if (h != nullptr) {
            EXPECT_EQ(BlockBytes(h), dib) << c.name;
        }
        ASSERT_TRUE(CloseClipboard());
    }
}

// The match is exact, letter case included.
bool Contains(const std::vector<std::string>& types, const char* type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

TEST_F(ClipboardTest, ProgramDibIsOfferedAsBmpAndPng) {
    const Bytes dib = Dib24(6, 4, Pattern);
    Put(BlockWith(dib), nullptr);
    const std::vector<std::string> types = automation::DesktopClipboardTypes();
    EXPECT_TRUE(Contains(types, "image/bmp"));
    EXPECT_TRUE(Contains(types, "image/png"));
    const Bytes bmp = automation::DesktopClipboardBytes("image/bmp");
    // 6 pixels take 18 bytes, padded to 20, so the DIB is 40 + 4 * 20 = 120 bytes and the file
    // 134. The size has to be asserted first, since std::equal reads dib.size() bytes from offset
    // 14 without a check of its own.
    ASSERT_EQ(bmp.size(), dib.size() + 14);
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14));
    for (const char* type : {"image/png", "image/bmp"})
        EXPECT_TRUE(
            pictures::Shows(DecodePicture(automation::DesktopClipboardBytes(type)), 6, 4, Pattern))
            << type;
}

// A picture is made for other programs in 32-bit pixels, as much memory as
// the largest block the program may have; past that its bytes are still
// offered as a BMP file. The header is what counts, not the block's size.
TEST_F(ClipboardTest, ProgramDibIsOfferedAsAPictureOnlyWithinTheMemoryLimit) {
    // The block is just 56 bytes, but its header claims 32767 x 32767 pixels. In 32 bits that
    // would take 4,294,705,156 bytes, a little under 4 GiB, so the claim has to be turned down
    // before any such buffer is asked for.
    Bytes claimsLargest = Dib24(2, 2, Pattern);
    Put32(claimsLargest, 4, 32767);
    Put32(claimsLargest, 8, 32767);
    const std::uint64_t pixelBytes = 64u * 32u * 4u;
    const struct {
        const char* name;
        Bytes dib;
        std::uint64_t limit;  // 0: the default
        bool picture;
    } cases[] = {
        {"just within", Dib24(64, 32, Pattern), pixelBytes, true},
        {"one byte past", Dib24(64, 32, Pattern), pixelBytes - 1, false},
        {"a small block claiming 32767 x 32767", claimsLargest, 0, false},
    };
    for (const auto& c : cases) {
        // Set before the block is made, so the block has to fit as well. The 64 x 32 DIB is 40 +
        // 32 * 192 = 6184 bytes, which passes even under the 8191-byte limit that refuses its
        // 8192-byte picture.
        kernel::SetMemoryLimit(c.limit);
        Put(BlockWith(c.dib), nullptr);
        const std::vector<std::string> types = automation::DesktopClipboardTypes();
        EXPECT_TRUE(Contains(types, "image/bmp")) << c.name;
        EXPECT_EQ(Contains(types, "image/png"), c.picture) << c.name;
        // A type that is not listed must also give no bytes when asked for directly.
        EXPECT_EQ(automation::DesktopClipboardBytes("image/png").empty(), !c.picture) << c.name;
        // The file's length follows the block, not the header's claim: the third case gives 56 +
        // 14 = 70 bytes.
        EXPECT_EQ(automation::DesktopClipboardBytes("image/bmp").size(), c.dib.size() + 14)
            << c.name;
    }
}

TEST_F(ClipboardTest, ProgramBitmapIsOfferedAsPngAndBmp) {
    const Bytes dib = Dib24(5, 3, Pattern);
    const kernel::TrustedRange trusted(dib.data(), dib.size());
    // The pixels start at offset 40, right behind the header, because a 24-bit DIB has no colour
    // table.
    HBITMAP bitmap = CreateDIBitmap(
        nullptr, reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), CBM_INIT, dib.data() + 40,
        reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS);
    ASSERT_NE(bitmap, nullptr);
    // From here on the bitmap is the clipboard's, so the test does not delete it.
    Put(nullptr, bitmap);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    for (const char* type : {"image/png", "image/bmp"})
        EXPECT_TRUE(
            pictures::Shows(DecodePicture(automation::DesktopClipboardBytes(type)), 5, 3, Pattern))
            << type;
}

TEST_F(ClipboardTest, DibTheDisplayRefusesIsStillOfferedAsItsBytes) {
    Bytes dib = Dib24(4, 4, Pattern);
    // Offset 16 is the header's compression field. The pixels behind it are unchanged, so the
    // claim of JPEG data is all that prevents a picture from being made.
    Put32(dib, 16, BI_JPEG);
    Put(BlockWith(dib), nullptr);
    const Bytes bmp = automation::DesktopClipboardBytes("image/bmp");
    ASSERT_EQ(bmp.size(), dib.size() + 14);
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14));
    EXPECT_TRUE(automation::DesktopClipboardBytes("image/png").empty());
}

TEST_F(ClipboardTest, EmptiedAndClosedLeavesNothingOffered) {
    automation::PutForeignClipboard(
        {{"image/png", EncodePicture(pictures::Make(2, 2, Pattern), "PNG")}});
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // Another program's data is gone as soon as the emptying is done, before the close.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    ASSERT_TRUE(CloseClipboard());
    // After the close the desktop sees an empty clipboard too, not just the program.
    EXPECT_TRUE(automation::DesktopClipboardTypes().empty());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
}

// Pictures taller than the band of rows drawn at a time are offered whole,
// every row in its place, whatever the layout of the rows.
TEST_F(ClipboardTest, PicturesOfManyBandsAreOfferedWhole) {
    constexpr int kW = 2100, kH = 1100;  // about half a band of rows a third
    // Pattern runs past 24 bits from x = 6 on, so the colours are masked here, and the same
    // function serves to make the picture and to check it.
    auto colour = [](int x, int y) { return Pattern(x, y) & 0xFFFFFFu; };
    const Bytes bottomUp = Dib24(kW, kH, colour);
    // The same rows top first.
    Bytes topDown = bottomUp;
    // A negative height marks the rows as stored top first. The cast keeps the two's complement
    // bits of -1100, which is what the header field holds.
    Put32(topDown, 8, static_cast<std::uint32_t>(-kH));
    // The row length is worked back from the block: 6,930,000 bytes over 1100 rows give 6300,
    // padding included.
    const std::size_t row = (bottomUp.size() - 40) / kH;
    for (int y = 0; y < kH; ++y) {
        std::memcpy(topDown.data() + 40 + row * static_cast<std::size_t>(y),
                    bottomUp.data() + 40 + row * static_cast<std::size_t>(kH - 1 - y), row);
    }
    const struct {
        const char* name;
        const Bytes* dib;
        bool asBitmap;
    } cases[] = {
        {"bottom-up DIB", &bottomUp, false},
        {"top-down DIB", &topDown, false},
        {"device bitmap", &bottomUp, true},
    };
    for (const auto& c : cases) {
        HBITMAP bitmap = nullptr;
        if (c.asBitmap) {
            // The range has to last only to the end of this block, because CBM_INIT makes
            // CreateDIBitmap read the pixels during the call.
            const kernel::TrustedRange trusted(c.dib->data(), c.dib->size());
            bitmap =
                CreateDIBitmap(nullptr, reinterpret_cast<const BITMAPINFOHEADER*>(c.dib->data()),
                               CBM_INIT, c.dib->data() + 40,
                               reinterpret_cast<const BITMAPINFO*>(c.dib->data()), DIB_RGB_COLORS);
            ASSERT_NE(bitmap, nullptr);
        }
        // Exactly one of the two arguments is set, so each case tests a single format.
        Put(c.asBitmap ? nullptr : BlockWith(*c.dib), bitmap);
        for (const char* type : {"image/png", "image/bmp"}) {
            EXPECT_TRUE(pictures::Shows(DecodePicture(automation::DesktopClipboardBytes(type)), kW,
                                        kH, colour))
                << c.name << " as " << type;
        }
    }
}

// Whatever the clipboard holds when the program ends is freed: a copy of
// another program's BMP, the bitmap made of its PNG, a block handed over.
// Under LeakSanitizer a leak fails the child's exit.
TEST_F(ClipboardTest, EverythingHeldIsFreedAtExit) {
    // In this style the child starts the test program afresh and runs this test up to its own
    // EXPECT_EXIT, instead of going on from a fork of a process that may have threads. The lines
    // before the loop therefore run in each child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Bytes file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    const Bytes dib = Dib24(64, 32, Pattern);
    file.insert(file.end(), dib.begin(), dib.end());
    const Bytes png = EncodePicture(pictures::Make(64, 32, Pattern), "PNG");
    const struct {
        const char* name;
        // Runs in the child, so the parent's clipboard is untouched. The handles read are
        // deliberately not freed, as they belong to the clipboard.
        std::function<void()> hold;
    } cases[] = {
        {"another program's BMP, pasted",
         [&] {
             automation::PutForeignClipboard({{"image/bmp", file}});
             OpenClipboard(nullptr);
             GetClipboardData(CF_DIB);
             CloseClipboard();
         }},
        {"another program's PNG, pasted",
         [&] {
             automation::PutForeignClipboard({{"image/png", png}});
             OpenClipboard(nullptr);
             GetClipboardData(CF_BITMAP);
             CloseClipboard();
         }},
        {"a block handed over", [&] { Put(BlockWith(dib), nullptr); }},
    };
    for (const auto& c : cases) {
        // std::exit runs the destructors of static objects and the exit handlers, which is the
        // last chance to free what the clipboard still holds. Ending the child with _exit would
        // skip them and test nothing.
        EXPECT_EXIT(
            {
                c.hold();
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << c.name;
    }
}

}  // namespace
