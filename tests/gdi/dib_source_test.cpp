// The DIB decoder: each pixel layout, colour tables, masks, RLE, and the
// bounds of the memory blocks that hold headers and rows.
#include "platform/gdi/dib_source.h"
#include "platform/kernel/memory_blocks.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

using gdi::DibSource;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits with the low byte first, whatever the byte order of the host; higher bits
// are dropped, which lets negative sizes pass through as two's complement.
void Put16(Bytes* b, std::uint32_t v) {
    b->push_back(static_cast<std::uint8_t>(v));
    b->push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes* b, std::uint32_t v) {
    Put16(b, v & 0xFFFFu);
    Put16(b, v >> 16);
}

// The defaults form a valid 1 x 1 uncompressed 8-bit picture, so each test names only the fields
// it is about.
struct Fields {
    std::uint32_t size = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint32_t bitCount = 8;
    std::uint32_t compression = BI_RGB;
    std::uint32_t sizeImage = 0;
    std::uint32_t clrUsed = 0;
};

// A header of `f.size` bytes (12 for the core layout); bytes past the
// classic 40 stay zero unless `inside` masks are given at offset 40.
Bytes Header(const Fields& f, std::initializer_list<std::uint32_t> inside = {}) {
    Bytes b;
    Put32(&b, f.size);
    // The core layout has 16-bit sizes and ends with the bit count, so none of the later fields
    // are written.
    if (f.size == 12) {
        Put16(&b, static_cast<std::uint32_t>(f.width));
        Put16(&b, static_cast<std::uint32_t>(f.height));
        Put16(&b, 1);
        Put16(&b, f.bitCount);
        return b;
    }
    Put32(&b, static_cast<std::uint32_t>(f.width));
    Put32(&b, static_cast<std::uint32_t>(f.height));
    Put16(&b, 1);
    Put16(&b, f.bitCount);
    Put32(&b, f.compression);
    Put32(&b, f.sizeImage);
    Put32(&b, 2835);
    Put32(&b, 2835);
    Put32(&b, f.clrUsed);
    Put32(&b, 0);
    for (std::uint32_t m : inside)
        Put32(&b, m);
    // Pads a long header with zeros and cuts a short one: size 16 keeps everything up to the bit
    // count, and size 52 keeps three of four masks given.
    b.resize(f.size, 0);
    return b;
}

void Append(Bytes* b, std::initializer_list<std::uint8_t> v) {
    b->insert(b->end(), v);
}
void AppendQuads(Bytes* b, std::initializer_list<std::uint32_t> rgbs) {
    for (std::uint32_t c : rgbs)
        Put32(b, c & 0xFFFFFFu);  // 0x00RRGGBB is B, G, R, 0
}

// A block exactly as long as the bytes, so that the sanitizer sees a read
// one byte past it.
class Block {
  public:
    // The block stays locked for the whole life of the object, so pointers from Info and At hold
    // until it is destroyed.
    explicit Block(const Bytes& bytes) {
        handle_ = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
        data_ = static_cast<std::uint8_t*>(GlobalLock(handle_));
        if (data_ && !bytes.empty())
            std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~Block() {
        GlobalUnlock(handle_);
        GlobalFree(handle_);
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(data_); }
    // Applies no bounds check; several tests ask for an address past the end to see that the
    // decoder does not read there.
    const std::uint8_t* At(std::size_t offset) const { return data_ + offset; }

  private:
    HGLOBAL handle_ = nullptr;
    std::uint8_t* data_ = nullptr;
};

// Every pixel of the picture, top row first, as 0x00RRGGBB; 0xDEAD0000 | x
// for a pixel that is not there.
std::vector<std::uint32_t> Pixels(DibSource& s) {
    std::vector<std::uint32_t> out;
    // The whole picture is prepared before the first row is fetched, with the row range first and
    // the column range second.
    EXPECT_TRUE(s.Prepare(0, s.Height(), 0, s.Width()));
    // RowAt counts from the bottom for both row orders, and Height is positive even for a top-down
    // picture, so this walk gives the top row first.
    for (std::int32_t y = s.Height() - 1; y >= 0; --y) {
        DibSource::Row row = s.RowAt(y);
        for (std::int32_t x = 0; x < s.Width(); ++x) {
            // The marker has a non-zero top byte, which no 0x00RRGGBB colour has. Column 2 of a
            // missing row shows as 0xDEAD0002.
            out.push_back(x < row.available ? s.Rgb(row.data, x)
                                            : 0xDEAD0000u | static_cast<std::uint32_t>(x));
        }
    }
    return out;
}

// Opens header + table + rows placed in one exact block, rows at `bitsAt`.
std::vector<std::uint32_t> Decode(const Bytes& dib, std::size_t bitsAt, bool* opened = nullptr) {
    // Declared before the decoder and alive until Pixels has copied the colours out, since the
    // rows point into the block.
    Block block(dib);
    DibSource s;
    bool ok = s.Open(block.Info(), block.At(bitsAt), DIB_RGB_COLORS);
    // Reported apart from the pixels, because a refused picture returns an empty vector and the
    // caller should be able to tell why.
    if (opened)
        *opened = ok;
    if (!ok)
        return {};
    return Pixels(s);
}

// Written as 0x00RRGGBB like the decoder's output, which is not the byte order of a COLORREF.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The bytes are header, table or masks, then rows in one run; bitsAt is where the rows begin.
struct LayoutCase {
    const char* name;
    Bytes dib;
    std::size_t bitsAt;
    std::vector<std::uint32_t> expected;  // top row first
};

std::vector<LayoutCase> LayoutCases() {
    std::vector<LayoutCase> cases;
    {
        Bytes b = Header({.width = 3, .height = 2, .bitCount = 1});
        AppendQuads(&b, {kRed, kBlue});
        std::size_t at = b.size();
        // The highest bit is the leftmost pixel: 101 gives blue, red, blue below and 010 gives
        // red, blue, red above. Each row is padded to 4 bytes.
        Append(&b, {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0});  // bottom row first
        cases.push_back({"pal1", b, at, {kRed, kBlue, kRed, kBlue, kRed, kBlue}});
    }
    {
        Bytes b = Header({.width = 5, .height = 1, .bitCount = 2});
        AppendQuads(&b, {kRed, kGreen, kBlue, kWhite});
        std::size_t at = b.size();
        // The pairs 00, 01, 10, 11 pick the four entries in order, and the fifth pixel comes from
        // the top pair of the next byte.
        Append(&b, {0b00011011, 0b01000000, 0, 0});
        cases.push_back({"pal2", b, at, {kRed, kGreen, kBlue, kWhite, kGreen}});
    }
    {
        Bytes b = Header({.width = 3, .height = 1, .bitCount = 4, .clrUsed = 3});
        AppendQuads(&b, {kRed, kGreen, kBlue});
        std::size_t at = b.size();
        // The high nibble comes first, so 0x21 is entry 2 and then entry 1; a missing entry is
        // expected to be black.
        Append(&b, {0x21, 0x50, 0, 0});  // index 5 lies beyond the 3-entry table
        cases.push_back({"pal4 short table", b, at, {kBlue, kGreen, 0}});
    }
    {
        Bytes b = Header({.width = 2, .height = 1, .bitCount = 8, .clrUsed = 2});
        AppendQuads(&b, {kRed, 0x123456});
        std::size_t at = b.size();
        // Index 200 has no entry in a table of two and must come out black.
        Append(&b, {1, 200, 0, 0});
        cases.push_back({"pal8", b, at, {0x123456, 0}});
    }
    {
        Bytes b = Header({.width = 2, .height = 1, .bitCount = 16});
        std::size_t at = b.size();
        Put16(&b, 0x7FFF);                                  // full scale must widen to 255
        // Red 1, green 16 and blue 31 of 31 widen to 8, 132 and 255, which is 0x0884FF.
        Put16(&b, 0x8000 | (1u << 10) | (16u << 5) | 31u);  // the top bit is unused
        cases.push_back({"rgb16 5-5-5", b, at, {kWhite, 0x0884FF}});
    }
    {
        Bytes b = Header({.width = 2, .height = 1, .bitCount = 24});
        std::size_t at = b.size();
        // Bytes are stored blue, green, red; the six bytes of two pixels need two more to fill the
        // row to 8.
        Append(&b, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0});
        cases.push_back({"rgb24", b, at, {0x332211, 0x665544}});
    }
    {
        Bytes b = Header({.width = 1, .height = 1, .bitCount = 32});
        std::size_t at = b.size();
        Append(&b, {0x11, 0x22, 0x33, 0x80});  // the spare byte is ignored
        cases.push_back({"rgb32", b, at, {0x332211}});
    }
    {
        Bytes b = Header({.width = 2, .height = 1, .bitCount = 16, .compression = BI_BITFIELDS});
        // With a 40-byte header the masks follow it and are not counted in its size, so the rows
        // start at 52.
        Put32(&b, 0xF800);
        Put32(&b, 0x07E0);
        Put32(&b, 0x001F);
        std::size_t at = b.size();
        Put16(&b, 0xFFFF);
        // Green has six bits here: 32 of 63 widens to 130 (0x82), while 16 of 31 in blue widens to
        // 132 (0x84).
        Put16(&b, (1u << 11) | (32u << 5) | 16u);
        cases.push_back({"bitfields 5-6-5 after header", b, at, {kWhite, 0x088284}});
    }
    {
        // 2-3-1: v of n bits widens to round(v * 255 / (2^n - 1)).
        Bytes b = Header({.width = 1, .height = 1, .bitCount = 16, .compression = BI_BITFIELDS});
        Put32(&b, 0x30);
        Put32(&b, 0x0E);
        Put32(&b, 0x01);
        std::size_t at = b.size();
        // Red 1 of 3 gives 85, green 3 of 7 gives 109 and blue 1 of 1 gives 255, hence 0x556DFF.
        Put16(&b, (1u << 4) | (3u << 1) | 1u);
        Put16(&b, 0);
        cases.push_back({"bitfields 2-3-1", b, at, {0x556DFF}});
    }
    {
        // 7-18-7 and an empty mask: wide channels and a channel of 0.
        Bytes b = Header({.width = 2, .height = 1, .bitCount = 32, .compression = BI_BITFIELDS});
        Put32(&b, 0xFE000000u);
        Put32(&b, 0x01FFFF80u);
        Put32(&b, 0);
        std::size_t at = b.size();
        Put32(&b, 0xFFFFFFFFu);
        // Red 64 of 127 is 128.5 and rounds to 129; green 131072 of 262143 is just over 127.5 and
        // rounds to 128. The empty mask leaves blue at 0 even for a pixel with all bits set.
        Put32(&b, (64u << 25) | (0x20000u << 7));
        cases.push_back({"bitfields 7-18 and empty", b, at, {0xFFFF00, 0x818000}});
    }
    for (std::uint32_t size : {52u, 56u, 108u, 124u}) {
        // Masks inside the longer headers, in an unusual channel order.
        Bytes b = Header(
            {.size = size, .width = 1, .height = 1, .bitCount = 32, .compression = BI_BITFIELDS},
            {0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u});
        std::size_t at = b.size();
        // The first mask takes the lowest byte as red, so the bytes read in order as 0x112233, the
        // reverse of the usual layout.
        Append(&b, {0x11, 0x22, 0x33, 0x44});
        static const char* names[] = {"masks in 52", "masks in 56", "masks in 108", "masks in 124"};
        cases.push_back({names[size == 52    ? 0
                               : size == 56  ? 1
                               : size == 108 ? 2
                                             : 3],
                         b,
                         at,
                         {0x112233}});
    }
    {
        Bytes b = Header({.width = 1, .height = 1, .bitCount = 32, .compression = 6});
        // This compression has a fourth mask for alpha, so the pixel starts 16 bytes after the
        // header; a decoder that skipped only three would read the mask as a pixel.
        for (std::uint32_t m : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
            Put32(&b, m);
        std::size_t at = b.size();
        Append(&b, {0x11, 0x22, 0x33, 0x44});
        cases.push_back({"alpha bitfields", b, at, {0x332211}});
    }
    {
        // A negative height means that the first row in memory is the top one.
        Bytes b = Header({.width = 2, .height = -2, .bitCount = 24});
        std::size_t at = b.size();
        Append(&b, {1, 1, 1, 2, 2, 2, 0, 0, 3, 3, 3, 4, 4, 4, 0, 0});  // top row first
        cases.push_back({"top-down", b, at, {0x010101, 0x020202, 0x030303, 0x040404}});
    }
    {
        // The 12-byte core header: 16-bit sizes, 3-byte table entries, the
        // full table of 2^bits entries.
        Bytes b = Header({.size = 12, .width = 2, .height = 1, .bitCount = 1});
        // Entries are blue, green, red without a fourth byte, so a step of 4 would misread the
        // second one.
        Append(&b, {0x30, 0x20, 0x10, 0xC0, 0xB0, 0xA0});
        std::size_t at = b.size();
        Append(&b, {0b01000000, 0, 0, 0});
        cases.push_back({"core header", b, at, {0x102030, 0xA0B0C0}});
    }
    {
        // The 16-byte OS/2 header: the fields it lacks are 0 (BI_RGB).
        Bytes b = Header({.size = 16, .width = 2, .height = 1, .bitCount = 4});
        b.resize(16);
        // This header has no colour count, so the full 16 entries of a 4-bit picture must be there
        // or the rows would be sought in the wrong place.
        AppendQuads(&b, {kRed, kGreen, kBlue, kWhite, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        std::size_t at = b.size();
        Append(&b, {0x32, 0, 0, 0});
        cases.push_back({"os2 16-byte header", b, at, {kWhite, kBlue}});
    }
    {
        // The 64-byte OS/2 header with an ordinary 8-bit picture.
        Bytes b = Header({.size = 64, .width = 1, .height = 1, .bitCount = 8, .clrUsed = 1});
        AppendQuads(&b, {kGreen});
        std::size_t at = b.size();
        Append(&b, {0, 0, 0, 0});
        cases.push_back({"os2 64-byte header", b, at, {kGreen}});
    }
    return cases;
}

TEST(DibSourceTest, DecodesEachLayout) {
    for (const LayoutCase& c : LayoutCases()) {
        // Starts as false, so a case passes only if Decode reports that the picture was opened.
        bool opened = false;
        std::vector<std::uint32_t> got = Decode(c.dib, c.bitsAt, &opened);
        EXPECT_TRUE(opened) << c.name;
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(DibSourceTest, RefusesWhatItCannotConvert) {
    struct Case {
        const char* name;
        Fields f;
    };
    // Under the 64-byte header, codes 3 and 4 stand for other encodings than the bitfields and
    // JPEG they mean elsewhere. The lowest height matters because INT32_MIN has no positive
    // counterpart in 32 bits.
    const Case cases[] = {
        {"jpeg", {.bitCount = 0, .compression = BI_JPEG}},
        {"png", {.bitCount = 0, .compression = BI_PNG}},
        {"huffman under os2 64", {.size = 64, .bitCount = 1, .compression = 3}},
        {"rle24 under os2 64", {.size = 64, .bitCount = 24, .compression = 4}},
        {"unknown compression", {.compression = 9}},
        {"rle8 at 4 bits", {.bitCount = 4, .compression = BI_RLE8}},
        {"rle4 at 8 bits", {.bitCount = 8, .compression = BI_RLE4}},
        {"bitfields at 24 bits", {.bitCount = 24, .compression = BI_BITFIELDS}},
        {"bit count 3", {.bitCount = 3}},
        {"bit count 64", {.bitCount = 64}},
        {"bit count 30000", {.bitCount = 30000}},
        {"zero width", {.width = 0}},
        {"negative width", {.width = -127}},
        {"zero height", {.height = 0}},
        {"lowest height", {.height = INT32_MIN}},
        {"header size 8", {.size = 8}},
        {"header size 14", {.size = 14}},
    };
    for (const Case& c : cases) {
        Bytes b = Header(c.f);
        if (c.f.size < 16)
            b.resize(c.f.size < 4 ? 4 : c.f.size);
        // With these 12 bytes present, a refusal comes from the header fields and not from missing
        // masks or pixels.
        Put32(&b, 0x00FF00u);  // room for masks or a pixel
        Put32(&b, 0x00FF00u);
        Put32(&b, 0x00FF00u);
        bool opened = true;
        Decode(b, b.size() - 4, &opened);
        EXPECT_FALSE(opened) << c.name;
    }
    // A mask that is not one run of bits, and a usage other than RGB colours.
    Bytes b = Header({.bitCount = 16, .compression = BI_BITFIELDS});
    // 0x0505 has bits 0, 2, 8 and 10 set, with gaps between them. The final 0 is the pixel data,
    // which begins at the last 4 bytes.
    for (std::uint32_t m : {0x7C00u, 0x0505u, 0x001Fu, 0u})
        Put32(&b, m);
    bool opened = true;
    Decode(b, b.size() - 4, &opened);
    EXPECT_FALSE(opened);
    Bytes p = Header({.bitCount = 24});
    Put32(&p, 0);
    Block block(p);
    DibSource s;
    // The picture itself is valid, so only the usage value can cause the refusal.
    EXPECT_FALSE(s.Open(block.Info(), block.At(40), 1));
    // A null header and a null row pointer must each be refused while the other argument is good.
    EXPECT_FALSE(s.Open(nullptr, block.At(40), DIB_RGB_COLORS));
    EXPECT_FALSE(s.Open(block.Info(), nullptr, DIB_RGB_COLORS));
}

// RLE: an 8-bit picture of 4 x 3 with a 4-entry table; unwritten pixels are
// index 0 (here red).
struct RleCase {
    const char* name;
    std::uint32_t compression;
    Bytes data;
    std::vector<std::uint32_t> expected;  // top row first
};

TEST(DibSourceTest, DecodesRunLengthCodes) {
    constexpr std::uint32_t R = kRed, G = kGreen, B = kBlue, W = kWhite;
    // A pair is a count and an index; after a 0 come 0 for end of line, 1 for end of bitmap, 2 for
    // a delta, or a count of literal indices. In the delta case one pixel is written at x 0, then
    // 2, 1 moves from x 1 to x 3 one row up. An absolute run cut off by the end of the data writes
    // none of its pixels.
    const RleCase cases[] = {
        {"runs and end of line",
         BI_RLE8,
         {2, 1, 2, 2, 0, 0, 4, 3, 0, 0, 1, 1, 0, 1},
         {G, R, R, R, W, W, W, W, G, G, B, B}},
        {"absolute run padded to a word",
         BI_RLE8,
         {0, 3, 1, 2, 3, 0, 1, 1, 0, 1},
         {R, R, R, R, R, R, R, R, G, B, W, G}},
        {"delta skips pixels",
         BI_RLE8,
         {1, 3, 0, 2, 2, 1, 1, 2, 0, 1},
         {R, R, R, R, R, R, R, B, W, R, R, R}},
        {"end of bitmap leaves the rest",
         BI_RLE8,
         {4, 2, 0, 1, 4, 3},
         {R, R, R, R, R, R, R, R, B, B, B, B}},
        {"run past the row is cut at the edge, as padded rows are written",
         BI_RLE8,
         {3, 1, 2, 2, 0, 0, 4, 3},
         {R, R, R, R, W, W, W, W, G, G, G, B}},
        {"delta past the bitmap ends decoding",
         BI_RLE8,
         {1, 1, 0, 2, 0, 5, 1, 2},
         {R, R, R, R, R, R, R, R, G, R, R, R}},
        {"delta past the row ends decoding",
         BI_RLE8,
         {1, 1, 0, 2, 4, 0, 1, 2},
         {R, R, R, R, R, R, R, R, G, R, R, R}},
        {"absolute run past the row is cut at the edge",
         BI_RLE8,
         {0, 5, 1, 1, 1, 1, 1, 0, 0, 0, 1, 2},
         {R, R, R, R, B, R, R, R, G, G, G, G}},
        {"runs past the row never wrap into the next",
         BI_RLE8,
         {4, 1, 4, 2, 0, 0, 1, 3},
         {R, R, R, R, W, R, R, R, G, G, G, G}},
        {"data ends inside an absolute run",
         BI_RLE8,
         {1, 3, 0, 4, 1, 1},
         {R, R, R, R, R, R, R, R, W, R, R, R}},
        {"rle4 runs alternate nibbles",
         BI_RLE4,
         {3, 0x12, 0, 0, 0, 4, 0x31, 0x23, 0, 1},
         {R, R, R, R, W, G, B, W, G, B, G, R}},
        {"rle4 absolute odd count",
         BI_RLE4,
         {0, 3, 0x32, 0x10, 1, 0x30, 0, 1},
         {R, R, R, R, R, R, R, R, W, B, G, W}},
    };
    for (const RleCase& c : cases) {
        // The same 4-entry table serves both code forms; only the bit count has to match the
        // compression, or the picture would be refused.
        std::uint32_t bits = c.compression == BI_RLE8 ? 8 : 4;
        Bytes b = Header({.width = 4,
                          .height = 3,
                          .bitCount = bits,
                          .compression = c.compression,
                          .sizeImage = static_cast<std::uint32_t>(c.data.size()),
                          .clrUsed = 4});
        AppendQuads(&b, {R, G, B, W});
        std::size_t at = b.size();
        b.insert(b.end(), c.data.begin(), c.data.end());
        bool opened = false;
        EXPECT_EQ(Decode(b, at, &opened), c.expected) << c.name;
        EXPECT_TRUE(opened) << c.name;
    }
}

TEST(DibSourceTest, TopDownRunLengthStaysInside) {
    Bytes b =
        Header({.width = 2, .height = -2, .bitCount = 8, .compression = BI_RLE8, .clrUsed = 2});
    AppendQuads(&b, {kRed, kGreen});
    std::size_t at = b.size();
    // Two rows are filled, then a run of 9 follows a second end of line, which puts it beyond the
    // two rows of the picture.
    Append(&b, {2, 1, 0, 0, 2, 0, 0, 0, 9, 1, 0, 1});
    bool opened = false;
    std::vector<std::uint32_t> got = Decode(b, at, &opened);
    // Refusing such a picture is accepted as well as decoding it; if it opens, it must have
    // exactly 2 x 2 pixels.
    if (opened) {
        EXPECT_EQ(got.size(), 4u);
    }
}

TEST(DibSourceTest, HeaderLongerThanItsBlockReadsMissingFieldsAsZero) {
    // Only 24 bytes of a 40-byte header: biClrUsed and the rest are not
    // there, and rows computed from the header lie past the block.
    Bytes b = Header({.width = 4, .height = 4, .bitCount = 24});
    // Compression, at offset 16, is still present; the colour count at 32 is not and has to read
    // as 0.
    b.resize(24);
    Block block(b);
    DibSource s;
    // Opening succeeds although the rows begin 16 bytes past the block: missing rows are reported
    // row by row, not as a failure to open.
    ASSERT_TRUE(s.Open(block.Info(), block.At(0) + 40, DIB_RGB_COLORS));
    EXPECT_EQ(s.Width(), 4);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(s.RowAt(y).available, 0);
}

TEST(DibSourceTest, ColourTablePastTheBlockIsBlack) {
    // 256 entries claimed, two present; the rows the program would compute
    // (header + 4 x 256) lie far past the end.
    Bytes b = Header({.width = 2, .height = 1, .bitCount = 8});
    AppendQuads(&b, {kRed, kGreen});
    b.push_back(0x11);  // half an entry
    Block block(b);
    DibSource s;
    // The row address is 40 + 1024 bytes in, although the block has only 49 bytes.
    ASSERT_TRUE(s.Open(block.Info(), block.At(0) + 40 + 4 * 256, DIB_RGB_COLORS));
    EXPECT_EQ(s.Palette()[0], kRed);
    EXPECT_EQ(s.Palette()[1], kGreen);
    // Only one byte of entry 2 exists; a partial entry must be black as a whole and not a colour
    // built from 0x11.
    EXPECT_EQ(s.Palette()[2], 0u);
    EXPECT_EQ(s.RowAt(0).available, 0);

    // A colour count far beyond the block (as biClrUsed 0x12341234 gives).
    Bytes c = Header({.width = 2, .height = 1, .bitCount = 8, .clrUsed = 0x12341234u});
    AppendQuads(&c, {kBlue});
    std::size_t at = c.size();
    // Pixel 0 uses entry 0, the blue one. Pixel 1 uses entry 1, which lies in these same bytes
    // because the count claims a table far longer than what is stored.
    Append(&c, {0, 1, 0, 0});
    // The table runs on into the rows: entry 1 is the pixel bytes 0, 1, 0.
    EXPECT_EQ(Decode(c, at), (std::vector<std::uint32_t>{kBlue, 0x000100}));
}

TEST(DibSourceTest, RowsEndWhereTheBlockEnds) {
    // Three 24-bit rows of 3 pixels (stride 12); the block stops after the
    // second pixel of the middle row.
    Bytes b = Header({.width = 3, .height = 3, .bitCount = 24});
    std::size_t at = b.size();
    for (int i = 0; i < 12; ++i)
        b.push_back(0x10);
    // Seven bytes hold two whole pixels and one byte of a third. The third pixel must count as
    // missing, so the middle row has 2 available and the top row 0.
    for (int i = 0; i < 7; ++i)
        b.push_back(0x20);
    std::vector<std::uint32_t> got = Decode(b, at);
    std::vector<std::uint32_t> expected = {0xDEAD0000u, 0xDEAD0001u, 0xDEAD0002u,
                                           0x202020,    0x202020,    0xDEAD0002u,
                                           0x101010,    0x101010,    0x101010};
    EXPECT_EQ(got, expected);
}

TEST(DibSourceTest, RunLengthDataReadOnlyToTheBlockEnd) {
    // biSizeImage claims far more than the block holds; the last code is cut.
    Bytes b = Header({.width = 4,
                      .height = 2,
                      .bitCount = 8,
                      .compression = BI_RLE8,
                      .sizeImage = 100000,
                      .clrUsed = 2});
    AppendQuads(&b, {kRed, kGreen});
    std::size_t at = b.size();
    // Four green pixels fill the bottom row, then a literal run of four has only two indices left
    // before the block ends. The whole run is dropped and the top row stays at index 0, red.
    Append(&b, {4, 1, 0, 0, 0, 4, 1, 1});
    std::vector<std::uint32_t> expected = {kRed, kRed, kRed, kRed, kGreen, kGreen, kGreen, kGreen};
    EXPECT_EQ(Decode(b, at), expected);
}

TEST(DibSourceTest, MemoryOutsideBlocksIsReadOnlyWhereTrusted) {
    Bytes b = Header({.width = 2, .height = 1, .bitCount = 24});
    Append(&b, {1, 2, 3, 4, 5, 6, 0, 0});
    const auto* info = reinterpret_cast<const BITMAPINFO*>(b.data());
    DibSource s;
    // The vector is neither a global block nor a declared range, so even the header may not be
    // read.
    EXPECT_FALSE(s.Open(info, b.data() + 40, DIB_RGB_COLORS)) << "a header nobody vouches for";
    {
        // The range is trusted only until the end of this scope, so the pixels have to be read
        // inside it.
        kernel::TrustedRange trusted(b.data(), b.size());
        ASSERT_TRUE(s.Open(info, b.data() + 40, DIB_RGB_COLORS));
        EXPECT_EQ(Pixels(s), (std::vector<std::uint32_t>{0x030201, 0x060504}));
    }
    // RLE codes in trusted memory end where it ends, whatever biSizeImage says.
    Bytes r = Header({.width = 3,
                      .height = 1,
                      .bitCount = 8,
                      .compression = BI_RLE8,
                      .sizeImage = 1000,
                      .clrUsed = 2});
    AppendQuads(&r, {kRed, kGreen});
    // A single code, three pixels of entry 1. It is the last thing in the vector, so reading on
    // towards the claimed 1000 bytes would leave the buffer.
    Append(&r, {3, 1});
    kernel::TrustedRange trusted(r.data(), r.size());
    ASSERT_TRUE(
        s.Open(reinterpret_cast<const BITMAPINFO*>(r.data()), r.data() + 48, DIB_RGB_COLORS));
    EXPECT_EQ(Pixels(s), (std::vector<std::uint32_t>{kGreen, kGreen, kGreen}));
}

}  // namespace
