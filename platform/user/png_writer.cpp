/*
 * Turns rows of pixels into PNG chunks appended to the caller's vector. Begin must succeed first,
 * then AddRows takes the rows in one or more calls, and Finish closes the stream once all are in.
 * Each row is filtered against the one before and fed to a single zlib stream that runs through
 * the whole picture. Compressed bytes gather in a fixed buffer that becomes an IDAT chunk when
 * full, so a call to AddRows may append nothing.
 */
#include "platform/user/png_writer.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace user {

namespace {

// Compressed bytes go out in chunks of this size.
constexpr std::size_t kChunkBytes = 64 * 1024;

// Most significant byte first, as PNG stores its numbers: 0x01020304 goes out as 01 02 03 04.
void Put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<std::uint8_t>((v >> shift) & 0xFFu));
}

void Chunk(std::vector<std::uint8_t>* out, const char type[4], const std::uint8_t* data,
           std::size_t count) {
    Put32(out, static_cast<std::uint32_t>(count));
    // An index and not a pointer, since the inserts may move the vector's memory. The checksum
    // runs from here, over type and data; the length before it counts the data alone.
    const std::size_t at = out->size();
    out->insert(out->end(), type, type + 4);
    if (count != 0)
        out->insert(out->end(), data, data + count);
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, out->data() + at, static_cast<uInt>(count + 4)));
    Put32(out, crc);
}

}  // namespace

struct PngWriter::Deflater {
    z_stream z{};
    // Set once deflateInit2 has succeeded; until then there is nothing to end, and AddRows and
    // Finish refuse to run.
    bool ready = false;
    ~Deflater() {
        if (ready)
            deflateEnd(&z);
    }
};

PngWriter::PngWriter(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}

// Defined here because destroying the unique_ptr needs the complete Deflater.
PngWriter::~PngWriter() = default;

bool PngWriter::Begin(std::vector<std::uint8_t>* out) {
    try {
        deflater_ = std::make_unique<Deflater>();
        // The filter byte and the filtered row, then the row and the one
        // above it for the Up filter.
        line_.assign(1 + std::size_t{width_} * 3u * 3u, 0);
        compressed_.resize(kChunkBytes);
        static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        out->insert(out->end(), kSignature, kSignature + sizeof kSignature);
        // The last three bytes stay zero: deflate compression, the standard filter set, no
        // interlacing.
        std::uint8_t header[13] = {};
        for (int i = 0; i < 4; ++i) {
            header[i] = static_cast<std::uint8_t>((width_ >> (24 - 8 * i)) & 0xFFu);
            header[4 + i] = static_cast<std::uint8_t>((height_ >> (24 - 8 * i)) & 0xFFu);
        }
        header[8] = 8;  // bits a channel
        header[9] = 2;  // RGB
        Chunk(out, "IHDR", header, sizeof header);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The fastest level: a clipboard transfer is short-lived.
    if (deflateInit2(&deflater_->z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    deflater_->ready = true;
    deflater_->z.next_out = compressed_.data();
    deflater_->z.avail_out = static_cast<uInt>(compressed_.size());
    return true;
}

bool PngWriter::Deflate(const std::uint8_t* bytes, std::size_t count, bool last,
                        std::vector<std::uint8_t>* out) {
    z_stream& z = deflater_->z;
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = static_cast<uInt>(count);
    for (;;) {
        const int result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR)
            return false;
        const bool ended = last && result == Z_STREAM_END;
        // The buffer is emptied when full or at the stream's end. If Finish brings out the last
        // 70000 bytes into an empty buffer, they leave as chunks of 65536 and 4464.
        if (z.avail_out == 0 || ended) {
            const std::size_t produced = compressed_.size() - z.avail_out;
            try {
                if (produced != 0)
                    Chunk(out, "IDAT", compressed_.data(), produced);
            } catch (const std::bad_alloc&) {
                return false;
            }
            z.next_out = compressed_.data();
            z.avail_out = static_cast<uInt>(compressed_.size());
        }
        // Before the end it is enough that the input is used up; output zlib still holds comes
        // with a later call. The last call goes on until the stream has ended.
        if (last ? ended : z.avail_in == 0 && z.avail_out != 0)
            return true;
    }
}

bool PngWriter::AddRows(const std::uint32_t* rows, std::size_t stride, std::uint32_t count,
                        std::vector<std::uint8_t>* out) {
    // Too many rows are refused before any is written: with 8 of 10 done, a count of 3 fails. As
    // rowsDone_ never passes height_, the subtraction cannot wrap.
    if (!deflater_ || !deflater_->ready || count > height_ - rowsDone_)
        return false;
    const std::size_t rowBytes = std::size_t{width_} * 3u;
    std::uint8_t* filtered = line_.data() + 1;
    // The two raw rows swap roles after each row. The flag keeps this across calls, so a band's
    // first row is filtered against the previous band's last; the picture's first row meets the
    // zeros from Begin.
    std::uint8_t* above = line_.data() + 1 + (aboveSecond_ ? 2 : 1) * rowBytes;
    std::uint8_t* current = line_.data() + 1 + (aboveSecond_ ? 1 : 2) * rowBytes;
    for (std::uint32_t r = 0; r < count; ++r) {
        const std::uint32_t* px = rows + r * stride;
        for (std::uint32_t x = 0; x < width_; ++x) {
            const std::uint32_t v = px[x];
            current[3 * x] = static_cast<std::uint8_t>((v >> 16) & 0xFFu);
            current[3 * x + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFFu);
            current[3 * x + 2] = static_cast<std::uint8_t>(v & 0xFFu);
        }
        // Up: each byte less the one above it, which compresses smooth
        // pictures far better than the bytes themselves.
        line_[0] = 2;
        // Differences wrap modulo 256: 5 below 250 is stored as 11, and the reader gets 250 + 11 =
        // 261, which is 5 again.
        for (std::size_t i = 0; i < rowBytes; ++i)
            filtered[i] = static_cast<std::uint8_t>((current[i] - above[i]) & 0xFF);
        std::swap(current, above);
        aboveSecond_ = !aboveSecond_;
        if (!Deflate(line_.data(), 1 + rowBytes, false, out))
            return false;
        ++rowsDone_;
    }
    return true;
}

bool PngWriter::Finish(std::vector<std::uint8_t>* out) {
    // A picture short of rows is not closed, since the header has already promised height_ of
    // them.
    if (!deflater_ || !deflater_->ready || rowsDone_ != height_)
        return false;
    if (!Deflate(nullptr, 0, true, out))
        return false;
    try {
        Chunk(out, "IEND", nullptr, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace user
