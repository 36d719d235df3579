// DIB pixels turned into the values of a device format, a span or a gather
// of columns at a time; the row kernels it runs are in row_kernels.cpp.
#include "platform/gdi/dib_writer.h"

#include "platform/gdi/row_kernels.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace gdi {

namespace {

// The index counts pixels, not bytes, and memcpy lets dst have any alignment.
void PutWord(std::uint8_t* dst, std::size_t i, std::uint32_t v) {
    std::memcpy(dst + i * 4u, &v, 4);
}

// B, G, R of a pixel whose next byte may be read too (little-endian).
std::uint32_t Load3(const std::uint8_t* p) {
    // The byte at p + 3 is read and masked off, so it must exist; the last pixel of a 24-bit row
    // may have nothing behind it.
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v & 0xFFFFFFu;
}

// Rgb16 keeps each channel v as (v & 0xF8) | (v >> 5).
std::uint32_t Reduce16(std::uint32_t rgb) {
    // Worked on 0xFF8040: the mask leaves F8, 80, 40, the shift adds 7, 4, 2, and the result is
    // 0xFFFF8442. The 0x070707 mask removes the bits that slide in from the channel above.
    std::uint32_t v = rgb & 0xF8F8F8u;
    return 0xFF000000u | v | ((v >> 5) & 0x070707u);
}

// COLORREF has red in its low byte, the reverse of the 0x00RRGGBB order used here.
COLORREF ToColorref(std::uint32_t rgb) {
    return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

}  // namespace

// The source is held by reference and must outlive the writer; its layout and palette are read
// here, so it has to be open already. An indexed source has all 256 table entries encoded once,
// and pixels become plain lookups. The colour cache is made just for direct colours going to a
// palette format, where each match is costly.
DibWriter::DibWriter(const DibSource& source, PixelFormat target)
    : source_(source),
      format_(target),
      mode_(target == PixelFormat::Rgb16 ? Mode::Wide16
            : IsWide(target)             ? Mode::Wide
                                         : Mode::Byte) {
    if (source.Indexed()) {
        for (std::size_t i = 0; i < 256; ++i)
            lut_[i] = Encode(source.Palette()[i]);
    } else if (mode_ == Mode::Byte) {
        // Zeroed keys mean empty slots, since a filled key has bit 24 set. If either allocation
        // fails, the keys end up null and EncodeCached works without a cache.
        cacheKeys_.reset(new (std::nothrow) std::uint32_t[kCacheSize]());
        cacheValues_.reset(new (std::nothrow) std::uint32_t[kCacheSize]);
        if (!cacheValues_)
            cacheKeys_.reset();
    }
}

// Wide words get 0xFF on top, and Wide16 also rounds the channels as Rgb16 keeps them; palette
// formats go through EncodeColor, the slow case the cache spares.
std::uint32_t DibWriter::Encode(std::uint32_t rgb) const {
    rgb &= 0xFFFFFFu;
    switch (mode_) {
        case Mode::Wide:
            return 0xFF000000u | rgb;
        case Mode::Wide16:
            return Reduce16(rgb);
        case Mode::Byte:
            break;
    }
    return EncodeColor(format_, ToColorref(rgb));
}

// Although const, this writes the mutable cache, so one writer must not be used by two threads at
// once. The slot is the top 12 bits of the 32-bit product, and a collision overwrites the older
// colour. The top byte of rgb must be zero, or it would disturb the key.
std::uint32_t DibWriter::EncodeCached(std::uint32_t rgb) const {
    if (!cacheKeys_)
        return Encode(rgb);
    std::size_t slot = static_cast<std::size_t>((rgb * 2654435761u) >> 20) & (kCacheSize - 1u);
    std::uint32_t key = rgb | 0x01000000u;
    if (cacheKeys_[slot] != key) {
        cacheKeys_[slot] = key;
        cacheValues_[slot] = Encode(rgb);
    }
    return cacheValues_[slot];
}

void DibWriter::StreamWords(std::uint8_t* dst, const std::uint32_t* src, std::size_t count) {
    StreamBytes(dst, reinterpret_cast<const std::uint8_t*>(src), count * 4u, false);
}

void DibWriter::StreamFence() {
    gdi::StreamFence();
}

void DibWriter::StreamBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t count,
                            bool fence) {
    StreamCopy(dst, src, count, fence);
}

// Expects a value already encoded; i counts pixels, so the byte offset is i for palette formats
// and 4 * i for wide ones.
void DibWriter::Store(std::uint8_t* dst, std::size_t i, std::uint32_t stored) const {
    if (mode_ == Mode::Byte) {
        dst[i] = static_cast<std::uint8_t>(stored);
    } else {
        PutWord(dst, i, stored);
    }
}

// Calls read(i) for 0 up to count, which must not be negative: the cast would turn it into a huge
// length. In Wide mode the top byte read returns may be anything, as 0xFF is ORed over it; for
// palette targets it must be zero because of the cache key.
template <typename Read>
void DibWriter::WriteDirect(Read read, std::int32_t count, std::uint8_t* dst) const {
    std::size_t n = static_cast<std::size_t>(count);
    switch (mode_) {
        case Mode::Wide: {
            std::size_t i = 0;
            for (; i + 2u <= n; i += 2u) {
                // Two pixels make one 8-byte store. The first sits in the low half, which
                // little-endian memory puts first; an odd last pixel is stored alone.
                std::uint64_t v =
                    (0xFF000000u | read(i)) | (std::uint64_t{0xFF000000u | read(i + 1u)} << 32);
                std::memcpy(dst + i * 4u, &v, 8);
            }
            if (i < n)
                PutWord(dst, i, 0xFF000000u | read(i));
            return;
        }
        case Mode::Wide16:
            for (std::size_t i = 0; i < n; ++i)
                PutWord(dst, i, Reduce16(read(i)));
            return;
        case Mode::Byte:
            for (std::size_t i = 0; i < n; ++i)
                dst[i] = static_cast<std::uint8_t>(EncodeCached(read(i)));
            return;
    }
}

// Here read(i) must yield an index below 256, the size of the table. The entries are already in
// target form, so nothing is converted in the loop.
template <typename Read>
void DibWriter::WriteIndexed(Read read, std::int32_t count, std::uint8_t* dst) const {
    std::size_t n = static_cast<std::size_t>(count);
    if (mode_ == Mode::Byte) {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = static_cast<std::uint8_t>(lut_[read(i)]);
        return;
    }
    // Two words per store: the stores, not the table reads, bound the loop.
    std::size_t i = 0;
    for (; i + 4u <= n; i += 4u) {
        std::uint64_t lo = lut_[read(i)] | (std::uint64_t{lut_[read(i + 1u)]} << 32);
        std::uint64_t hi = lut_[read(i + 2u)] | (std::uint64_t{lut_[read(i + 3u)]} << 32);
        std::memcpy(dst + i * 4u, &lo, 8);
        std::memcpy(dst + i * 4u + 8u, &hi, 8);
    }
    for (; i < n; ++i)
        PutWord(dst, i, lut_[read(i)]);
}

// The offset x0 applies to the source row alone: dst is where the first of the count pixels goes.
// The common layouts have loops of their own, and the others fetch each pixel through the source's
// Value.
void DibWriter::Span(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
                     std::uint8_t* dst) const {
    const std::size_t x = static_cast<std::size_t>(x0);
    const DibSource& s = source_;
    switch (s.GetLayout()) {
        case DibSource::Layout::Index8: {
            const std::uint8_t* p = row + x;
            WriteIndexed([p](std::size_t i) { return p[i]; }, count, dst);
            return;
        }
        case DibSource::Layout::Bgr24: {
            const std::uint8_t* p = row + x * 3u;
            if (mode_ == Mode::Wide) {
                if (count > 0)
                    ExpandBgr24(p, static_cast<std::size_t>(count), dst);
                return;
            }
            // One 4-byte load per pixel; its fourth byte belongs to the next
            // pixel, so the last one is read byte by byte.
            if (count > 1)
                WriteDirect([p](std::size_t i) { return Load3(p + i * 3u); }, count - 1, dst);
            if (count > 0) {
                // The target offset is in bytes, so the last of 10 pixels lands at 9 in palette
                // storage and at 36 in wide storage.
                std::size_t last = static_cast<std::size_t>(count - 1);
                WriteDirect([p, last](std::size_t) { return DibSource::Bgr(p + last * 3u); }, 1,
                            dst + last * (mode_ == Mode::Byte ? 1u : 4u));
            }
            return;
        }
        case DibSource::Layout::Bgrx32: {
            const std::uint8_t* p = row + x * 4u;
            WriteDirect([p](std::size_t i) { return DibSource::Bgr(p + i * 4u); }, count, dst);
            return;
        }
        default:
            break;
    }
    auto at = [x](std::size_t i) { return static_cast<std::int32_t>(x + i); };
    if (s.Indexed()) {
        // The mask keeps the index within the 256 table entries.
        WriteIndexed([&](std::size_t i) { return s.Value(row, at(i)) & 0xFFu; }, count, dst);
    } else {
        WriteDirect([&](std::size_t i) { return s.Value(row, at(i)); }, count, dst);
    }
}

bool DibWriter::SpanWide(const std::uint8_t* row, std::int32_t x0, std::int32_t count,
                         std::uint8_t* dst) const {
    // All refusals come before the first store, so the caller can fall back to Span. The pixel
    // words must sit on 4-byte addresses, or no run of them could reach an aligned group.
    if (mode_ != Mode::Wide || count <= 0 || reinterpret_cast<std::uintptr_t>(dst) % 4u != 0)
        return false;
    const DibSource::Layout layout = source_.GetLayout();
    const RowKernel expand = StreamedExpand();
    const IndexedKernel indexed = StreamedIndexed8();
    // A 24-bit source needs the expand kernel, an 8-bit one the indexed kernel; any other layout
    // is refused.
    if (layout == DibSource::Layout::Bgr24 ? !expand
                                           : layout != DibSource::Layout::Index8 || !indexed)
        return false;
    const std::size_t x = static_cast<std::size_t>(x0);
    // Pixels outside the whole groups go through Span. The first argument counts from x0, hence x
    // is added for the source but not for dst.
    auto rest = [&](std::size_t first, std::size_t n) {
        Span(row, static_cast<std::int32_t>(x + first), static_cast<std::int32_t>(n),
             dst + first * 4u);
    };
    if (layout == DibSource::Layout::Bgr24) {
        // The kernel's own tail stores are ordinary ones: whole groups only.
        InGroups<16>(
            static_cast<std::size_t>(count), dst,
            [&](std::size_t first, std::size_t n) {
                expand(row + (x + first) * 3u, n, dst + first * 4u);
            },
            rest);
        return true;
    }
    // Groups of four words are 16 bytes; the 24-bit path above uses 16 words, a full 64-byte line.
    InGroups<4>(
        static_cast<std::size_t>(count), dst,
        [&](std::size_t first, std::size_t n) {
            indexed(row + x + first, lut_, n, dst + first * 4u);
        },
        rest);
    return true;
}

bool DibWriter::Halves() const {
    // The machine is asked once, on the first call, and the answer is kept for all writers.
    static const bool machineHalves = HalveKernelFor(false) != nullptr;
    return mode_ == Mode::Wide && source_.GetLayout() == DibSource::Layout::Bgr24 && machineHalves;
}

bool DibWriter::HalveWide(const std::uint8_t* row, std::int32_t available, std::int32_t x0,
                          std::int32_t count, std::uint8_t* dst, Stores stores,
                          const std::uint8_t* next) const {
    const HalveKernel kernel = HalveKernelFor(stores == Stores::Streamed);
    if (!Halves() || !kernel || count <= 0 || reinterpret_cast<std::uintptr_t>(dst) % 4u != 0) {
        return false;
    }
    const std::size_t x = static_cast<std::size_t>(x0);
    // A group of eight reads 16 pixels from its first.
    const std::size_t room = static_cast<std::size_t>(available) - x;
    // Byte-exact path for pixels the kernel may not take. Wanted pixels lie two apart, so the step
    // is six bytes, and nothing past the third byte of a pixel is needed.
    auto rest = [&](std::size_t first, std::size_t n) {
        const std::uint8_t* p = row + (x + 2u * first) * 3u;
        WriteDirect([p](std::size_t i) { return DibSource::Bgr(p + i * 6u); },
                    static_cast<std::int32_t>(n), dst + first * 4u);
    };
    InGroups<8>(
        static_cast<std::size_t>(count), dst,
        [&](std::size_t first, std::size_t n) {
            // With room for 100 pixels and first = 4, 46 wanted pixels remain and 5 groups fit,
            // reading 80 pixels from the eighth on. The comparison guards the subtraction, which
            // would otherwise wrap once first passes half the room.
            const std::size_t fits = room / 2u > first ? (room / 2u - first) / 8u : 0u;
            const std::size_t groups = std::min(n / 8u, fits);
            const std::size_t at = (x + 2u * first) * 3u;
            // Without a next row the current one is passed in its place, so the kernel gets a real
            // address.
            kernel(row + at, (next ? next : row) + at, groups, dst + first * 4u);
            if (groups * 8u < n)
                rest(first + groups * 8u, n - groups * 8u);
        },
        rest);
    return true;
}

bool DibWriter::GathersWide() const {
    const DibSource::Layout layout = source_.GetLayout();
    return mode_ == Mode::Wide &&
           (layout == DibSource::Layout::Index8 || layout == DibSource::Layout::Bgr24 ||
            layout == DibSource::Layout::Bgrx32);
}

// Whole bytes per pixel: 1, 3 or 4 for the layouts GathersWide accepts. Depths below 8 bits would
// give 0, so ask that first.
std::uint32_t DibWriter::ColumnBytes() const {
    return source_.RowBits() / 8u;
}

bool DibWriter::GatherWide(const std::uint8_t* row, std::int32_t available,
                           const std::uint32_t* offsets, std::int32_t count, std::uint8_t* dst,
                           Stores stores, const std::uint8_t* next) const {
    if (!GathersWide() || count <= 0 || reinterpret_cast<std::uintptr_t>(dst) % 4u != 0)
        return false;
    const std::size_t n = static_cast<std::size_t>(count);
    const DibSource::Layout layout = source_.GetLayout();
    const bool indexed = layout == DibSource::Layout::Index8;
    // 4-byte loads of 24-bit pixels read a byte past them: the pixels [lo,
    // hi) are loaded so, those at the end the offsets rise towards that
    // would reach past the `available` pixels are read exactly.
    std::size_t lo = 0, hi = n;
    if (layout == DibSource::Layout::Bgr24) {
        // With 10 pixels available the row ends at byte 30. Offset 24 may be loaded as four bytes,
        // but 27 would need byte 30 and is read exactly. Enlarging can repeat the last pixel, so
        // the loops may take several offsets off that end.
        const std::size_t end = static_cast<std::size_t>(available) * 3u;
        if (offsets[n - 1] >= offsets[0]) {
            while (hi > lo && offsets[hi - 1] + 4u > end)
                --hi;
        } else {
            while (lo < hi && offsets[lo] + 4u > end)
                ++lo;
        }
        auto exact = [&](std::size_t i) {
            PutWord(dst, i, 0xFF000000u | DibSource::Bgr(row + offsets[i]));
        };
        for (std::size_t i = 0; i < lo; ++i)
            exact(i);
        for (std::size_t i = hi; i < n; ++i)
            exact(i);
    }
    const GatherKernel kernel = GatherKernelFor(stores == Stores::Streamed, indexed);
    const std::uint32_t* lut = lut_;
    // From here on, indices count from lo, in the offsets and the target alike; the pixels outside
    // lo to hi have already been stored.
    const std::uint32_t* at = offsets + lo;
    std::uint8_t* out = dst + lo * 4u;
    auto word = [row, at, lut, indexed](std::size_t i) {
        if (indexed)
            return lut[row[at[i]]];
        // The fourth byte loaded is overwritten by the 0xFF on top.
        std::uint32_t v;
        std::memcpy(&v, row + at[i], 4);
        return v | 0xFF000000u;
    };
    // The kernel takes whole groups of four and word() the pixels around them. Without a kernel,
    // WritePairs does the whole range with the same word(), and next goes unused.
    if (kernel) {
        auto rest = [&](std::size_t first, std::size_t count) {
            for (std::size_t i = first; i < first + count; ++i)
                PutWord(out, i, word(i));
        };
        InGroups<4>(
            hi - lo, out,
            [&](std::size_t first, std::size_t count) {
                kernel(row, next ? next : row, at + first, lut, count / 4u, out + first * 4u);
            },
            rest);
        return true;
    }
    if (stores == Stores::Streamed) {
        WritePairs<true>(word, hi - lo, out);
    } else {
        WritePairs<false>(word, hi - lo, out);
    }
    return true;
}

void DibWriter::Gather(const std::uint8_t* row, std::int32_t available, const std::int32_t* cols,
                       std::int32_t count, std::uint8_t* dst) const {
    const DibSource& s = source_;
    auto col = [cols](std::size_t i) { return static_cast<std::size_t>(cols[i]); };
    switch (s.GetLayout()) {
        case DibSource::Layout::Index8:
            WriteIndexed([&](std::size_t i) { return row[col(i)]; }, count, dst);
            return;
        case DibSource::Layout::Bgr24: {
            // A column below available - 1 has another pixel behind it, so its fourth byte is
            // there. At least one pixel must be available, or this wraps.
            const std::size_t wide =
                static_cast<std::size_t>(available) - 1u;  // 4-byte loads below
            // Checking both ends once replaces a test per pixel, which holds because the columns
            // run one way. When either end is the last pixel, the loop below decides for each
            // column instead.
            if (mode_ == Mode::Wide && count > 0 && col(0) < wide &&
                col(static_cast<std::size_t>(count - 1)) < wide) {
                // Columns run one way, so every one lies below the ends; the
                // fourth byte loaded is overwritten by the 0xFF on top.
                WriteDirect(
                    [&](std::size_t i) {
                        std::uint32_t v;
                        std::memcpy(&v, row + col(i) * 3u, 4);
                        return v;
                    },
                    count, dst);
                return;
            }
            WriteDirect(
                [&](std::size_t i) {
                    std::size_t c = col(i);
                    return c < wide ? Load3(row + c * 3u) : DibSource::Bgr(row + c * 3u);
                },
                count, dst);
            return;
        }
        case DibSource::Layout::Bgrx32:
            WriteDirect([&](std::size_t i) { return DibSource::Bgr(row + col(i) * 4u); }, count,
                        dst);
            return;
        default:
            break;
    }
    // The remaining layouts read each column through Value, with the index masked to the table's
    // range.
    if (s.Indexed()) {
        WriteIndexed([&](std::size_t i) { return s.Value(row, cols[i]) & 0xFFu; }, count, dst);
    } else {
        WriteDirect([&](std::size_t i) { return s.Value(row, cols[i]); }, count, dst);
    }
}

}  // namespace gdi
