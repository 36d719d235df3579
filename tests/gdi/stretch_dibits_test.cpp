// StretchDIBits: source rows from the bottom, mirroring, stretch modes when
// shrinking, clipping, missing rows, and every path against a plain
// per-pixel model on random inputs.
#include "platform/gdi/device.h"
#include "platform/gdi/stretch_path.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Pixels = std::vector<std::uint32_t>;  // 0x00RRGGBB, top row first

constexpr std::uint32_t kKeep = 0x5A5A5A;  // what the target holds before drawing

// A packed DIB in one exact block: a 40-byte header, a table of `colours`
// entries, rows bottom-up.
class Dib {
  public:
    Dib(std::int32_t width, std::int32_t height, std::uint32_t bits, std::uint32_t colours = 0,
        std::uint32_t cutRows = 0, std::uint32_t cutBytes = 0)
        : width_(width),
          height_(height),
          bits_(bits),
          rowBytes_(((static_cast<std::uint32_t>(width) * bits + 31u) & ~31u) / 8u) {
        bitsAt_ = 40 + 4 * colours;
        size_ =
            bitsAt_ +
            rowBytes_ * static_cast<std::uint32_t>(height - static_cast<std::int32_t>(cutRows)) -
            cutBytes;
        handle_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size_);
        data_ = static_cast<std::uint8_t*>(GlobalLock(handle_));
        Put(0, 40);
        Put(4, static_cast<std::uint32_t>(width));
        Put(8, static_cast<std::uint32_t>(height));
        Put(12, 1u | (bits << 16));
        Put(32, colours);
    }
    ~Dib() {
        GlobalUnlock(handle_);
        GlobalFree(handle_);
    }
    void Put(std::uint32_t at, std::uint32_t v) { std::memcpy(data_ + at, &v, 4); }
    void SetColour(std::uint32_t i, std::uint32_t rgb) { Put(40 + 4 * i, rgb); }
    // Pixel (x, y), y counted from the top of the picture.
    void Set(std::int32_t x, std::int32_t y, std::uint32_t value) {
        std::uint32_t offset = bitsAt_ + static_cast<std::uint32_t>(height_ - 1 - y) * rowBytes_;
        if (offset + static_cast<std::uint32_t>(x + 1) * (bits_ / 8u) > size_)
            return;
        std::uint8_t* p = data_ + offset;
        if (bits_ == 8) {
            p[x] = static_cast<std::uint8_t>(value);
        } else {
            p += x * 3;
            p[0] = static_cast<std::uint8_t>(value);
            p[1] = static_cast<std::uint8_t>(value >> 8);
            p[2] = static_cast<std::uint8_t>(value >> 16);
        }
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(data_); }
    const void* Bits() const { return data_ + bitsAt_; }
    // Pixels of row y (from the top) that lie whole inside the block.
    std::int32_t Available(std::int32_t y) const {
        std::uint32_t offset = bitsAt_ + static_cast<std::uint32_t>(height_ - 1 - y) * rowBytes_;
        if (offset >= size_)
            return 0;
        std::uint32_t bytes = std::min(size_ - offset, rowBytes_);
        return std::min(width_, static_cast<std::int32_t>(bytes / (bits_ / 8u)));
    }

  private:
    std::int32_t width_, height_;
    std::uint32_t bits_;
    std::uint32_t rowBytes_;
    std::uint32_t bitsAt_;
    std::uint32_t size_;
    HGLOBAL handle_;
    std::uint8_t* data_;
};

// A memory context drawing on a 24-bit bitmap filled with kKeep.
class Target {
  public:
    Target(int width, int height, int bits = 24) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateBitmap(static_cast<SHORT>(width), static_cast<SHORT>(height), 1,
                               static_cast<UINT>(bits), nullptr);
        old_ = SelectObject(dc_, bitmap_);
        Fill();
    }
    ~Target() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    void Fill() {
        gdi::PixelBuffer* b = gdi::LookupBitmap(bitmap_);
        std::uint32_t v = gdi::EncodeColor(b->format, RGB(0x5A, 0x5A, 0x5A));
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x)
                Store(x, y, v);
        }
    }
    void Store(int x, int y, std::uint32_t v) {
        gdi::PixelBuffer* b = gdi::LookupBitmap(bitmap_);
        if (gdi::IsWide(b->format)) {
            std::memcpy(b->Row(y) + x * 4, &v, 4);
        } else {
            b->Row(y)[x] = static_cast<std::uint8_t>(v);
        }
    }
    std::uint32_t Stored(int x, int y) const {
        gdi::PixelBuffer* b = gdi::LookupBitmap(bitmap_);
        if (!gdi::IsWide(b->format))
            return b->Row(y)[x];
        std::uint32_t v;
        std::memcpy(&v, b->Row(y) + x * 4, 4);
        return v;
    }
    Pixels All() const {
        Pixels out;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x)
                out.push_back(Stored(x, y) & 0xFFFFFFu);
        }
        return out;
    }
    HDC dc() const { return dc_; }

  private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

SHORT Draw(const Target& t, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
           const Dib& dib) {
    return StretchDIBits(t.dc(), static_cast<SHORT>(x), static_cast<SHORT>(y),
                         static_cast<SHORT>(w), static_cast<SHORT>(h), static_cast<SHORT>(xs),
                         static_cast<SHORT>(ys), static_cast<SHORT>(ws), static_cast<SHORT>(hs),
                         dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
}

// A 3 x 2 picture: top row 1 2 3, bottom row 4 5 6.
void FillSmall(Dib* dib) {
    for (int i = 0; i < 6; ++i)
        dib->Set(i % 3, i / 3, 0x010101u * static_cast<std::uint32_t>(i + 1));
}

TEST(StretchDIBitsTest, MirrorsEachAxis) {
    constexpr std::uint32_t a = 0x010101, b = 0x020202, c = 0x030303, d = 0x040404, e = 0x050505,
                            f = 0x060606;
    struct Case {
        const char* name;
        int x, y, w, h;
        Pixels expected;
    };
    const Case cases[] = {
        {"plain", 0, 0, 3, 2, {a, b, c, d, e, f}},
        {"horizontal", 2, 0, -3, 2, {c, b, a, f, e, d}},
        {"vertical", 0, 1, 3, -2, {d, e, f, a, b, c}},
        {"both", 2, 1, -3, -2, {f, e, d, c, b, a}},
    };
    for (const Case& k : cases) {
        Dib dib(3, 2, 24);
        FillSmall(&dib);
        Target t(3, 2);
        EXPECT_EQ(Draw(t, k.x, k.y, k.w, k.h, 0, 0, 3, 2, dib), 2) << k.name;
        EXPECT_EQ(t.All(), k.expected) << k.name;
    }
}

TEST(StretchDIBitsTest, SourceRowsCountFromTheBottom) {
    // Four rows 1..4 from the top; rows 1 and 2 from the bottom are the
    // picture's rows 3 and 2 from the top, drawn in that order top first.
    Dib dib(1, 4, 24);
    for (int y = 0; y < 4; ++y)
        dib.Set(0, y, 0x010101u * static_cast<std::uint32_t>(y + 1));
    Target t(1, 2);
    Draw(t, 0, 0, 1, 2, 0, 1, 1, 2, dib);
    EXPECT_EQ(t.All(), (Pixels{0x020202, 0x030303}));
}

TEST(StretchDIBitsTest, StretchModesWhenShrinking) {
    // Columns 0xF0F0F0, 0x0F0F0F, 0x3C3C3C, 0xC3C3C3 shrunk to two: each
    // destination pixel stands for a pair.
    Dib dib(4, 1, 24);
    const std::uint32_t cols[] = {0xF0F0F0, 0x0F0F0F, 0x3C3C3C, 0xC3C3C3};
    for (int x = 0; x < 4; ++x)
        dib.Set(x, 0, cols[x]);
    struct Case {
        SHORT mode;
        Pixels expected;
    };
    const Case cases[] = {
        {BLACKONWHITE, {0x000000, 0x000000}},
        {WHITEONBLACK, {0xFFFFFF, 0xFFFFFF}},
        {COLORONCOLOR, {0xF0F0F0, 0x3C3C3C}},
    };
    for (const Case& c : cases) {
        Target t(2, 1);
        SetStretchBltMode(t.dc(), c.mode);
        Draw(t, 0, 0, 2, 1, 0, 0, 4, 1, dib);
        EXPECT_EQ(t.All(), c.expected) << c.mode;
    }
    // Vertically too, and mirrored: the boxes follow the mirrored order.
    Dib tall(1, 4, 24);
    for (int y = 0; y < 4; ++y)
        tall.Set(0, y, cols[y]);
    Target t(1, 2);
    SetStretchBltMode(t.dc(), WHITEONBLACK);
    Draw(t, 0, 1, 1, -2, 0, 0, 1, 4, tall);
    EXPECT_EQ(t.All(), (Pixels{0xFFFFFF, 0xFFFFFF}));
    Dib mixed(4, 1, 24);
    const std::uint32_t m[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x0000FF};
    for (int x = 0; x < 4; ++x)
        mixed.Set(x, 0, m[x]);
    Target u(2, 1);
    SetStretchBltMode(u.dc(), WHITEONBLACK);
    Draw(u, 1, 0, -2, 1, 0, 0, 4, 1, mixed);
    EXPECT_EQ(u.All(), (Pixels{0x0000FF, 0xFFFF00}));
}

TEST(StretchDIBitsTest, PixelsOutsideTheSourceKeepTheTarget) {
    Dib dib(3, 2, 24);
    FillSmall(&dib);
    Target t(4, 3);
    // Source columns -1 .. 2 and rows from the bottom 1 .. 2 (row 2 is not
    // in the picture): only the picture's top row is drawn, shifted right.
    Draw(t, 0, 0, 4, 2, -1, 1, 4, 2, dib);
    EXPECT_EQ(t.All(), (Pixels{kKeep, kKeep, kKeep, kKeep, kKeep, 0x010101, 0x020202, 0x030303,
                               kKeep, kKeep, kKeep, kKeep}));
    // Zero or negative source extents and a zero destination draw nothing.
    Target u(2, 2);
    EXPECT_EQ(Draw(u, 0, 0, 2, 2, 0, 0, 0, 2, dib), 0);
    EXPECT_EQ(Draw(u, 0, 0, 2, 2, 0, 0, 2, -2, dib), 0);
    EXPECT_EQ(Draw(u, 0, 0, 0, 2, 0, 0, 2, 2, dib), 0);
    EXPECT_EQ(u.All(), Pixels(4, kKeep));
}

TEST(StretchDIBitsTest, RowsMissingFromTheBlockAreNotDrawn) {
    // The block holds the two bottom rows of four.
    Dib dib(2, 4, 24, 0, 2);
    for (int y = 0; y < 4; ++y) {
        dib.Set(0, y, 0x111111u * static_cast<std::uint32_t>(y + 1));
        dib.Set(1, y, 0x111111u * static_cast<std::uint32_t>(y + 1));
    }
    Target t(2, 4);
    Draw(t, 0, 0, 2, 4, 0, 0, 2, 4, dib);
    EXPECT_EQ(t.All(),
              (Pixels{kKeep, kKeep, kKeep, kKeep, 0x333333, 0x333333, 0x444444, 0x444444}));
}

TEST(StretchDIBitsTest, OriginAndClipOfTheContext) {
    Dib dib(2, 2, 24);
    for (int i = 0; i < 4; ++i)
        dib.Set(i % 2, i / 2, 0x101010u * static_cast<std::uint32_t>(i + 1));
    Target t(4, 3);
    gdi::DeviceContext* c = gdi::LookupDC(t.dc());
    ASSERT_NE(c, nullptr);
    c->origin = POINT{1, 1};
    c->clip = {RECT{0, 0, 2, 3}, RECT{3, 2, 4, 3}};
    // Context (0, 0, 4, 2) doubled onto target (1, 1, 5, 3): the clip keeps
    // column 1 and the pixel (3, 2).
    Draw(t, 0, 0, 4, 2, 0, 0, 2, 2, dib);
    EXPECT_EQ(t.All(), (Pixels{kKeep, kKeep, kKeep, kKeep, kKeep, 0x101010, kKeep, kKeep, kKeep,
                               0x303030, kKeep, 0x404040}));
}

TEST(StretchDIBitsTest, PaletteTargetsTakeTheNearestIndex) {
    Dib dib(2, 1, 8, 2);
    dib.SetColour(0, 0xFF0000);
    dib.SetColour(1, 0x123456);
    dib.Set(1, 0, 1);
    Target t(2, 1, 8);
    Draw(t, 0, 0, 2, 1, 0, 0, 2, 1, dib);
    EXPECT_EQ(t.Stored(0, 0), gdi::EncodeColor(gdi::PixelFormat::Pal8, RGB(0xFF, 0, 0)));
    EXPECT_EQ(t.Stored(1, 0), gdi::EncodeColor(gdi::PixelFormat::Pal8, RGB(0x12, 0x34, 0x56)));
    Dib rgb(1, 1, 24);
    rgb.Set(0, 0, 0x123456);
    Target u(1, 1, 4);
    Draw(u, 0, 0, 1, 1, 0, 0, 1, 1, rgb);
    EXPECT_EQ(u.Stored(0, 0), gdi::EncodeColor(gdi::PixelFormat::Pal4, RGB(0x12, 0x34, 0x56)));
}

// The model: destination index i shows source xs + floor(i * ws / |w|),
// rows from the top of the source rectangle likewise; when shrinking with
// BLACKONWHITE or WHITEONBLACK, the pixels from there up to the next
// index's sample are ANDed or ORed. Pixels outside the picture keep the
// target.
Pixels Model(const Pixels& picture, int pw, int ph, int tw, int th, int x, int y, int w, int h,
             int xs, int ys, int ws, int hs, SHORT mode, const Dib* present = nullptr) {
    Pixels out(static_cast<std::size_t>(tw) * th, kKeep);
    int aw = w < 0 ? -w : w, ah = h < 0 ? -h : h;
    bool combine = (aw < ws || ah < hs) && (mode == BLACKONWHITE || mode == WHITEONBLACK);
    auto box = [&](std::int64_t i, std::int64_t n, std::int64_t extent, std::int64_t* lo,
                   std::int64_t* hi) {
        *lo = (i * n) / extent;
        *hi = combine ? ((i + 1) * n) / extent : *lo + 1;
        if (*hi <= *lo)
            *hi = *lo + 1;
    };
    for (int j = 0; j < ah; ++j) {
        int ty = h < 0 ? y - j : y + j;
        std::int64_t r0, r1;
        box(j, hs, ah, &r0, &r1);
        for (int i = 0; i < aw; ++i) {
            int tx = w < 0 ? x - i : x + i;
            if (tx < 0 || tx >= tw || ty < 0 || ty >= th)
                continue;
            std::int64_t c0, c1;
            box(i, ws, aw, &c0, &c1);
            bool any = false;
            std::uint32_t v = mode == BLACKONWHITE ? 0xFFFFFFu : 0u;
            for (std::int64_t r = r0; r < r1; ++r) {
                std::int64_t sy = ph - 1 - (ys + hs - 1 - r);
                for (std::int64_t c = c0; c < c1; ++c) {
                    std::int64_t sx = xs + c;
                    if (sx < 0 || sx >= pw || sy < 0 || sy >= ph)
                        continue;
                    if (present && sx >= present->Available(static_cast<std::int32_t>(sy)))
                        continue;
                    std::uint32_t p = picture[static_cast<std::size_t>(sy) * pw + sx];
                    v = !combine ? p : mode == BLACKONWHITE ? (v & p) : (v | p);
                    any = true;
                }
            }
            if (any)
                out[static_cast<std::size_t>(ty) * tw + tx] = v;
        }
    }
    return out;
}

// Random colours (and, at 8 bits, a random table) for every pixel of `dib`;
// the picture it then shows, 0x00RRGGBB, row by row from the top.
Pixels FillRandom(Dib& dib, int pw, int ph, std::uint32_t bits, std::mt19937& rng) {
    Pixels picture(static_cast<std::size_t>(pw) * ph);
    std::uint32_t table[256];
    for (std::uint32_t i = 0; i < 256; ++i) {
        table[i] = static_cast<std::uint32_t>(rng()) & 0xFFFFFFu;
        if (bits == 8)
            dib.SetColour(i, table[i]);
    }
    for (int yy = 0; yy < ph; ++yy) {
        for (int xx = 0; xx < pw; ++xx) {
            std::uint32_t v = static_cast<std::uint32_t>(rng());
            std::uint32_t value = bits == 8 ? (v & 0xFFu) : (v & 0xFFFFFFu);
            dib.Set(xx, yy, value);
            picture[static_cast<std::size_t>(yy) * pw + xx] = bits == 8 ? table[value] : value;
        }
    }
    return picture;
}

// Wide targets are written through the cache or with stores that bypass
// it, by the size drawn; this sets which for the cases in its scope.
class StoresFor {
  public:
    explicit StoresFor(bool streamed) { gdi::SetStreamingThreshold(streamed ? 1u : SIZE_MAX); }
    ~StoresFor() { gdi::SetStreamingThreshold(0); }
};

// The rounds of a random test reach the paths it is there for: every one
// that draws 8- and 24-bit pictures into wide storage (the 2:1 path needs
// rows longer than the small pictures have).
void ExpectPaths(const std::set<gdi::StretchPath>& seen, bool longRows) {
    using gdi::StretchPath;
    for (StretchPath p : {StretchPath::Combine, StretchPath::Copy, StretchPath::Zoom,
                          StretchPath::Words, StretchPath::Halve, StretchPath::GatherWide}) {
        if (p == StretchPath::Halve && !longRows)
            continue;
        EXPECT_EQ(seen.count(p), 1u) << "no round took the path " << gdi::StretchPathName(p);
    }
}

TEST(StretchDIBitsTest, EveryPathMatchesTheModelOnRandomInputs) {
    std::set<gdi::StretchPath> paths;
    std::mt19937 rng(20240601);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 400; ++round) {
        const StoresFor stores(round % 4 >= 2);
        const std::uint32_t bits = round % 2 ? 8u : 24u;
        const int pw = pick(1, 40), ph = pick(1, 30);
        Dib dib(pw, ph, bits, bits == 8 ? 256 : 0);
        const Pixels picture = FillRandom(dib, pw, ph, bits, rng);
        const int tw = pick(1, 50), th = pick(1, 40);
        // Whole-picture 1:1 and zooms, and arbitrary rectangles, mirrored
        // or not, partly outside both the picture and the target.
        int xs = 0, ys = 0, ws = pw, hs = ph, w, h;
        switch (round % 5) {
            case 0:
                w = pw;
                h = ph;
                break;
            case 1:
                w = 2 * pw;
                h = 2 * ph;
                break;
            case 2:
                w = 4 * pw;
                h = 4 * ph;
                break;
            default:
                xs = pick(-5, pw);
                ys = pick(-5, ph);
                ws = pick(1, pw + 5);
                hs = pick(1, ph + 5);
                // Every other such round shrinks at least one axis.
                w = round % 5 == 4 ? pick(1, ws) : pick(1, 60);
                h = round % 5 == 4 ? pick(1, hs) : pick(1, 50);
                break;
        }
        if (pick(0, 3) == 0)
            w = -w;
        if (pick(0, 3) == 0)
            h = -h;
        int x = pick(-10, tw + 5), y = pick(-10, th + 5);
        const SHORT modes[] = {COLORONCOLOR, BLACKONWHITE, WHITEONBLACK};
        const SHORT mode = modes[pick(0, 2)];
        Target t(tw, th);
        SetStretchBltMode(t.dc(), mode);
        Draw(t, x, y, w, h, xs, ys, ws, hs, dib);
        Pixels expected = Model(picture, pw, ph, tw, th, x, y, w, h, xs, ys, ws, hs, mode);
        const gdi::StretchPath path = gdi::LastStretchPath();
        paths.insert(path);
        ASSERT_EQ(t.All(), expected)
            << "round " << round << ", path " << gdi::StretchPathName(path) << ": " << bits
            << " bits, picture " << pw << "x" << ph << ", dst " << x << "," << y << " " << w << "x"
            << h << ", src " << xs << "," << ys << " " << ws << "x" << hs;
    }
    ExpectPaths(paths, false);
}

// Rows long enough to be streamed in chunks, through every whole-number
// zoom (with a first column inside a group), mirrored, fractional and
// shrinking scales, clipped by the context, partly outside the picture and
// the target, and from blocks that end inside a row; wide targets keep 0xFF
// on top of every word drawn.
TEST(StretchDIBitsTest, LongRowsMatchTheModelOnRandomInputs) {
    std::set<gdi::StretchPath> paths;
    std::mt19937 rng(31337);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 360; ++round) {
        const bool streamed = round >= 180;
        const StoresFor stores(streamed);
        const std::uint32_t bits = round % 2 ? 8u : 24u;
        const int kind = round / 2 % 9;
        // Shrinking needs wider pictures for long rows.
        const int pw = kind == 5 || kind == 6 ? pick(700, 1500) : pick(120, 700);
        const int ph = pick(1, 6);
        const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(pw) * bits + 31u) & ~31u) / 8u;
        const std::uint32_t cut =
            pick(0, 3) == 0 ? static_cast<std::uint32_t>(pick(1, static_cast<int>(rowBytes))) : 0u;
        Dib dib(pw, ph, bits, bits == 8 ? 256 : 0, 0, cut);
        const Pixels picture = FillRandom(dib, pw, ph, bits, rng);
        int xs = pick(-8, 20), ys = pick(-1, 1);
        // Mostly about the whole width, so that rows are long.
        int ws = pick(0, 3) ? std::max(1, pw - xs + pick(-8, 8)) : pick(1, pw + 8 - xs);
        int hs = pick(1, ph + 1);
        int w, h;
        switch (kind) {
            case 0:
                w = ws;
                h = hs;
                break;
            case 8:
                w = ws;  // 1:1 across, shrinking down: each row drawn once
                h = std::max(1, hs / 2);
                break;
            case 1:
            case 2:
            case 3:
                // 2x, 3x, 4x
                w = ws * (kind + 1);
                h = hs * (kind + 1);
                break;
            case 4:
                w = ws * 3 / 2 + 1;  // enlarging by a fraction
                h = hs * 2;
                break;
            case 5:
                // Half, often exactly 2:1.
                if (pick(0, 1) != 0)
                    ws = std::max(2, ws - ws % 2);
                w = (ws + 1) / 2;
                h = hs;
                break;
            case 6:
                w = ws * 1440 / 4000 + 1;  // the fit scale
                h = hs;
                break;
            default:
                w = pick(1, 900);
                h = pick(1, 12);
                break;
        }
        const bool flip = pick(0, 2) == 0;
        if (flip)
            w = -w;
        if (pick(0, 4) == 0)
            h = -h;
        const int tw = pick(260, 900), th = pick(1, 10);
        int x = flip ? pick(0, tw + 40) : pick(-40, 20), y = pick(-2, 2);
        const SHORT modes[] = {COLORONCOLOR, COLORONCOLOR, BLACKONWHITE, WHITEONBLACK};
        const SHORT mode = modes[pick(0, 3)];
        const int targetBits = pick(0, 1) ? 32 : 24;
        Target t(tw, th, targetBits);
        SetStretchBltMode(t.dc(), mode);
        RECT clip{0, 0, static_cast<SHORT>(tw), static_cast<SHORT>(th)};
        if (pick(0, 2) == 0) {
            clip.left = static_cast<SHORT>(pick(0, tw - 1));
            clip.right = static_cast<SHORT>(pick(clip.left + 1, tw));
            clip.top = static_cast<SHORT>(pick(0, th - 1));
            clip.bottom = static_cast<SHORT>(pick(clip.top + 1, th));
            gdi::LookupDC(t.dc())->clip = {clip};
        }
        Draw(t, x, y, w, h, xs, ys, ws, hs, dib);
        Pixels expected = Model(picture, pw, ph, tw, th, x, y, w, h, xs, ys, ws, hs, mode, &dib);
        for (int yy = 0; yy < th; ++yy) {
            for (int xx = 0; xx < tw; ++xx) {
                if (xx < clip.left || xx >= clip.right || yy < clip.top || yy >= clip.bottom)
                    expected[static_cast<std::size_t>(yy) * tw + xx] = kKeep;
            }
        }
        const gdi::StretchPath path = gdi::LastStretchPath();
        paths.insert(path);
        const std::string what =
            "round " + std::to_string(round) + ", path " + gdi::StretchPathName(path) + ": " +
            std::to_string(bits) + " bits, picture " + std::to_string(pw) + "x" +
            std::to_string(ph) + " cut " + std::to_string(cut) + ", dst " + std::to_string(x) +
            "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h) + ", src " +
            std::to_string(xs) + "," + std::to_string(ys) + " " + std::to_string(ws) + "x" +
            std::to_string(hs) + ", target " + std::to_string(tw) + "x" + std::to_string(th) + "/" +
            std::to_string(targetBits) + (streamed ? ", streamed" : "");
        ASSERT_EQ(t.All(), expected) << what;
        int topless = 0;
        for (int yy = 0; yy < th; ++yy) {
            for (int xx = 0; xx < tw; ++xx)
                topless += (t.Stored(xx, yy) >> 24) != 0xFFu;
        }
        ASSERT_EQ(topless, 0) << what;
    }
    ExpectPaths(paths, true);
}

// The last pixel of a row with no padding, last in its block, drawn at
// each scale: reads stay inside the block (the sanitizer build sees any
// byte past it).
TEST(StretchDIBitsTest, LastPixelOfTheBlockIsReadInBounds) {
    struct Case {
        const char* name;
        std::uint32_t bits;
        int ws, w;  // the source rectangle ends at the last column
    };
    const Case cases[] = {
        {"1:1", 24, 1000, 1000},     {"2x", 24, 300, 600},  {"half", 24, 999, 500},
        {"2:1", 24, 998, 499},       {"fit", 24, 700, 252}, {"mirrored", 24, 999, -500},
        {"half 8-bit", 8, 999, 500},
    };
    constexpr int pw = 1000;  // 3000 and 1000 bytes: rows without padding
    for (const Case& c : cases) {
        Dib dib(pw, 1, c.bits, c.bits == 8 ? 256 : 0);
        if (c.bits == 8) {
            dib.SetColour(7, 0x123456);
            dib.Set(pw - 1, 0, 7);
        } else {
            dib.Set(pw - 1, 0, 0x123456);
        }
        const int aw = c.w < 0 ? -c.w : c.w;
        // Source x such that the last destination pixel samples column pw - 1.
        const int xs = pw - 1 - static_cast<int>((std::int64_t{aw - 1} * c.ws) / aw);
        // Shifted by up to seven pixels: some shift puts that pixel inside
        // a group of four or eight written together.
        for (int shift = 0; shift < 16; ++shift) {
            const StoresFor stores(shift >= 8);
            Target t(aw + shift % 8, 1, 32);
            SetStretchBltMode(t.dc(), COLORONCOLOR);
            Draw(t, (c.w < 0 ? aw - 1 : 0) + shift % 8, 0, c.w, 1, xs, 0, c.ws, 1, dib);
            const int last = (c.w < 0 ? 0 : aw - 1) + shift % 8;
            EXPECT_EQ(t.Stored(last, 0), 0xFF123456u)
                << c.name << ", path " << gdi::StretchPathName(gdi::LastStretchPath()) << ", shift "
                << shift % 8 << (shift >= 8 ? ", streamed" : "");
        }
    }
}

}  // namespace
