// Colours of the device formats: the fixed system palettes, nearest-colour
// matching, and the values each format stores.
#include "platform/gdi/device.h"

#include <array>
#include <cstdint>
#include <new>
#include <vector>

namespace gdi {

namespace {

// Converts between COLORREF values and what each pixel format stores. EncodeColor uses a
// brightness threshold for Mono1, a nearest palette index for Pal4 and Pal8, and an opaque ARGB
// value for the wide formats; DecodeColor goes back through the same palettes. The nearest search
// runs over a NearestTable, built on first use and then shared, which falls back to scanning the
// whole palette when memory for it runs out. Byte order matters here: a COLORREF has red in its
// low byte, a stored wide value has it in bits 16-23.
constexpr std::uint32_t Argb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The order must agree with MonoBit, which returns 1 for white.
constexpr std::uint32_t kMonoPalette[2] = {Argb(0, 0, 0), Argb(255, 255, 255)};

// The 16 colours of the classic VGA order.
constexpr std::uint32_t kPal4[16] = {
    Argb(0, 0, 0),       Argb(128, 0, 0),   Argb(0, 128, 0),   Argb(128, 128, 0),
    Argb(0, 0, 128),     Argb(128, 0, 128), Argb(0, 128, 128), Argb(192, 192, 192),
    Argb(128, 128, 128), Argb(255, 0, 0),   Argb(0, 255, 0),   Argb(255, 255, 0),
    Argb(0, 0, 255),     Argb(255, 0, 255), Argb(0, 255, 255), Argb(255, 255, 255),
};

// The 20 static colours of a 256-colour display: ten at the start, ten at
// the end. Between them: a 6 x 6 x 6 colour cube (levels 0, 51, ... 255),
// then a ramp of 20 greys that the cube does not hold.
constexpr std::uint32_t kStaticLow[10] = {
    Argb(0, 0, 0),       Argb(128, 0, 0),     Argb(0, 128, 0),   Argb(128, 128, 0),
    Argb(0, 0, 128),     Argb(128, 0, 128),   Argb(0, 128, 128), Argb(192, 192, 192),
    Argb(192, 220, 192), Argb(166, 202, 240),
};
// MakePal8 places these at indices 246-255.
constexpr std::uint32_t kStaticHigh[10] = {
    Argb(255, 251, 240), Argb(160, 160, 164), Argb(128, 128, 128), Argb(255, 0, 0),
    Argb(0, 255, 0),     Argb(255, 255, 0),   Argb(0, 0, 255),     Argb(255, 0, 255),
    Argb(0, 255, 255),   Argb(255, 255, 255),
};

// The parts fill the table exactly: 10 low colours, 216 of the cube, 20 greys and 10 high colours
// make 256. The running index is 226 after the cube and 246 after the greys, where the high
// colours start, so changing one part means changing the others.
constexpr std::array<std::uint32_t, 256> MakePal8() {
    std::array<std::uint32_t, 256> p{};
    for (int i = 0; i < 10; ++i)
        p[i] = kStaticLow[i];
    int n = 10;
    for (std::uint32_t r = 0; r < 6; ++r) {
        for (std::uint32_t g = 0; g < 6; ++g) {
            // Blue runs fastest, so a cube colour sits at 10 + 36 * r + 6 * g + b, with each level
            // from 0 to 5.
            for (std::uint32_t b = 0; b < 6; ++b)
                p[n++] = Argb(r * 51, g * 51, b * 51);
        }
    }
    for (std::uint32_t i = 1; i <= 20; ++i) {
        // Divides the range into 21 steps, and adding 10 rounds to the nearest. The ramp runs from
        // 12 at i = 1 to 243 at i = 20, leaving out black and white, which the cube already has.
        std::uint32_t v = (i * 255u + 10u) / 21u;
        p[n++] = Argb(v, v, v);
    }
    for (int i = 0; i < 10; ++i)
        p[246 + i] = kStaticHigh[i];
    return p;
}

constexpr std::array<std::uint32_t, 256> kPal8 = MakePal8();

std::uint32_t Red(std::uint32_t argb) {
    return (argb >> 16) & 0xFFu;
}
std::uint32_t Green(std::uint32_t argb) {
    return (argb >> 8) & 0xFFu;
}
std::uint32_t Blue(std::uint32_t argb) {
    return argb & 0xFFu;
}

std::uint32_t DistanceSq(const std::uint32_t* palette, int i, std::uint32_t r, std::uint32_t g,
                         std::uint32_t b) {
    // Subtracts the smaller from the larger, since an unsigned difference would otherwise wrap.
    // The largest sum is 3 * 255 * 255 = 195075, far inside 32 bits.
    auto d = [](std::uint32_t x, std::uint32_t y) { return x > y ? x - y : y - x; };
    std::uint32_t dr = d(Red(palette[i]), r);
    std::uint32_t dg = d(Green(palette[i]), g);
    std::uint32_t db = d(Blue(palette[i]), b);
    return dr * dr + dg * dg + db * db;
}

std::uint32_t FullSearch(const std::uint32_t* palette, int count, std::uint32_t r, std::uint32_t g,
                         std::uint32_t b) {
    int best = 0;
    std::uint32_t bestDist = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i) {
        std::uint32_t dist = DistanceSq(palette, i, r, g, b);
        // The strict comparison keeps the lower index on a tie; NearestTable::Find must compare
        // the same way to give equal answers.
        if (dist < bestDist) {
            bestDist = dist;
            best = i;
        }
    }
    return static_cast<std::uint32_t>(best);
}

// Nearest-colour search through cells of 8 x 8 x 8 colours: each cell lists
// the palette entries that can be nearest to some colour inside it (those
// whose least distance to the cell is within the smallest greatest distance
// of any entry), in index order, so that the exact search over that short
// list gives the same answer as a search of the whole palette, ties to the
// lower index included.
class NearestTable {
  public:
    NearestTable(const std::uint32_t* palette, int count) : palette_(palette), count_(count) {
        // Build runs in the body because it fills start_ and candidates_, which are declared after
        // ok_; as an initializer of ok_ it would use them before they were constructed.
        ok_ = Build();
    }

    std::uint32_t Find(std::uint32_t r, std::uint32_t g, std::uint32_t b) const {
        if (!ok_)
            return FullSearch(palette_, count_, r, g, b);
        // Five bits per channel form the cell number. For (200, 100, 50) the cell coordinates are
        // 25, 12 and 6, giving 25 * 1024 + 12 * 32 + 6 = 25990. Build must number its cells the
        // same way.
        std::uint32_t cell = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        std::uint32_t begin = start_[cell];
        std::uint32_t end = start_[cell + 1];
        // Reading the first candidate needs a non-empty list. Build ensures that for a palette
        // with entries: the one that sets the bound has a least distance no greater than its own
        // greatest, so it is listed.
        std::uint32_t best = candidates_[begin];
        std::uint32_t bestDist = 0xFFFFFFFFu;
        for (std::uint32_t k = begin; k < end; ++k) {
            std::uint32_t i = candidates_[k];
            std::uint32_t dist = DistanceSq(palette_, static_cast<int>(i), r, g, b);
            if (dist < bestDist) {
                bestDist = dist;
                best = i;
            }
        }
        return best;
    }

  private:
    // 32 cells of 8 levels cover the 256 values of a channel. The shifts by 3, 5 and 10 in Find
    // and Build depend on this number.
    static constexpr int kCells = 32;

    bool Build() {
        try {
            // Per channel, per cell coordinate, per entry: least and greatest
            // squared distance along that channel.
            std::vector<std::uint32_t> lo(3u * kCells * static_cast<std::size_t>(count_));
            std::vector<std::uint32_t> hi(lo.size());
            for (int c = 0; c < 3; ++c) {
                for (int k = 0; k < kCells; ++k) {
                    std::uint32_t first = static_cast<std::uint32_t>(k) * 8u;
                    std::uint32_t last = first + 7u;
                    for (int j = 0; j < count_; ++j) {
                        std::uint32_t e = c == 0   ? Red(palette_[j])
                                          : c == 1 ? Green(palette_[j])
                                                   : Blue(palette_[j]);
                        // An entry inside the cell's range has least distance 0, and its greatest
                        // is to the farther edge. For the cell 16-23, an entry at 10 gives 6 and
                        // 13, an entry at 18 gives 0 and 5.
                        std::uint32_t near = e < first ? first - e : e > last ? e - last : 0;
                        std::uint32_t far = e < first ? last - e
                                            : e > last
                                                ? e - first
                                                : (e - first > last - e ? e - first : last - e);
                        std::size_t at =
                            (static_cast<std::size_t>(c) * kCells + static_cast<std::size_t>(k)) *
                                static_cast<std::size_t>(count_) +
                            static_cast<std::size_t>(j);
                        lo[at] = near * near;
                        hi[at] = far * far;
                    }
                }
            }
            start_.assign(kCells * kCells * kCells + 1, 0);
            candidates_.reserve(kCells * kCells * kCells * 4);
            // Start of one channel's and cell coordinate's run of entries; it must match the
            // layout of `at` above.
            auto row = [&](int c, int k) {
                return (static_cast<std::size_t>(c) * kCells + static_cast<std::size_t>(k)) *
                       static_cast<std::size_t>(count_);
            };
            for (int r = 0; r < kCells; ++r) {
                for (int g = 0; g < kCells; ++g) {
                    for (int b = 0; b < kCells; ++b) {
                        std::size_t rr = row(0, r), gg = row(1, g), bb = row(2, b);
                        std::uint32_t bound = 0xFFFFFFFFu;
                        // Each colour in the cell has some entry within `bound`, namely the one
                        // that set it. An entry whose least distance is greater can therefore not
                        // be nearest to a colour in this cell. The channels can be added up
                        // separately because the cell is a box.
                        for (int j = 0; j < count_; ++j) {
                            std::uint32_t far = hi[rr + j] + hi[gg + j] + hi[bb + j];
                            if (far < bound)
                                bound = far;
                        }
                        std::size_t cell = (static_cast<std::size_t>(r) << 10) |
                                           (static_cast<std::size_t>(g) << 5) |
                                           static_cast<std::size_t>(b);
                        // The list starts where the previous cell's ended, so the cells must be
                        // visited in rising number order, with blue innermost.
                        start_[cell] = static_cast<std::uint32_t>(candidates_.size());
                        for (int j = 0; j < count_; ++j) {
                            // An entry exactly at the bound may still tie, and may have the lower
                            // index, so equality is kept.
                            if (lo[rr + j] + lo[gg + j] + lo[bb + j] <= bound) {
                                // The index fits in a byte because the palettes used have 16 and
                                // 256 entries.
                                candidates_.push_back(static_cast<std::uint8_t>(j));
                            }
                        }
                    }
                }
            }
            // One extra entry closes the last cell, whose end Find reads at start_[cell + 1].
            start_[kCells * kCells * kCells] = static_cast<std::uint32_t>(candidates_.size());
            return true;
        } catch (const std::bad_alloc&) {
            // Drops what was built so far; the false result sends Find to the full search, which
            // is slower but gives the same answers.
            start_.clear();
            candidates_.clear();
            return false;
        }
    }

    // Borrowed, and read again by each search, so the palette must outlive the table; both tables
    // here use static arrays.
    const std::uint32_t* palette_;
    int count_;
    bool ok_ = false;
    std::vector<std::uint32_t> start_;
    std::vector<std::uint8_t> candidates_;
};

// The local static is built at the first call, so programs that do not match colours to this
// palette do not pay for it.
const NearestTable& Pal4Table() {
    static const NearestTable table(kPal4, 16);
    return table;
}

const NearestTable& Pal8Table() {
    static const NearestTable table(kPal8.data(), 256);
    return table;
}

// Luminance weights 30/59/11: white from an average brightness of 127.5 up.
std::uint32_t MonoBit(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // The sum is 100 times the brightness, which keeps the test in integers: grey 127 gives 12700
    // and black, grey 128 gives 12800 and white.
    return r * 30u + g * 59u + b * 11u >= 12750u ? 1u : 0u;
}

std::uint32_t Reduce5(std::uint32_t v) {
    // Keeps the top five bits and repeats the top three below them: 200 becomes 192 + 8 + 6 = 206.
    // Applying it again changes nothing, so colours already widened from five bits pass through
    // EncodeColor unchanged.
    return (v & 0xF8u) | (v >> 5);
}

}  // namespace

std::uint32_t EncodeColor(PixelFormat format, COLORREF colour) {
    std::uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    switch (format) {
        case PixelFormat::Mono1:
            return MonoBit(r, g, b);
        case PixelFormat::Pal4:
            return Pal4Table().Find(r, g, b);
        case PixelFormat::Pal8:
            return Pal8Table().Find(r, g, b);
        case PixelFormat::Rgb16:
            return Argb(Reduce5(r), Reduce5(g), Reduce5(b));
        case PixelFormat::Rgb24:
        case PixelFormat::Rgb32:
            return Argb(r, g, b);
    }
    return 0;
}

COLORREF DecodeColor(PixelFormat format, std::uint32_t stored) {
    std::uint32_t argb;
    switch (format) {
        case PixelFormat::Mono1:
            // The mask keeps the index inside the palette whatever the other stored bits hold; the
            // next two cases do the same.
            argb = kMonoPalette[stored & 1u];
            break;
        case PixelFormat::Pal4:
            argb = kPal4[stored & 0xFu];
            break;
        case PixelFormat::Pal8:
            argb = kPal8[stored & 0xFFu];
            break;
        default:
            // Wide values already hold the colour, and the top byte falls away when the channels
            // are taken out below.
            argb = stored;
            break;
    }
    return RGB(static_cast<BYTE>(Red(argb)), static_cast<BYTE>(Green(argb)),
               static_cast<BYTE>(Blue(argb)));
}

// The pointer refers to a static table, so the caller must not free it and may keep it. Its length
// follows from the format: 2, 16 or 256 entries.
const std::uint32_t* PaletteArgb(PixelFormat format) {
    switch (format) {
        case PixelFormat::Mono1:
            return kMonoPalette;
        case PixelFormat::Pal4:
            return kPal4;
        case PixelFormat::Pal8:
            return kPal8.data();
        default:
            return nullptr;  // wide formats have no palette
    }
}

}  // namespace gdi
