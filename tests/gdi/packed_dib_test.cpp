// The BMP file header before a packed DIB: bfSize and bfOffBits in 32 bits,
// over all of biSize, with the table's bytes counted in 16.
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct FileHeaderCase {
    const char* name;
    DWORD size;
    WORD bitCount;
    DWORD clrUsed;
    DWORD compression;
    DWORD dibBytes;
    DWORD fileSize;
    DWORD offBits;
};

class BmpFileHeader : public ::testing::TestWithParam<FileHeaderCase> {};

TEST_P(BmpFileHeader, SizeAndRowsOffset) {
    const FileHeaderCase& c = GetParam();
    BITMAPINFOHEADER h{};
    h.biSize = c.size;
    h.biBitCount = c.bitCount;
    h.biClrUsed = c.clrUsed;
    h.biCompression = c.compression;
    BITMAPFILEHEADER file;
    std::memset(&file, 0xA5, sizeof file);
    FillBmpFileHeader(&h, c.dibBytes, &file);

    // Copied out: the packed members cannot be bound to references.
    BYTE bytes[sizeof file];
    std::memcpy(bytes, &file, sizeof file);
    const DWORD fileSize = file.bfSize;
    const WORD reserved1 = file.bfReserved1;
    const WORD reserved2 = file.bfReserved2;
    const DWORD offBits = file.bfOffBits;
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(fileSize, c.fileSize);
    EXPECT_EQ(reserved1, 0);
    EXPECT_EQ(reserved2, 0);
    EXPECT_EQ(offBits, c.offBits);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BmpFileHeader,
    ::testing::Values(
        FileHeaderCase{"full_table", 40, 8, 0, BI_RGB, 1000, 1014, 14 + 40 + 1024},
        FileHeaderCase{"no_table", 40, 24, 0, BI_RGB, 100, 114, 54},
        FileHeaderCase{"five_colours", 40, 8, 5, BI_RGB, 100, 114, 74},
        // All 32 bits of biSize, where the rows' offset in the block takes 16.
        FileHeaderCase{"header_past_64k", 65536 + 40, 24, 0, BI_RGB, 100, 114, 14 + 65536 + 40},
        // 4 x 16384 entries is 65536 bytes, 0 in 16 bits.
        FileHeaderCase{"table_wraps", 40, 8, 16384, BI_RGB, 100, 114, 54},
        FileHeaderCase{"masks_after_40_bytes", 40, 16, 0, BI_BITFIELDS, 100, 114, 66},
        FileHeaderCase{"masks_inside_header", 108, 32, 0, BI_BITFIELDS, 100, 114, 122},
        FileHeaderCase{"size_wraps", 40, 24, 0, BI_RGB, 0xFFFFFFFFu, 13, 54}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpFileHeader, NullHeaderFillsNothing) {
    BITMAPFILEHEADER file{};
    file.bfSize = 7;
    FillBmpFileHeader(nullptr, 100, &file);
    const DWORD fileSize = file.bfSize;
    EXPECT_EQ(fileSize, 7u);
    FillBmpFileHeader(nullptr, 100, nullptr);
}

}  // namespace
