// The outside BMP conformance corpus: good files decode to the pixels of
// their reference pictures; questionable and bad ones convert or are
// refused without any access outside their blocks.
#include "platform/kernel/memory_blocks.h"
#include "platform/win16.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// When this folder is absent the tests that use it are skipped, not failed.
fs::path Corpus() {
    return fs::path(PIXMEND_TESTDATA) / "bmpsuite";
}

// A file that cannot be opened gives an empty vector, so callers check the size before they rely
// on the contents.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a little-endian value byte by byte, with bytes past the end counting as 0: at offset 22 of
// a 24-byte file only the low half can be non-zero. Header fields of a cut file can therefore be
// read without a length check.
std::uint32_t U32(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (at + i < b.size())
            v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    }
    return v;
}

// Pixel (x, y) is at y * width + x in both vectors. Convert fills only the colours and leaves
// alpha as it was.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;   // 0x00RRGGBB, top row first
    std::vector<std::uint8_t> alpha;  // of the reference only
};

// A reference PNG as 8-bit RGB; 16-bit samples narrowed as round(v * 255 / 65535).
bool ReadPng(const fs::path& path, Picture* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so both the reader and the file have
    // to be released here before the failure is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    // Expansion turns palette and low-depth samples into 8 bits and transparency into an alpha
    // channel; grey becomes three channels. The loop below can then count on at least three
    // samples per pixel.
    png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_GRAY_TO_RGB, nullptr);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    // Channels and depth are asked for after the read, so they describe the transformed rows and
    // not the layout stored in the file.
    const int channels = png_get_channels(png, info);
    const int depth = png_get_bit_depth(png, info);
    png_bytepp rows = png_get_rows(png, info);
    out->rgb.clear();
    for (int y = 0; y < out->height; ++y) {
        for (int x = 0; x < out->width; ++x) {
            std::uint32_t v = 0;
            for (int c = 0; c < 3; ++c) {
                std::uint32_t s;
                if (depth == 16) {
                    // PNG stores 16-bit samples with the high byte first.
                    const png_byte* p = rows[y] + (x * channels + c) * 2;
                    s = (static_cast<std::uint32_t>(p[0]) << 8) | p[1];
                    // Adding half the divisor rounds to nearest: 32768 gives 16777215 / 131070 =
                    // 128. The largest sum, 65535 x 511, still fits in 32 bits.
                    s = (s * 255u * 2u + 65535u) / (2u * 65535u);
                } else {
                    s = rows[y][x * channels + c];
                }
                v = (v << 8) | s;
            }
            out->rgb.push_back(v);
            std::uint32_t a = 255;
            // A 16-bit RGBA pixel takes 8 bytes with alpha at 6 and 7, and the high byte at 6 is
            // enough here. A picture without alpha counts as opaque.
            if (channels == 4)
                a = depth == 16 ? rows[y][x * 8 + 6] : rows[y][x * 4 + 3];
            out->alpha.push_back(static_cast<std::uint8_t>(a));
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

// The DIB of a file (the bytes after its 14-byte file header) in a block of
// exactly `length` bytes.
class Block {
  public:
    // Copies no more than the file has and no more than the block holds. The callers pass at most
    // the file size less 14, so no byte of the block is left unset.
    Block(const Bytes& file, std::size_t length) : size_(length) {
        handle_ = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(length));
        data_ = static_cast<std::uint8_t*>(GlobalLock(handle_));
        std::size_t have = file.size() > 14 ? file.size() - 14 : 0;
        if (data_ && length)
            std::memcpy(data_, file.data() + 14, have < length ? have : length);
    }
    ~Block() {
        GlobalUnlock(handle_);
        GlobalFree(handle_);
    }
    bool ok() const { return data_ != nullptr; }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(data_); }
    const BITMAPINFOHEADER* Header() const {
        return reinterpret_cast<const BITMAPINFOHEADER*>(data_);
    }
    // The address `offset` bytes in, which may lie past the block, as the
    // program computes it.
    const void* At(std::size_t offset) const {
        // The sum is formed on integers because pointer arithmetic beyond the block is undefined,
        // and the tests want such addresses on purpose.
        return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(data_) + offset);
    }
    std::size_t size() const { return size_; }

  private:
    std::size_t size_;
    HGLOBAL handle_ = nullptr;
    std::uint8_t* data_ = nullptr;
};

// The program's row position: biSize + 4 x colour count, in 16 bits.
std::size_t ProgramBits(const Bytes& file) {
    // The bit count is the upper half of the 32-bit word at header offset 12; the lower half is
    // the plane count.
    std::uint32_t size = U32(file, 14), bitCount = U32(file, 14 + 12) >> 16;
    std::uint32_t clrUsed = U32(file, 14 + 32);
    std::uint32_t colours = 0;
    // The colour count lies at header offset 32, so a header of 32 bytes or fewer does not contain
    // it.
    if (size > 32 && clrUsed != 0) {
        colours = clrUsed & 0xFFFFu;
    } else if (bitCount < 24) {
        // 8 bits give 256 colours, while 16 bits give 65536, which the mask turns into 0.
        colours = (1u << bitCount) & 0xFFFFu;
    }
    // The sum wraps as 16-bit arithmetic does: a 40-byte header with 256 colours gives 1064, but
    // one with 0x4000 colours gives 40 again.
    return (size + 4u * colours) & 0xFFFFu;
}

// The picture converted through a 24-bit device bitmap and read back at 32
// bits; false when SetDIBits converts nothing.
bool Convert(const Block& block, const void* bits, int width, int height, Picture* out) {
    HBITMAP bitmap =
        CreateBitmap(static_cast<SHORT>(width), static_cast<SHORT>(height), 1, 24, nullptr);
    if (!bitmap)
        return false;
    // The return value is kept until the end, because the bitmap is read back even when nothing
    // was converted.
    SHORT rows = SetDIBits(nullptr, bitmap, 0, static_cast<UINT>(height), bits, block.Info(),
                           DIB_RGB_COLORS);
    // At 32 bits a row is exactly width x 4 bytes, so the buffer needs no row padding.
    std::vector<std::uint8_t> header(40, 0), pixels(static_cast<std::size_t>(width) * height * 4u);
    // The last field joins one plane with 32 bits per pixel, and the positive height asks for rows
    // from the bottom up.
    const std::uint32_t fields[] = {40, static_cast<std::uint32_t>(width),
                                    static_cast<std::uint32_t>(height), 1u | (32u << 16)};
    std::memcpy(header.data(), fields, sizeof fields);
    // Vectors lie in no global memory block, so both buffers must be declared before GetDIBits,
    // which otherwise would not write to them.
    kernel::TrustedRange headerTrusted(header.data(), header.size());
    kernel::TrustedRange pixelsTrusted(pixels.data(), pixels.size());
    GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(height), pixels.data(),
              reinterpret_cast<BITMAPINFO*>(header.data()), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    out->width = width;
    out->height = height;
    out->rgb.clear();
    // The buffer starts with the bottom row; walking it backwards yields the top row first, the
    // order ReadPng uses.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t v;
            std::memcpy(&v, &pixels[(static_cast<std::size_t>(y) * width + x) * 4u], 4);
            out->rgb.push_back(v & 0xFFFFFFu);
        }
    }
    // False here still leaves a full picture in out; only a bitmap that could not be created
    // leaves it untouched.
    return rows > 0;
}

struct Expectation {
    const char* file;
    const char* reference;
};

// g/ files and the q/ files whose reference is exact.
const Expectation kGood[] = {
    {"g/pal1.bmp", "pal1"},
    {"g/pal1bg.bmp", "pal1bg"},
    {"g/pal1wb.bmp", "pal1"},
    {"g/pal4.bmp", "pal4"},
    {"g/pal4gs.bmp", "pal4gs"},
    {"g/pal4rle.bmp", "pal4"},
    {"g/pal8-0.bmp", "pal8"},
    {"g/pal8.bmp", "pal8"},
    {"g/pal8gs.bmp", "pal8gs"},
    {"g/pal8nonsquare.bmp", "pal8nonsquare-e"},
    {"g/pal8os2.bmp", "pal8"},
    {"g/pal8rle.bmp", "pal8"},
    {"g/pal8topdown.bmp", "pal8"},
    {"g/pal8v4.bmp", "pal8"},
    {"g/pal8v5.bmp", "pal8"},
    {"g/pal8w124.bmp", "pal8w124"},
    {"g/pal8w125.bmp", "pal8w125"},
    {"g/pal8w126.bmp", "pal8w126"},
    {"g/rgb16-565.bmp", "rgb16-565"},
    {"g/rgb16-565pal.bmp", "rgb16-565"},
    {"g/rgb16.bmp", "rgb16"},
    {"g/rgb16bfdef.bmp", "rgb16"},
    {"g/rgb24.bmp", "rgb24"},
    {"g/rgb24pal.bmp", "rgb24"},
    {"g/rgb32.bmp", "rgb24"},
    {"g/rgb32bf.bmp", "rgb24"},
    {"g/rgb32bfdef.bmp", "rgb24"},
    {"q/pal1p1.bmp", "pal1p1"},
    {"q/pal2.bmp", "pal2"},
    {"q/pal2color.bmp", "pal2color"},
    {"q/pal4rlecut.bmp", "pal4rlecut-0"},
    {"q/pal4rletrns.bmp", "pal4rletrns-0"},
    {"q/pal8rlecut.bmp", "pal8rlecut-0"},
    {"q/pal8rletrns.bmp", "pal8rletrns-0"},
    {"q/pal8offs.bmp", "pal8"},
    {"q/pal8os2sp.bmp", "pal8"},
    {"q/pal8os2v2.bmp", "pal8"},
    {"q/pal8os2v2-16.bmp", "pal8"},
    {"q/pal8oversizepal.bmp", "pal8"},
    {"q/rgb16-231.bmp", "rgb16-231"},
    {"q/rgb16-3103.bmp", "rgb16-3103"},
    {"q/rgb16faketrns.bmp", "rgb16"},
    {"q/rgb24largepal.bmp", "rgb24"},
    {"q/rgb24lprof.bmp", "rgb24"},
    {"q/rgb24prof.bmp", "rgb24"},
    {"q/rgb32-7187.bmp", "rgb32-7187"},
    {"q/rgb32-xbgr.bmp", "rgb24"},
    {"q/rgb32fakealpha.bmp", "rgb24"},
    {"q/rgb32h52.bmp", "rgb24"},
    {"q/rgba32abf.bmp", "rgba32"},
    {"q/rgba32h56.bmp", "rgba32"},
    {"q/rgba32-1.bmp", "rgba32"},
    {"q/rgba32-2.bmp", "rgba32"},
    {"b/rgb16-880.bmp", "rgb16-880"},
};

TEST(CorpusTest, FilesMatchTheirReferences) {
    if (!fs::is_directory(Corpus() / "g"))
        GTEST_SKIP() << "no corpus at " << Corpus();
    for (const Expectation& e : kGood) {
        SCOPED_TRACE(e.file);
        Bytes file = ReadFile(Corpus() / e.file);
        // Guarantees the 14-byte file header and 40 bytes after it, so the subtraction below
        // cannot wrap and the offset field is present.
        ASSERT_GT(file.size(), 54u);
        Picture ref;
        ASSERT_TRUE(ReadPng(Corpus() / "ref" / (std::string(e.reference) + ".png"), &ref));
        Block block(file, file.size() - 14);
        ASSERT_TRUE(block.ok());
        Picture got;
        // The offset in the file counts from the file's start and the block begins 14 bytes later,
        // so 54 becomes 40. Sizes come from the reference because a top-down file has a negative
        // height.
        ASSERT_TRUE(Convert(block, block.At(U32(file, 10) - 14), ref.width, ref.height, &got));
        // Fully transparent reference pixels carry no colour to compare.
        int wrong = 0;
        // Stops after three wrong pixels, so that one badly decoded file does not flood the
        // output.
        for (std::size_t i = 0; i < ref.rgb.size() && wrong < 3; ++i) {
            if (ref.alpha[i] != 0 && got.rgb[i] != ref.rgb[i]) {
                ++wrong;
                ADD_FAILURE() << "pixel " << i % ref.width << "," << i / ref.width << ": got "
                              << std::hex << got.rgb[i] << ", reference " << ref.rgb[i];
            }
        }
    }
}

// Whatever a file holds, every call that reads it stays inside its block:
// at the real row position, at the program's, and with the block cut where
// the program's reader cuts it.
TEST(CorpusTest, EveryFileConvertsOrIsRefusedInsideItsBlock) {
    if (!fs::is_directory(Corpus()))
        GTEST_SKIP() << "no corpus at " << Corpus();
    // Counted so that a corpus folder without usable files fails the test instead of passing with
    // nothing done.
    int files = 0;
    for (const char* folder : {"g", "q", "b", "x"}) {
        if (!fs::is_directory(Corpus() / folder))
            continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(Corpus() / folder)) {
            if (entry.path().extension() != ".bmp")
                continue;
            SCOPED_TRACE(entry.path().string());
            Bytes file = ReadFile(entry.path());
            // 18 bytes are the file header and the 4-byte header size; fields beyond them read as
            // 0 through U32.
            if (file.size() < 18)
                continue;
            ++files;
            const std::size_t whole = file.size() - 14;
            std::vector<std::size_t> lengths = {whole};
            std::uint32_t bfSize = U32(file, 2);
            // Adds a second, shorter block when the file claims fewer bytes than it has. The lower
            // limit of 18 keeps the subtraction from wrapping and leaves at least the 4-byte size
            // field.
            if (bfSize >= 18 && bfSize - 14u < whole)
                lengths.push_back(bfSize - 14u);
            for (std::size_t length : lengths) {
                Block block(file, length);
                ASSERT_TRUE(block.ok());
                // An offset below 14 wraps to a huge value, and At wraps it back: 10 gives an
                // address 4 bytes before the block, which the calls must refuse to read.
                const std::size_t offsets[] = {static_cast<std::size_t>(U32(file, 10)) - 14u,
                                               ProgramBits(file)};
                const std::int32_t w = static_cast<std::int32_t>(U32(file, 18));
                const std::int32_t h = static_cast<std::int32_t>(U32(file, 22));
                const int bw = w < 1 ? 1 : w > 300 ? 300 : w;
                // Holds the bitmap height within 1 to 300: -64 becomes 64, 0 becomes 64 and 1000
                // becomes 300. Heights below -300 are caught before the negation, so the lowest
                // integer is never negated.
                const int bh = h < 1 ? (h < -300 || h == 0 ? 64 : -h) : h > 300 ? 300 : h;
                for (std::size_t offset : offsets) {
                    const void* bits = block.At(offset);
                    Picture got;
                    // The result is not checked, since a refusal is as good as a conversion here;
                    // what counts is that no access leaves the block.
                    Convert(block, bits, bw, bh, &got);
                    HDC dc = CreateCompatibleDC(nullptr);
                    HBITMAP target = CreateBitmap(64, 64, 1, 24, nullptr);
                    HGDIOBJ old = SelectObject(dc, target);
                    // Keeps the low 16 bits of each size, as a SHORT parameter would: 65537
                    // becomes 1 and 32768 becomes negative.
                    const SHORT sw = static_cast<SHORT>(w & 0xFFFF),
                                sh = static_cast<SHORT>(h & 0xFFFF);
                    // The first mode drops surplus rows and columns when shrinking, the second
                    // combines them with AND, so the two reach the source pixels differently.
                    for (SHORT mode : {COLORONCOLOR, BLACKONWHITE}) {
                        SetStretchBltMode(dc, mode);
                        StretchDIBits(dc, 0, 0, 64, 64, 0, 0, sw, sh, bits, block.Info(),
                                      DIB_RGB_COLORS, SRCCOPY);
                        // Negative target extents mirror the picture from the far corner, and the
                        // source rectangle starts outside the picture at -3, so clipping is tried
                        // at the edges too.
                        StretchDIBits(dc, 63, 63, -64, -64, -3, -3, 200, 200, bits, block.Info(),
                                      DIB_RGB_COLORS, SRCCOPY);
                    }
                    // The bitmap has to leave the context before it can be deleted.
                    SelectObject(dc, old);
                    DeleteObject(target);
                    HBITMAP copy = CreateDIBitmap(dc, block.Header(), CBM_INIT, bits, block.Info(),
                                                  DIB_RGB_COLORS);
                    if (copy)
                        DeleteObject(copy);
                    DeleteDC(dc);
                }
            }
        }
    }
    // Checked last, after all four folders, since a single folder may rightly be absent.
    EXPECT_GT(files, 0);
}

}  // namespace
