/*
 * Builds BMP files in memory, each with a name and the result expected from opening it: one set of
 * well-formed files and one with odd headers, lengths or codes. Small builders make the parts as
 * byte vectors, Join lays them end to end as a packed DIB, and FileOf puts the file header in
 * front. The header fields and the bytes behind them are given separately, so one can claim what
 * the other does not hold. No state is kept between calls, and nothing is read from disk.
 */
#include "malformed_files.h"

#include <cstddef>
#include <initializer_list>

namespace malformed {

namespace {

// Values of the header's compression field. The default of 0 in Info stands for uncompressed rows.
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;

// Writes the low byte first, whatever the byte order of the machine, and drops all but the low 16
// bits. The caller must have made the vector long enough, here and in Put32.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFFu);
    b[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFFu);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu);
}

// Nothing is put between the parts, so the order of the arguments is the layout of the result.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Works on its own copy, so the caller's bytes stay whole. It only shortens: a plain resize to a
// larger n would append zeroes.
Bytes Cut(Bytes b, std::size_t n) {
    b.resize(n < b.size() ? n : b.size());
    return b;
}

// The fields of a BITMAPINFOHEADER; `size` bytes are written (at most
// kLongestHeader), the fields past 40 (the masks of the larger headers) from
// `masks`.
struct Info {
    // The defaults describe a well-formed picture, and a case changes just the fields it is about.
    // A row of 13 pixels at 8 bits takes 16 bytes, so the row padding is exercised too.
    std::uint32_t size = 40;
    std::int32_t width = 13;
    std::int32_t height = 7;
    std::uint32_t planes = 1;
    std::uint32_t bits = 8;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::uint32_t clrUsed = 0;
    std::vector<std::uint32_t> masks;
};

// Keeps a header that claims 0xFFFFFFFF bytes from needing 4 GB to build. The claim itself is
// still written.
constexpr std::uint32_t kLongestHeader = 1024;

Bytes Header(const Info& info) {
    const std::uint32_t written = info.size < kLongestHeader ? info.size : kLongestHeader;
    // At least 40 bytes are made so that each field has room, and the surplus is cut off at the
    // end. A size of 17 ends after the first byte of the compression field, and a size of 0 gives
    // no bytes at all.
    Bytes b(written < 40 ? 40 : written, 0);
    Put32(b, 0, info.size);
    // The cast keeps the two's complement bits, so a height of -7 is stored as F9 FF FF FF.
    Put32(b, 4, static_cast<std::uint32_t>(info.width));
    Put32(b, 8, static_cast<std::uint32_t>(info.height));
    Put16(b, 12, info.planes);
    Put16(b, 14, info.bits);
    Put32(b, 16, info.compression);
    Put32(b, 20, info.sizeImage);
    Put32(b, 24, 2835);
    Put32(b, 28, 2835);
    Put32(b, 32, info.clrUsed);
    // A mask is written only if all 4 of its bytes fit. A 40-byte header therefore takes none, and
    // a 108-byte one has room for the four at 40, 44, 48 and 52.
    for (std::size_t i = 0; i < info.masks.size() && 40 + 4 * i + 4 <= b.size(); ++i)
        Put32(b, 40 + 4 * i, info.masks[i]);
    return Cut(b, written);
}

// The 12-byte header of the older OS/2 files: 16-bit width and height.
Bytes CoreHeader(std::uint32_t width, std::uint32_t height, std::uint32_t bits) {
    Bytes b(12, 0);
    Put32(b, 0, 12);
    // The fields sit elsewhere than in the 40-byte header: the bit count is at 10 instead of 14.
    Put16(b, 4, width);
    Put16(b, 6, height);
    Put16(b, 8, 1);
    Put16(b, 10, bits);
    return b;
}

// `count` colour-table entries running through the colours.
Bytes Table(std::size_t count, std::size_t entryBytes = 4) {
    // The bytes of an entry are blue, green and red; with 4-byte entries the last stays 0. The
    // values wrap at 256, so entry 100 has blue 700 - 512 = 188.
    Bytes b(count * entryBytes, 0);
    for (std::size_t i = 0; i < count; ++i) {
        b[i * entryBytes] = static_cast<std::uint8_t>(i * 7);
        b[i * entryBytes + 1] = static_cast<std::uint8_t>(255 - i * 3);
        b[i * entryBytes + 2] = static_cast<std::uint8_t>(i * 29 + 64);
    }
    return b;
}

// Rounds a row up to whole 4-byte units, as the format asks. With 13 pixels, 1 bit gives 13 + 31 =
// 44, down to 32 bits or 4 bytes, and 24 bits give 312 + 31 = 343, down to 320 bits or 40 bytes.
std::uint32_t RowBytes(std::int32_t width, std::uint32_t bits) {
    return ((static_cast<std::uint32_t>(width) * bits + 31u) & ~31u) / 8u;
}

// Uncompressed rows of a pattern that uses every bit of every pixel.
Bytes Rows(std::int32_t width, std::int32_t height, std::uint32_t bits) {
    // A negative height means rows stored from the top and counts by its magnitude. INT32_MIN has
    // no positive counterpart and must not be passed; the size cases below use fixed rows of 13 by
    // 7.
    const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
    Bytes b(RowBytes(width, bits) * rows, 0);
    // The factor 37 is odd, so 256 successive bytes take each value once. The padding bytes get
    // the pattern too.
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return b;
}

// For masks that follow a 40-byte header as a part of their own. Those inside a larger header go
// through Info::masks instead.
Bytes Masks(std::initializer_list<std::uint32_t> masks) {
    Bytes b(4 * masks.size(), 0);
    std::size_t at = 0;
    for (std::uint32_t m : masks) {
        Put32(b, at, m);
        at += 4;
    }
    return b;
}

// A BMP file: the 14-byte file header (bfSize the file's length unless
// given) and the packed DIB.
Bytes FileOf(const Bytes& dib, std::int64_t bfSize = -1, std::uint32_t offBits = 0) {
    Bytes b(14, 0);
    b[0] = 'B';
    b[1] = 'M';
    // The parameter is a signed 64-bit value so that -1 can mean the true length while 0 and the
    // larger 32-bit lengths remain usable as false ones.
    Put32(b, 2,
          bfSize < 0 ? static_cast<std::uint32_t>(dib.size() + 14)
                     : static_cast<std::uint32_t>(bfSize));
    // The default of 54 points just behind a 40-byte header even when a table or masks follow.
    // Such files are still expected to open, as is the one whose offset lies past its end.
    Put32(b, 10, offBits != 0 ? offBits : 14u + 40u);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// An indexed or direct picture with a 40-byte header, as well-formed as its
// fields allow: a full table for up to 8 bits, rows for its size.
Bytes Plain(Info info) {
    // A count in clrUsed is taken at its word, so cases with wild counts build their own short
    // table instead of calling Plain. Without a count, 8 bits give 256 entries and 24 bits none.
    const std::size_t colours = info.clrUsed != 0 ? info.clrUsed
                                : info.bits <= 8  ? (1u << info.bits)
                                                  : 0;
    return Join({Header(info), Table(colours), Rows(info.width, info.height, info.bits)});
}

// RLE8 codes: a run, a row end, the picture's end, an absolute run and a
// jump.
Bytes Rle(std::initializer_list<std::uint8_t> codes) {
    return Bytes(codes);
}

Bytes RlePicture(std::uint32_t compression, std::int32_t width, std::int32_t height,
                 const Bytes& codes, std::uint32_t bits = 0) {
    Info info;
    info.width = width;
    info.height = height;
    // A depth of 0 means the one that belongs to the compression, 8 or 4. A case that pairs codes
    // with the wrong depth passes it explicitly.
    info.bits = bits != 0 ? bits : compression == kRle8 ? 8 : 4;
    info.compression = compression;
    // The true length of the codes, also when a code claims more bytes than follow it.
    info.sizeImage = static_cast<std::uint32_t>(codes.size());
    return Join({Header(info), Table(info.bits <= 8 ? (1u << info.bits) : 0), codes});
}

// Made for 8 by 4 pixels. The first row is 4 + 4 pixels and the second 3 literal ones plus a run
// of 5, with a 0 after the literals to keep codes at even offsets. The jump goes one column and
// one row on, so the last run of 3 starts at column 1 of the fourth row.
const Bytes kRle8Codes = Rle({4, 1, 4, 2, 0, 0,              // a row of two runs
                              0, 3, 5, 6, 7, 0, 5, 9, 0, 0,  // absolute, padded, a run
                              0, 2, 1, 1,                    // a jump
                              3, 4, 0, 1});
// A run of 4 with 0x12 gives the pixels 1, 2, 1, 2. The 5 literal pixels are 5, 6, 7, 8, 9, where
// the low half of 0x90 is unused, and a 0 pads their 3 bytes to 4. The run of 3 with 0xAB
// completes the row of 8.
const Bytes kRle4Codes = Rle({4, 0x12, 4, 0x34, 0, 0,  // runs of alternating pixels
                              0, 5, 0x56, 0x78, 0x90, 0, 3, 0xAB, 0, 0, 0, 1});

// Records the expected result without checking the bytes. Cases that expect other results than
// this helper and NotValid give are written out as File values.
File Shown(const std::string& name, Bytes file) {
    return File{name, std::move(file), Open::kShown};
}

File NotValid(const std::string& name, Bytes file) {
    return File{name, std::move(file), Open::kNotValid};
}

}  // namespace

std::vector<File> WellFormedFiles() {
    std::vector<File> files;
    for (std::uint32_t bits : {1u, 4u, 8u, 16u, 24u, 32u}) {
        Info info;
        info.bits = bits;
        files.push_back(Shown("good-" + std::to_string(bits) + "-bits", FileOf(Plain(info))));
    }
    Info fewColours;
    // With 5 entries the rows start 20 bytes after the header instead of 1024, so a reader has to
    // heed the count.
    fewColours.clrUsed = 5;
    files.push_back(Shown("good-8-bits-5-colours", FileOf(Plain(fewColours))));
    Info topDown;
    topDown.height = -7;
    topDown.bits = 24;
    files.push_back(Shown("good-top-down-24-bits", FileOf(Plain(topDown))));
    files.push_back(Shown("good-rle8", FileOf(RlePicture(kRle8, 8, 4, kRle8Codes))));
    files.push_back(Shown("good-rle4", FileOf(RlePicture(kRle4, 8, 4, kRle4Codes))));
    for (std::uint32_t bits : {16u, 32u}) {
        Info info;
        info.bits = bits;
        info.compression = kBitFields;
        // The 16-bit masks split the pixel into 5, 6 and 5 bits, the 32-bit ones into 8 each.
        // Their 12 bytes stand between header and rows.
        const Bytes masks = bits == 16 ? Masks({0xF800, 0x07E0, 0x001F})
                                       : Masks({0x00FF0000, 0x0000FF00, 0x000000FF});
        files.push_back(Shown("good-bitfields-" + std::to_string(bits) + "-bits",
                              FileOf(Join({Header(info), masks, Rows(13, 7, bits)}))));
    }
    for (std::uint32_t size : {64u, 108u, 124u}) {
        Info info;
        info.size = size;
        info.bits = size == 108 ? 24 : 8;
        // The compression stays 0, so these masks are not in force. What follows the header starts
        // at `size` and not at 40, whether that is a table or, at 24 bits, the rows.
        info.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
        files.push_back(Shown("good-header-" + std::to_string(size), FileOf(Plain(info))));
    }
    return files;
}

// Only the file header, its claimed length and the DIB header's own size lead to a refusal here.
// Files with odd values in the later fields, tables, masks or codes are all expected to open.
std::vector<File> MalformedFiles() {
    std::vector<File> files;
    // The DIB is 40 bytes of header, 1024 of table and 7 rows of 16 bytes, 1176 in all, which
    // makes the file 1190 bytes long. The lengths below are measured against this.
    const Bytes good = Plain(Info{});
    const Bytes goodFile = FileOf(good);

    // The file header: cut short, another mark, and bfSize lies.
    files.push_back(NotValid("file-empty", {}));
    files.push_back(NotValid("file-header-cut-at-10", Cut(goodFile, 10)));
    // Cut leaves the old bfSize in place, so these two files claim 1190 bytes and end at 10 and at
    // 14.
    files.push_back(NotValid("file-header-only", Cut(goodFile, 14)));
    Bytes otherMark = goodFile;
    otherMark[0] = 'M';
    otherMark[1] = 'B';
    files.push_back(NotValid("file-mark-mb", otherMark));
    // The DIB length is bfSize less 14, which in 32 bits wraps to 0xFFFFFFF2 for 0 and to
    // 0xFFFFFFFF for 13. Memory for that cannot be had, hence the different result.
    files.push_back({"bfsize-0", FileOf(good, 0), Open::kOutOfMemory});
    files.push_back({"bfsize-13", FileOf(good, 13), Open::kOutOfMemory});
    // 14 leaves a DIB of 0 bytes and 17 one of 3, less than the 4-byte size field it begins with.
    // The 4-byte DIB below holds just that field and is expected to open.
    files.push_back(NotValid("bfsize-14", FileOf(good, 14)));
    files.push_back(NotValid("bfsize-17", FileOf(good, 17)));
    // One byte more than there is: 1176 + 15 = 1191 against a file of 1190.
    files.push_back(NotValid("bfsize-past-the-file",
                             FileOf(good, static_cast<std::int64_t>(good.size()) + 15)));
    // Either result is accepted, since whether a block of nearly 2 GB can be had depends on the
    // machine.
    files.push_back({"bfsize-2-gb", FileOf(good, 0x7FFFFFF0), Open::kNotValidOrOutOfMemory});
    // Keeps the first row of 16 bytes and 4 bytes of the second. The next case keeps 30 bytes of
    // the table, 7 entries and a half, and the one after it half of the header.
    files.push_back(Shown("bfsize-cuts-the-rows", FileOf(good, 14 + 40 + 1024 + 20)));
    files.push_back(Shown("bfsize-cuts-the-table", FileOf(good, 14 + 40 + 30)));
    files.push_back(Shown("bfsize-cuts-the-header", FileOf(good, 14 + 20)));
    files.push_back(Shown("bfsize-4-byte-dib", FileOf(good, 14 + 4)));
    files.push_back(Shown("bfoffbits-past-the-file", FileOf(good, -1, 0xFFFFFFF0u)));

    // The header's own size.
    for (std::uint32_t size : {0u, 12u, 16u}) {
        // 16 is refused while 17, further down, opens, so the limit lies between them. The 60 zero
        // bytes keep the DIB from being merely too short. With size 0 no header is written and the
        // size field is read from those zeroes.
        Info info;
        info.size = size;
        files.push_back(
            NotValid("bisize-" + std::to_string(size), FileOf(Join({Header(info), Bytes(60, 0)}))));
    }
    // Complete in its own format, with 3-byte table entries, so it is refused for its kind of
    // header and not for any damage.
    files.push_back(NotValid("os2-core-header",
                             FileOf(Join({CoreHeader(13, 7, 8), Table(256, 3), Rows(13, 7, 8)}))));
    // Past the longest header written, only the 40 bytes of fields are there:
    // 65536 + 40 puts the table at 40, where its low 16 bits point.
    for (std::uint32_t size : {17u, 39u, 1000u, 0x10028u, 0xFFFFFFFFu}) {
        Info info;
        info.size = size;
        Bytes header = Header(info);
        // Applies to 0x10028 and 0xFFFFFFFF, for which Header made 1024 bytes. The sizes 17, 39
        // and 1000 keep the length they claim.
        if (size > kLongestHeader)
            header.resize(40);
        files.push_back(Shown("bisize-" + std::to_string(size),
                              FileOf(Join({header, Table(256), Rows(13, 7, 8)}))));
    }

    // Widths and heights: none, negative, wrapping in 16 bits, and so large
    // that a row or the picture overflows 32 bits.
    struct Size {
        const char* name;
        std::int32_t width;
        std::int32_t height;
        std::uint32_t bits;
    };
    // A row of 0x08000001 pixels at 32 bits needs 0x100000020 bits, which is 0x20 in 32-bit
    // arithmetic and looks like a row of 4 bytes. Likewise 65536 times 65536 wraps to 0. In 16
    // bits a width of 65536 becomes 0 and 40000 becomes -25536.
    for (const Size& s : std::initializer_list<Size>{
             {"width-0", 0, 7, 8},
             {"height-0", 13, 0, 8},
             {"width-negative", -13, 7, 8},
             {"height-int-min", 13, INT32_MIN, 8},
             {"width-int-max", INT32_MAX, 7, 8},
             {"height-int-max", 13, INT32_MAX, 24},
             {"width-65536", 65536, 7, 8},
             {"width-40000", 40000, 2, 1},
             {"size-32767-square", 32767, 32767, 1},
             {"row-bytes-overflow", 0x08000001, 2, 32},
             {"picture-overflow", 65536, 65536, 8},
             {"top-down-int-min", 13, INT32_MIN + 1, 24},
         }) {
        Info info;
        info.width = s.width;
        info.height = s.height;
        info.bits = s.bits;
        // The rows are those of a 13 by 7 picture whatever the header claims, so the larger claims
        // are not backed by data and the files stay small.
        files.push_back(
            Shown(s.name, FileOf(Join({Header(info), Table(s.bits <= 8 ? 1u << s.bits : 0),
                                       Rows(13, 7, s.bits)}))));
    }

    // Bit counts and planes that no picture has.
    for (std::uint32_t bits : {0u, 2u, 3u, 7u, 64u, 65535u}) {
        // Table and rows are the same for each of these, so the files differ in the bit count
        // alone.
        Info info;
        info.bits = bits;
        files.push_back(Shown("bits-" + std::to_string(bits),
                              FileOf(Join({Header(info), Table(16), Rows(13, 7, 8)}))));
    }
    for (std::uint32_t planes : {0u, 3u}) {
        Info info;
        info.planes = planes;
        files.push_back(Shown("planes-" + std::to_string(planes), FileOf(Plain(info))));
    }

    // Colour tables longer than the block, or with counts that wrap.
    for (std::uint32_t used : {256u, 0xFFFFu, 0x10005u, 0xFFFFFFFFu}) {
        // The table always has 10 entries and no rows follow, so even 256 reaches past the block.
        // The low 16 bits of 0x10005 are 5, and 0xFFFFFFFF entries of 4 bytes wrap to 0xFFFFFFFC.
        Info info;
        info.clrUsed = used;
        files.push_back(
            Shown("clrused-" + std::to_string(used), FileOf(Join({Header(info), Table(10)}))));
    }
    Info fewEntries;
    fewEntries.clrUsed = 2;
    files.push_back(Shown("pixels-past-the-table",
                          FileOf(Join({Header(fewEntries), Table(2), Rows(13, 7, 8)}))));
    // True colour needs no table, but a count of 3 puts 12 bytes of one before the rows, which a
    // reader has to skip.
    Info tableBeforeDirect;
    tableBeforeDirect.bits = 24;
    tableBeforeDirect.clrUsed = 3;
    files.push_back(Shown("clrused-on-24-bits",
                          FileOf(Join({Header(tableBeforeDirect), Table(3), Rows(13, 7, 24)}))));

    // RLE codes that run past a row, past the picture and past the data.
    struct RleCase {
        const char* name;
        std::uint32_t compression;
        std::int32_t width;
        std::int32_t height;
        Bytes codes;
        std::uint32_t bits;
    };
    // The first case runs 200 pixels in a row of 10, and the second 5 times 255 = 1275 pixels in a
    // picture of 30. The cut absolute run announces 200 pixels and has 3. The 16384 square asks
    // for 256 MB of 8-bit pixels with 10 bytes of codes.
    for (const RleCase& r : std::initializer_list<RleCase>{
             {"rle8-run-past-the-row", kRle8, 10, 3, Rle({200, 1, 200, 2, 0, 1}), 0},
             {"rle8-run-past-the-picture", kRle8, 10, 3,
              Rle({255, 1, 255, 2, 255, 3, 255, 4, 255, 5}), 0},
             {"rle8-rows-past-the-picture", kRle8, 4, 2,
              Rle({2, 1, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 2, 1, 0, 1}), 0},
             {"rle8-jump-past-the-picture", kRle8, 10, 3, Rle({0, 2, 255, 255, 5, 1, 0, 1}), 0},
             {"rle8-absolute-past-the-data", kRle8, 10, 3, Rle({0, 200, 1, 2, 3}), 0},
             {"rle8-no-end", kRle8, 10, 3, Rle({4, 1, 4, 2}), 0},
             {"rle8-code-cut", kRle8, 10, 3, Rle({4}), 0},
             {"rle8-on-4-bits", kRle8, 10, 3, kRle8Codes, 4},
             {"rle8-on-24-bits", kRle8, 10, 3, kRle8Codes, 24},
             {"rle8-top-down", kRle8, 8, -4, kRle8Codes, 0},
             {"rle8-16384-square", kRle8, 16384, 16384, Rle({255, 1, 0, 2, 255, 255, 9, 3, 0, 1}),
              0},
             {"rle4-run-past-the-row", kRle4, 10, 3, Rle({201, 0x12, 0, 0, 0, 1}), 0},
             {"rle4-absolute-odd-past-the-data", kRle4, 10, 3, Rle({0, 255, 0x12, 0x34}), 0},
             {"rle4-jump-past-the-picture", kRle4, 10, 3, Rle({0, 2, 200, 200, 3, 0x11, 0, 1}), 0},
             {"rle4-16384021-by-13", kRle4, 16384021, 13,
              Rle({255, 0x12, 0, 2, 255, 12, 7, 0x34, 0, 1}), 0},
             {"rle4-on-8-bits", kRle4, 10, 3, kRle4Codes, 8},
         }) {
        files.push_back(
            Shown(r.name, FileOf(RlePicture(r.compression, r.width, r.height, r.codes, r.bits))));
    }

    // Bit fields: masks of no bits, of scattered bits, overlapping, beyond
    // the pixel, cut off by the block's end, and on bit counts they do not
    // belong to.
    struct FieldsCase {
        const char* name;
        std::uint32_t bits;
        Bytes masks;
    };
    // In the case past the pixel, the mask 0xFFFF0000 has no bit within 16 bits and so selects
    // nothing. At 8 bits the masks stand where a colour table would otherwise begin.
    for (const FieldsCase& f : std::initializer_list<FieldsCase>{
             {"bitfields-no-bits", 16, Masks({0, 0, 0})},
             {"bitfields-scattered", 16, Masks({0x0F0F, 0xA0A0, 0x5050})},
             {"bitfields-overlapping", 32, Masks({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF})},
             {"bitfields-past-the-pixel", 16, Masks({0xFFFF0000, 0x0000FF00, 0x80000001})},
             {"bitfields-one-bit-each", 32, Masks({0x80000000, 0x00010000, 0x00000001})},
             {"bitfields-on-24-bits", 24, Masks({0xFF0000, 0xFF00, 0xFF})},
             {"bitfields-on-8-bits", 8, Masks({0xE0, 0x1C, 0x03})},
         }) {
        Info info;
        info.bits = f.bits;
        info.compression = kBitFields;
        files.push_back(Shown(f.name, FileOf(Join({Header(info), f.masks, Rows(13, 7, f.bits)}))));
    }
    Info cutMasks;
    cutMasks.bits = 32;
    cutMasks.compression = kBitFields;
    // Only 4 of the 12 mask bytes are there and no rows follow, so the DIB ends inside the masks.
    files.push_back(
        Shown("bitfields-masks-cut", FileOf(Join({Header(cutMasks), Masks({0xFF0000})}))));
    Info headerMasks;
    headerMasks.size = 108;
    headerMasks.bits = 16;
    headerMasks.compression = kBitFields;
    // These lie inside the header, so the rows follow it directly. The first two are equal, the
    // third covers the whole 16-bit pixel and the fourth lies entirely above it.
    headerMasks.masks = {0x7C00, 0x7C00, 0xFFFF, 0xFFFF0000};
    files.push_back(Shown("bitfields-odd-masks-in-a-108-byte-header",
                          FileOf(Join({Header(headerMasks), Rows(13, 7, 16)}))));

    // Compressions that the display services do not decode.
    for (std::uint32_t compression : {4u, 5u, 7u, 0xFFFFFFFFu}) {
        Info info;
        info.compression = compression;
        // Claims nearly 4 GB of image data, while Plain appends just the table and the 112 bytes
        // of rows.
        info.sizeImage = 0xFFFFFFFFu;
        files.push_back(Shown("compression-" + std::to_string(compression), FileOf(Plain(info))));
    }
    return files;
}

}  // namespace malformed
