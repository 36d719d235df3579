// StretchDIBits: a rectangle of a packed DIB scaled, and mirrored by negative
// destination extents, onto a context's target.
#include "platform/gdi/device.h"
#include "platform/gdi/dib_writer.h"
#include "platform/gdi/stretch_path.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace gdi;

namespace {

// One axis of the stretch: destination index i (0 .. extent - 1, counted
// from the destination origin in the direction of the extent's sign) shows
// source index first + floor(i * sourceExtent / |extent|).
struct Axis {
    std::int64_t origin;  // target coordinate of destination index 0
    bool mirrored;        // destination indexes run towards lower coordinates
    std::int64_t extent;  // |destination extent|
    std::int64_t first;   // source index of destination index 0
    std::int64_t sourceExtent;

    std::int64_t Index(std::int64_t target) const {
        return mirrored ? origin - target : target - origin;
    }
    std::int64_t Low() const { return mirrored ? origin - extent + 1 : origin; }  // lowest covered
    // The source indexes [first, end) that target coordinates [lo, hi) read:
    // the samples of both ends and, when shrinking, the box after the last.
    void Span(std::int64_t lo, std::int64_t hi, std::int64_t* spanFirst,
              std::int64_t* spanEnd) const {
        std::int64_t a = Index(lo), b = Index(hi - 1);
        if (a > b)
            std::swap(a, b);
        *spanFirst = SampleOf(a);
        *spanEnd = SampleEnd(b);
    }
    // First and one past the last source index that destination index i
    // stands for (one pixel unless shrinking).
    std::int64_t SampleOf(std::int64_t i) const { return first + (i * sourceExtent) / extent; }
    std::int64_t SampleEnd(std::int64_t i) const {
        std::int64_t end = first + ((i + 1) * sourceExtent) / extent;
        std::int64_t start = SampleOf(i);
        return end > start ? end : start + 1;
    }
};

void PutWord(std::uint8_t* dst, std::size_t i, std::uint32_t v) {
    std::memcpy(dst + i * 4u, &v, 4);
}

// Whole-number zoom of converted words: out[j] = words[(phase + j) / K] for
// j < count, where `words` holds every index that reaches.
template <std::uint32_t K>
void Replicate(const std::uint32_t* words, std::uint32_t phase, std::size_t count,
               std::uint8_t* out) {
    std::size_t j = 0, s = 0;
    if (phase != 0) {
        for (; j < count && phase < K; ++j, ++phase)
            PutWord(out, j, words[0]);
        s = 1;
    }
#if defined(__SSE2__)
    if constexpr (K == 2 || K == 4) {
        // Four words a step, each stored K times.
        for (; j + 4u * K <= count; j += 4u * K, s += 4u) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + s));
            auto* q = reinterpret_cast<__m128i*>(out + j * 4u);
            if constexpr (K == 2) {
                _mm_storeu_si128(q, _mm_unpacklo_epi32(v, v));
                _mm_storeu_si128(q + 1, _mm_unpackhi_epi32(v, v));
            } else {
                _mm_storeu_si128(q, _mm_shuffle_epi32(v, 0x00));
                _mm_storeu_si128(q + 1, _mm_shuffle_epi32(v, 0x55));
                _mm_storeu_si128(q + 2, _mm_shuffle_epi32(v, 0xAA));
                _mm_storeu_si128(q + 3, _mm_shuffle_epi32(v, 0xFF));
            }
        }
    }
#endif
    for (; j < count; ++s) {
        const std::uint32_t v = words[s];
        for (std::uint32_t t = 0; t < K && j < count; ++t, ++j)
            PutWord(out, j, v);
    }
}

void ReplicateAny(const std::uint32_t* words, std::uint32_t k, std::uint32_t phase,
                  std::size_t count, std::uint8_t* out) {
    std::size_t s = 0;
    for (std::size_t j = 0; j < count; ++j) {
        PutWord(out, j, words[s]);
        if (++phase == k) {
            phase = 0;
            ++s;
        }
    }
}

struct Region {
    std::int32_t left, top, right, bottom;  // target coordinates, right/bottom exclusive
};

class Stretch {
  public:
    Stretch(const DibSource& source, DeviceContext& dc, const Axis& x, const Axis& y,
            const Region& area)
        : source_(source),
          target_(*dc.target),
          writer_(source, dc.target->format),
          x_(x),
          y_(y),
          area_(area),
          pixelBytes_(static_cast<std::size_t>(StorageBytes(dc.target->format))) {}

    bool Prepare(SHORT mode) {
        const std::size_t n = static_cast<std::size_t>(area_.right - area_.left);
        const std::uint64_t bytes =
            std::uint64_t{n} * pixelBytes_ * static_cast<std::uint64_t>(area_.bottom - area_.top);
        try {
            cols_.resize(n);
            for (std::size_t t = 0; t < n; ++t) {
                std::int64_t s = x_.SampleOf(x_.Index(area_.left + static_cast<std::int64_t>(t)));
                cols_[t] = s < 0 || s >= source_.Width() ? -1 : static_cast<std::int32_t>(s);
            }
            andMode_ = mode == BLACKONWHITE;
            if ((x_.extent < x_.sourceExtent || y_.extent < y_.sourceExtent) &&
                (mode == BLACKONWHITE || mode == WHITEONBLACK)) {
                path_ = StretchPath::Combine;
                acc_.resize(n);
                has_.resize(n);
                // Room for the widest span of source columns a part reads:
                // nothing allocates once a put-off fill may have been dropped.
                std::int64_t c0 = 0, c1 = 0;
                CombinedColumns(area_.left, area_.right, &c0, &c1);
                rgb_.resize(static_cast<std::size_t>(c1 > c0 ? c1 - c0 : 0));
                return true;
            }
            const bool unit = !x_.mirrored && x_.extent == x_.sourceExtent;
            path_ = unit ? StretchPath::Copy : StretchPath::Gather;
            if (pixelBytes_ != 4)
                return true;
            streamed_ = bytes > StreamingThreshold();
            if (streamed_)
                row_.resize(n);
            if (unit)
                return true;
            PrepareWords(n);
            if (!words_.empty()) {
                path_ = zoom_ >= 2 ? StretchPath::Zoom : StretchPath::Words;
                return true;
            }
            if (!x_.mirrored && x_.sourceExtent == 2 * x_.extent && writer_.Halves())
                path_ = StretchPath::Halve;
            if (writer_.GathersWide()) {
                offsets_.resize(n);
                const std::uint32_t step = writer_.ColumnBytes();
                for (std::size_t t = 0; t < n; ++t)
                    offsets_[t] = cols_[t] < 0 ? 0u : static_cast<std::uint32_t>(cols_[t]) * step;
                if (path_ == StretchPath::Gather)
                    path_ = StretchPath::GatherWide;
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    StretchPath Path() const { return path_; }

    void Draw(const RECT& part) {
        if (path_ == StretchPath::Combine) {
            DrawCombined(part);
            return;
        }
        DrawSampled(part);
        if (streamed_)
            DibWriter::StreamFence();
    }

  private:
    using Stores = DibWriter::Stores;

    // Wide targets convert each needed source column once into words_ and
    // then copy words: for whole-number zoom, and for direct layouts whose
    // column span is no wider than the destination (mirrored, enlarging).
    // May throw std::bad_alloc.
    void PrepareWords(std::size_t n) {
        std::int32_t lo = -1, hi = -1;
        for (std::int32_t c : cols_) {
            if (c < 0)
                continue;
            if (lo < 0 || c < lo)
                lo = c;
            if (c > hi)
                hi = c;
        }
        if (lo < 0)
            return;
        const std::size_t span = static_cast<std::size_t>(hi - lo) + 1u;
        if (!x_.mirrored && x_.extent % x_.sourceExtent == 0 &&
            x_.extent / x_.sourceExtent <= 0xFFFF) {
            zoom_ = static_cast<std::uint32_t>(x_.extent / x_.sourceExtent);
        } else if (source_.Indexed() || span > n + 16u) {
            // Gathered straight from the source row: converting each source
            // pixel once costs more than it saves when pixels are dropped.
            return;
        }
        words_.resize(span);
    }

    // The target pixels of columns [a, b) of one source row into out, with
    // the given stores where the path has them (whole-number zoom and
    // enlarging write through the cache).
    void BuildRow(const DibSource::Row& row, std::int32_t a, std::int32_t b, std::uint8_t* out,
                  Stores stores, const std::uint8_t* next = nullptr) const {
        const std::size_t from = static_cast<std::size_t>(a - area_.left);
        const std::int32_t* cols = &cols_[from];
        const std::int32_t count = b - a;
        switch (path_) {
            case StretchPath::Copy:
                if (stores == Stores::Cached || !writer_.SpanWide(row.data, cols[0], count, out))
                    writer_.Span(row.data, cols[0], count, out);
                return;
            case StretchPath::Halve:
                if (writer_.HalveWide(row.data, row.available, cols[0], count, out, stores, next))
                    return;
                [[fallthrough]];
            case StretchPath::GatherWide:
                if (!offsets_.empty() &&
                    writer_.GatherWide(row.data, row.available, &offsets_[from], count, out, stores,
                                       next)) {
                    return;
                }
                [[fallthrough]];
            case StretchPath::Gather:
            case StretchPath::None:
            case StretchPath::Combine:
                writer_.Gather(row.data, row.available, cols, count, out);
                return;
            case StretchPath::Zoom:
            case StretchPath::Words:
                break;
        }
        // The columns of a row run one way, so the ends bound them.
        const std::int32_t lo = std::min(cols[0], cols[count - 1]);
        const std::int32_t hi = std::max(cols[0], cols[count - 1]);
        std::uint32_t* words = words_.data();
        writer_.Span(row.data, lo, hi - lo + 1, reinterpret_cast<std::uint8_t*>(words));
        const std::size_t n = static_cast<std::size_t>(count);
        if (zoom_ >= 2) {
            // Index a - origin of the first target column, within its group.
            const std::uint64_t i = static_cast<std::uint64_t>(x_.Index(a));
            const std::uint32_t phase = static_cast<std::uint32_t>(i % zoom_);
            switch (zoom_) {
                case 2:
                    Replicate<2>(words, phase, n, out);
                    return;
                case 4:
                    Replicate<4>(words, phase, n, out);
                    return;
                default:
                    ReplicateAny(words, zoom_, phase, n, out);
                    return;
            }
        }
        for (std::size_t t = 0; t < n; ++t)
            PutWord(out, t, words[static_cast<std::size_t>(cols[t] - lo)]);
    }

    // The end of the chunk that starts at column c: where a row of wide
    // storage reaches a 64-byte line after kChunkPixels, or b (other rows
    // end their chunks anywhere).
    std::int32_t ChunkEnd(std::int32_t c, std::int32_t b, std::int32_t ty) {
        std::int32_t e = c + kChunkPixels;
        const auto end =
            reinterpret_cast<std::uintptr_t>(TargetAt(c, ty)) + std::uintptr_t{kChunkPixels} * 4u;
        if (end % 4u == 0)
            e -= static_cast<std::int32_t>((end % 64u) / 4u);
        return e > b ? b : e;
    }

    // Target row ty, columns [a, b), a chunk at a time while the next row's
    // source bytes are asked for: straight into the target, or (viaRow)
    // built in the cached row and streamed out, so that rows drawn again
    // are copied from there.
    void DrawRow(const DibSource::Row& row, const DibSource::Row& next, std::int32_t a,
                 std::int32_t b, std::int32_t ty, bool viaRow) {
        auto* cached = reinterpret_cast<std::uint8_t*>(row_.data());
        const Stores stores = streamed_ ? Stores::Streamed : Stores::Cached;
        if (!viaRow && (path_ == StretchPath::Halve || path_ == StretchPath::GatherWide)) {
            // The gathers ask for the next row's bytes themselves, column by
            // column, in step with their own reads.
            BuildRow(row, a, b, TargetAt(a, ty), stores, next.data);
            return;
        }
        std::int32_t c = a;
        while (c < b) {
            const std::int32_t e = ChunkEnd(c, b, ty);
            Prefetch(next, c, e);
            if (viaRow) {
                const std::size_t at = static_cast<std::size_t>(c - a) * 4u;
                BuildRow(row, c, e, cached + at, Stores::Cached);
                DibWriter::StreamBytes(TargetAt(c, ty), cached + at,
                                       static_cast<std::size_t>(e - c) * 4u, false);
            } else {
                BuildRow(row, c, e, TargetAt(c, ty), stores);
            }
            c = e;
        }
    }

    std::uint8_t* TargetAt(std::int32_t tx, std::int32_t ty) const {
        return target_.Row(ty) + static_cast<std::size_t>(tx) * pixelBytes_;
    }

    // The target columns [a, b) of the part whose samples lie in the first
    // `available` source columns; the map is monotonic, so they are one run.
    void Valid(std::int32_t left, std::int32_t right, std::int32_t available, std::int32_t* a,
               std::int32_t* b) const {
        auto ok = [&](std::int32_t t) {
            std::int32_t c = cols_[static_cast<std::size_t>(t - area_.left)];
            return c >= 0 && c < available;
        };
        std::int32_t lo = left;
        while (lo < right && !ok(lo))
            ++lo;
        std::int32_t hi = right;
        while (hi > lo && !ok(hi - 1))
            --hi;
        *a = lo;
        *b = hi;
    }

    std::int64_t SourceRowOf(std::int32_t ty) const {
        std::int64_t j = y_.Index(ty);
        return y_.first + y_.sourceExtent - 1 - (j * y_.sourceExtent) / y_.extent;
    }

    // The source row drawn after target row ty, if another one is.
    std::int64_t NextSourceRow(std::int32_t ty, std::int32_t bottom, std::int64_t current) const {
        for (std::int32_t t = ty + 1; t < bottom; ++t) {
            std::int64_t r = SourceRowOf(t);
            if (r != current)
                return r;
        }
        return -1;
    }

    // Asks for the source bytes of target columns [a, b) of the next row
    // drawn while this one is converted: rows lie a stride apart, too far for
    // the hardware to guess. Asked a chunk at a time, the requests do not
    // outrun the machine's queue of misses.
    void Prefetch(const DibSource::Row& next, std::int32_t a, std::int32_t b) const {
        if (!next.data || a >= b)
            return;
        std::int32_t c0 = cols_[static_cast<std::size_t>(a - area_.left)];
        std::int32_t c1 = cols_[static_cast<std::size_t>(b - 1 - area_.left)];
        if (c0 > c1)
            std::swap(c0, c1);
        if (c1 >= next.available)
            c1 = next.available - 1;
        if (c0 < 0 || c0 > c1)
            return;
        const std::uint64_t bits = source_.RowBits();
        std::uint64_t first = static_cast<std::uint64_t>(c0) * bits / 8u;
        std::uint64_t last = static_cast<std::uint64_t>(c1) * bits / 8u;
        for (std::uint64_t at = first; at <= last; at += 64u)
            __builtin_prefetch(next.data + at);
    }

    void DrawSampled(const RECT& part) {
        std::int64_t previous = -1;
        std::int32_t prevY = 0, prevA = 0, prevB = 0;
        std::int32_t fullA = 0, fullB = 0;
        bool viaRow = false;
        Valid(part.left, part.right, source_.Width(), &fullA, &fullB);
        for (std::int32_t ty = part.top; ty < part.bottom; ++ty) {
            std::int64_t fromBottom = SourceRowOf(ty);
            if (fromBottom == previous) {
                // Zooming: the row is the one just drawn.
                if (prevB > prevA && viaRow) {
                    DibWriter::StreamWords(TargetAt(prevA, ty), row_.data(),
                                           static_cast<std::size_t>(prevB - prevA));
                } else if (prevB > prevA) {
                    std::memcpy(TargetAt(prevA, ty), TargetAt(prevA, prevY),
                                static_cast<std::size_t>(prevB - prevA) * pixelBytes_);
                }
                prevY = ty;
                continue;
            }
            DibSource::Row row = source_.RowAt(fromBottom);
            const std::int64_t following = NextSourceRow(ty, part.bottom, fromBottom);
            const DibSource::Row next =
                following >= 0 ? source_.RowAt(following) : DibSource::Row{};
            previous = fromBottom;
            prevY = ty;
            prevA = prevB = 0;
            if (!row.data)
                continue;
            std::int32_t a = fullA, b = fullB;
            if (row.available < source_.Width())
                Valid(part.left, part.right, row.available, &a, &b);
            if (a >= b) {
                Prefetch(next, fullA, fullB);
                continue;
            }
            // Streamed rows that are drawn again, or whose path writes
            // through the cache, go by the cached row.
            const bool repeats = ty + 1 < part.bottom && SourceRowOf(ty + 1) == fromBottom;
            viaRow = streamed_ && (repeats || !words_.empty());
            DrawRow(row, next, a, b, ty, viaRow);
            prevA = a;
            prevB = b;
        }
    }

    // The source columns [c0, c1) that target columns [left, right) combine,
    // cut to the picture.
    void CombinedColumns(std::int32_t left, std::int32_t right, std::int64_t* c0,
                         std::int64_t* c1) const {
        *c0 = -1;
        *c1 = -1;
        for (std::int32_t t = left; t < right; ++t) {
            std::int64_t i = x_.Index(t);
            std::int64_t lo = x_.SampleOf(i), hi = x_.SampleEnd(i);
            if (*c0 < 0 || lo < *c0)
                *c0 = lo;
            if (hi > *c1)
                *c1 = hi;
        }
        if (*c0 < 0)
            *c0 = 0;
        if (*c1 > source_.Width())
            *c1 = source_.Width();
    }

    // Shrinking with BLACKONWHITE or WHITEONBLACK: every source pixel of a
    // destination pixel's box is ANDed or ORed in.
    void DrawCombined(const RECT& part) {
        const std::size_t n = static_cast<std::size_t>(part.right - part.left);
        std::int64_t c0 = 0, c1 = 0;
        CombinedColumns(part.left, part.right, &c0, &c1);
        if (c0 >= c1 || static_cast<std::size_t>(c1 - c0) > rgb_.size())
            return;
        const std::uint32_t identity = andMode_ ? 0xFFFFFFu : 0u;
        for (std::int32_t ty = part.top; ty < part.bottom; ++ty) {
            std::int64_t j = y_.Index(ty);
            // Rows counted from the top of the source rectangle.
            std::int64_t r0 = y_.SampleOf(j) - y_.first, r1 = y_.SampleEnd(j) - y_.first;
            std::fill(acc_.begin(), acc_.begin() + static_cast<std::ptrdiff_t>(n), identity);
            std::fill(has_.begin(), has_.begin() + static_cast<std::ptrdiff_t>(n), 0);
            bool any = false;
            for (std::int64_t r = r0; r < r1; ++r) {
                DibSource::Row row = source_.RowAt(y_.first + y_.sourceExtent - 1 - r);
                if (!row.data)
                    continue;
                std::int64_t end = c1 < row.available ? c1 : row.available;
                if (end <= c0)
                    continue;
                source_.RowRgb(row.data, static_cast<std::int32_t>(c0),
                               static_cast<std::int32_t>(end - c0), rgb_.data());
                for (std::size_t t = 0; t < n; ++t) {
                    std::int64_t i = x_.Index(part.left + static_cast<std::int64_t>(t));
                    std::int64_t lo = x_.SampleOf(i), hi = x_.SampleEnd(i);
                    if (lo < c0)
                        lo = c0;
                    if (hi > end)
                        hi = end;
                    if (lo >= hi)
                        continue;
                    std::uint32_t v = acc_[t];
                    for (std::int64_t c = lo; c < hi; ++c) {
                        std::uint32_t p = rgb_[static_cast<std::size_t>(c - c0)];
                        v = andMode_ ? (v & p) : (v | p);
                    }
                    acc_[t] = v;
                    has_[t] = 1;
                    any = true;
                }
            }
            if (!any)
                continue;
            std::uint8_t* dst = TargetAt(part.left, ty);
            for (std::size_t t = 0; t < n; ++t) {
                if (has_[t])
                    writer_.Store(dst, t, writer_.Encode(acc_[t]));
            }
        }
    }

    const DibSource& source_;
    PixelBuffer& target_;
    DibWriter writer_;
    Axis x_, y_;
    Region area_;
    std::size_t pixelBytes_;
    StretchPath path_ = StretchPath::None;
    bool andMode_ = false;
    bool streamed_ = false;               // wide stores bypass the cache
    std::uint32_t zoom_ = 0;              // whole-number zoom along x, else 0
    std::vector<std::int32_t> cols_;      // source column per target column of the area, or -1
    std::vector<std::uint32_t> offsets_;  // byte offset of each column in a row, for GatherWide
    std::vector<std::uint32_t> acc_;
    std::vector<std::uint8_t> has_;
    std::vector<std::uint32_t> rgb_;
    std::vector<std::uint32_t> row_;            // one converted row, when streamed
    mutable std::vector<std::uint32_t> words_;  // converted source columns of one row
    static constexpr std::int32_t kChunkPixels = 128;
};

thread_local StretchPath lastPath = StretchPath::None;

}  // namespace

namespace gdi {

const char* StretchPathName(StretchPath path) {
    switch (path) {
        case StretchPath::None:
            return "none";
        case StretchPath::Combine:
            return "combine";
        case StretchPath::Copy:
            return "copy";
        case StretchPath::Zoom:
            return "zoom";
        case StretchPath::Words:
            return "words";
        case StretchPath::Halve:
            return "halve";
        case StretchPath::GatherWide:
            return "gather-wide";
        case StretchPath::Gather:
            return "gather";
    }
    return "?";
}

StretchPath LastStretchPath() {
    return lastPath;
}

}  // namespace gdi

SHORT StretchDIBits(HDC dc, SHORT xDest, SHORT yDest, SHORT wDest, SHORT hDest, SHORT xSrc,
                    SHORT ySrc, SHORT wSrc, SHORT hSrc, const void* bits, const BITMAPINFO* info,
                    UINT usage, DWORD rop) {
    lastPath = StretchPath::None;
    DeviceContext* c = LookupDC(dc);
    if (!c || !c->target || rop != SRCCOPY)
        return 0;
    if (wDest == 0 || hDest == 0 || wSrc <= 0 || hSrc <= 0)
        return 0;
    DibSource source;
    if (!source.Open(info, bits, usage))
        return 0;

    Axis x{std::int64_t{xDest} + c->origin.x, wDest < 0, wDest < 0 ? -std::int64_t{wDest} : wDest,
           xSrc, wSrc};
    Axis y{std::int64_t{yDest} + c->origin.y, hDest < 0, hDest < 0 ? -std::int64_t{hDest} : hDest,
           ySrc, hSrc};
    // The destination inside the target; RECT holds 16-bit values, and the
    // target never exceeds them.
    std::int64_t left = x.Low(), right = x.Low() + x.extent;
    std::int64_t top = y.Low(), bottom = y.Low() + y.extent;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right > c->target->width)
        right = c->target->width;
    if (bottom > c->target->height)
        bottom = c->target->height;
    if (left >= right || top >= bottom)
        return 0;
    Region area{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};

    // The source columns and rows (from the bottom) the area reads.
    std::int64_t c0 = 0, c1 = 0, s0 = 0, s1 = 0;
    x.Span(left, right, &c0, &c1);
    y.Span(top, bottom, &s0, &s1);
    const std::int64_t r0 = 2 * y.first + y.sourceExtent - s1;
    const std::int64_t r1 = 2 * y.first + y.sourceExtent - s0;
    if (!source.Prepare(r0, r1, c0, c1))
        return 0;
    // Rows then start at the source's first column.
    const std::int32_t shift = source.FirstColumn();
    x.first -= shift;

    Stretch stretch(source, *c, x, y, area);
    if (!stretch.Prepare(c->stretchMode))
        return 0;
    RECT r{static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
           static_cast<SHORT>(bottom)};
    if (!c->target->pending.parts.empty()) {
        // Every destination pixel is written when every source pixel the area
        // reads lies in the picture and is there (the rows in between lie in
        // the block when the first and last do): the put-off fill there is
        // dropped. The rest of it is done when the first row is drawn.
        const bool whole = c0 >= 0 && c1 <= source.Width() && r0 >= 0 && r1 <= source.Height() &&
                           source.RowAt(r0).available >= c1 - shift &&
                           source.RowAt(r1 - 1).available >= c1 - shift;
        if (whole)
            CoverPendingFill(*c, r);
    }
    lastPath = stretch.Path();
    ForEachClip(*c, r, [&](const RECT& part) { stretch.Draw(part); });
    return static_cast<SHORT>(bottom - top);
}
