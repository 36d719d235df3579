// Run-length decoding of DIB rows: an index of where each asked-for row's
// codes begin, and rows decoded from it into a few held buffers.
#include "platform/gdi/rle_rows.h"

#include "platform/gdi/checked_size.h"

#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gdi {

namespace {

constexpr std::uint64_t kMaxBytes = std::uint64_t{1} << 28;

struct Codes {
    const std::uint8_t* data;
    std::uint64_t bytes;
    bool four;
    std::uint64_t width;
    std::uint64_t height;
};

struct Cursor {
    std::uint64_t pos;
    std::uint64_t x;
    std::uint64_t y;
    bool ended;
};

// Where decoded pixels go: columns [first, end) of the row, or nowhere.
struct Target {
    std::uint8_t* out;
    std::uint64_t first;
    std::uint64_t end;
};

// Stores pixels x .. x + count - 1 that fall in the target, pixel i being
// value(i).
template <typename Value>
void Put(const Target& t, std::uint64_t x, std::uint64_t count, Value value) {
    const std::uint64_t from = x < t.first ? t.first : x;
    const std::uint64_t to = x + count < t.end ? x + count : t.end;
    for (std::uint64_t at = from; at < to; ++at)
        t.out[at - t.first] = value(at - x);
}

std::uint8_t Nibble(std::uint8_t b, std::uint64_t i) {
    return static_cast<std::uint8_t>((i & 1u) ? (b & 0xFu) : (b >> 4));
}

// Bytes of codes from the cursor on; the padding of a last absolute run may
// be missing, which leaves the cursor one past the end.
std::uint64_t Left(const Codes& k, const Cursor& c) {
    return c.pos < k.bytes ? k.bytes - c.pos : 0;
}

// Works through the codes of row c.y from c.pos until the row ends, putting
// its pixels in the target when there is one; the cursor then stands at the
// first code of the next row that has any. Pixels past the right edge are
// dropped, never wrapped; a delta that would leave the picture, the
// end-of-bitmap code and the end of the data end the decoding.
//
// Without a target only the cursor moves. Only an escape (a zero count) can
// end a row, and the column matters only for a delta's check, so the counts
// of encoded runs between escapes are summed, eight runs at a time where
// SSE2 is there: columns clamped at the right edge one run after another end
// where the clamped sum ends. Every code starts at an even offset.
void WalkRow(const Codes& k, Cursor& c, const Target* t) {
    std::uint64_t pending = 0;  // summed counts not yet added to c.x
    auto settle = [&] {
        c.x = pending < k.width - c.x ? c.x + pending : k.width;
        pending = 0;
    };
    for (;;) {
#if defined(__SSE2__)
        if (!t) {
            const __m128i lowBytes = _mm_set1_epi16(0x00FF);
            while (Left(k, c) >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.data + c.pos));
                const __m128i counts = _mm_and_si128(v, lowBytes);
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(counts, _mm_setzero_si128())) != 0)
                    break;
                const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
                pending += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
                           static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
                c.pos += 16;
            }
        }
#endif
        if (Left(k, c) < 2) {
            settle();
            c.ended = true;
            return;
        }
        const std::uint32_t count = k.data[c.pos];
        const std::uint32_t code = k.data[c.pos + 1];
        c.pos += 2;
        if (count > 0) {
            if (!t) {
                pending += count;
                continue;
            }
            // Writers commonly encode each row out to its padded length.
            const std::uint64_t n = count < k.width - c.x ? count : k.width - c.x;
            Put(*t, c.x, n, [&](std::uint64_t i) {
                return k.four ? Nibble(static_cast<std::uint8_t>(code), i)
                              : static_cast<std::uint8_t>(code);
            });
            c.x += n;
            continue;
        }
        settle();
        if (code == 0) {  // end of line
            c.x = 0;
            c.ended = ++c.y >= k.height;
            return;
        }
        if (code == 1) {  // end of bitmap
            c.ended = true;
            return;
        }
        if (code == 2) {  // delta
            if (Left(k, c) < 2) {
                c.ended = true;
                return;
            }
            const std::uint32_t dx = k.data[c.pos];
            const std::uint32_t dy = k.data[c.pos + 1];
            c.pos += 2;
            if (dx > k.width - c.x || dy >= k.height - c.y) {
                c.ended = true;
                return;
            }
            c.x += dx;
            c.y += dy;
            if (dy > 0)
                return;
            continue;
        }
        // An absolute run of `code` pixels, padded to a 16-bit boundary.
        const std::uint64_t dataBytes = k.four ? (code + 1u) / 2u : code;
        if (dataBytes > Left(k, c)) {
            c.ended = true;
            return;
        }
        const std::uint64_t n = code < k.width - c.x ? code : k.width - c.x;
        if (t) {
            const std::uint8_t* p = k.data + c.pos;
            Put(*t, c.x, n, [&](std::uint64_t i) { return k.four ? Nibble(p[i / 2u], i) : p[i]; });
        }
        c.pos += dataBytes + (dataBytes & 1u);
        c.x += n;
    }
}

}  // namespace

void RleRows::Reset(const std::uint8_t* data, std::uint64_t bytes, bool four, std::uint64_t width,
                    std::uint64_t height) {
    data_ = data;
    bytes_ = bytes;
    four_ = four;
    width_ = width;
    height_ = height;
    rows_ = 0;
    columns_ = 0;
    starts_.reset();
    held_.reset();
}

bool RleRows::Prepare(std::uint64_t first, std::uint64_t end, std::uint64_t firstColumn,
                      std::uint64_t endColumn) {
    rows_ = 0;
    columns_ = 0;
    starts_.reset();
    held_.reset();
    for (std::size_t i = 0; i < kHeld; ++i)
        heldUse_[i] = 0;
    if (end > height_)
        end = height_;
    if (endColumn > width_)
        endColumn = width_;
    if (first >= end || firstColumn >= endColumn || !data_)
        return true;  // nothing asked for: no rows

    std::uint64_t startBytes = 0, heldBytes = 0;
    if (!CheckedSize(end - first, sizeof(Start), 0, kMaxBytes, &startBytes) ||
        !CheckedSize(endColumn - firstColumn, kHeld, 0, kMaxBytes, &heldBytes)) {
        return false;
    }
    starts_.reset(new (std::nothrow) Start[static_cast<std::size_t>(end - first)]);
    held_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(heldBytes)]);
    if (!starts_ || !held_) {
        starts_.reset();
        held_.reset();
        return false;
    }
    for (std::uint64_t i = 0; i < end - first; ++i)
        starts_[i] = Start{kNoCodes, 0};

    const Codes codes{data_, bytes_, four_, width_, height_};
    Cursor c{0, 0, 0, false};
    while (!c.ended && c.y < end) {
        if (c.y >= first)
            starts_[c.y - first] = Start{c.pos, c.x};
        WalkRow(codes, c, nullptr);
    }
    firstRow_ = first;
    rows_ = end - first;
    firstColumn_ = firstColumn;
    columns_ = endColumn - firstColumn;
    return true;
}

const std::uint8_t* RleRows::Row(std::uint64_t y) const {
    if (y < firstRow_ || y - firstRow_ >= rows_)
        return nullptr;
    std::size_t slot = 0;
    for (std::size_t i = 0; i < kHeld; ++i) {
        if (heldUse_[i] != 0 && heldRow_[i] == y) {
            heldUse_[i] = ++clock_;
            return held_.get() + i * columns_;
        }
        if (heldUse_[i] < heldUse_[slot])
            slot = i;
    }
    std::uint8_t* out = held_.get() + slot * columns_;
    std::memset(out, 0, static_cast<std::size_t>(columns_));
    const Start& s = starts_[y - firstRow_];
    if (s.pos != kNoCodes) {
        Cursor c{s.pos, s.x, y, false};
        const Target target{out, firstColumn_, firstColumn_ + columns_};
        WalkRow(Codes{data_, bytes_, four_, width_, height_}, c, &target);
    }
    heldRow_[slot] = y;
    heldUse_[slot] = ++clock_;
    return out;
}

}  // namespace gdi
