// Run-length pictures are decoded only where a call reads them: drawn and
// converted like the same picture stored plain, on random codes and
// rectangles, and a paint of a picture whose header claims millions of
// pixels costs memory by what it draws.
#include "platform/gdi/device.h"
#include "platform/win16.h"
#include "tests/gdi/heap_probe.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;  // 0x00RRGGBB, top row first

void Put32(Bytes* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A packed DIB in one exact block: a 40-byte header, a table, then codes or
// rows.
class Block {
  public:
    Block(std::int32_t width, std::int32_t height, std::uint32_t bits, std::uint32_t compression,
          const std::vector<std::uint32_t>& table, const Bytes& data) {
        Bytes b;
        for (std::uint32_t v :
             {40u, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
              1u | (bits << 16), compression, static_cast<std::uint32_t>(data.size()), 0u, 0u,
              static_cast<std::uint32_t>(table.size()), 0u}) {
            Put32(&b, v);
        }
        for (std::uint32_t rgb : table)
            Put32(&b, rgb);
        bitsAt_ = b.size();
        b.insert(b.end(), data.begin(), data.end());
        handle_ = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(b.size()));
        data_ = static_cast<std::uint8_t*>(GlobalLock(handle_));
        std::memcpy(data_, b.data(), b.size());
    }
    ~Block() {
        GlobalUnlock(handle_);
        GlobalFree(handle_);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(data_); }
    const void* Bits() const { return data_ + bitsAt_; }

  private:
    HGLOBAL handle_;
    std::uint8_t* data_;
    std::size_t bitsAt_;
};

// A memory context on a bitmap of the display format, every pixel grey.
class Target {
  public:
    Target(int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ =
            CreateCompatibleBitmap(dc_, static_cast<SHORT>(width), static_cast<SHORT>(height));
        old_ = SelectObject(dc_, bitmap_);
        HBRUSH grey = CreateSolidBrush(RGB(0x5A, 0x5A, 0x5A));
        const RECT all{0, 0, static_cast<SHORT>(width), static_cast<SHORT>(height)};
        FillRect(dc_, &all, grey);
        DeleteObject(grey);
    }
    ~Target() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    Pixels All() const {
        Pixels out;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x)
                out.push_back(GetPixel(dc_, static_cast<SHORT>(x), static_cast<SHORT>(y)));
        }
        return out;
    }

  private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// A random picture of palette indexes (stored rows, bottom first) with
// stretches of index 0, and its codes: encoded and absolute runs, deltas
// over the zero stretches (across rows too), runs that reach past the right
// edge as writers pad rows, and the end of bitmap.
struct RlePicture {
    std::int32_t width, height;
    bool four;
    std::vector<std::uint8_t> indexes;  // stored order
    Bytes codes;
};

// With `shortRuns`, most codes are encoded runs of one to three pixels, so
// that many follow each other between escapes.
RlePicture MakeRle(std::int32_t width, std::int32_t height, bool four, std::mt19937& rng,
                   bool shortRuns = false) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int maxIndex = four ? 15 : 255;
    RlePicture p{width, height, four, {}, {}};
    p.indexes.assign(static_cast<std::size_t>(width) * height, 0);
    auto at = [&](int x, int y) -> std::uint8_t& {
        return p.indexes[static_cast<std::size_t>(y) * width + x];
    };
    Bytes& c = p.codes;
    int x = 0, y = 0;
    while (y < height) {
        const int left = width - x;
        int kind = pick(0, 9);
        if (shortRuns) {
            const int k = pick(0, 39);
            kind = k < 2 ? k : k < 38 ? 2 : 6;
        }
        if (left == 0 || kind == 0) {
            if (pick(0, 3) == 0 && y + 2 < height) {
                // Skip to a later row, keeping the column.
                const int dy = pick(1, height - 1 - y);
                c.insert(c.end(), {0, 2, 0, static_cast<std::uint8_t>(std::min(dy, 255))});
                y += std::min(dy, 255);
            } else {
                if (left > 0 && pick(0, 2) == 0) {
                    // Padding runs past the edge, dropped.
                    // A count holds at most 255: a longer row keeps its
                    // last pixels unset.
                    const int n = std::min(pick(left, left + 7), 255);
                    c.push_back(static_cast<std::uint8_t>(n));
                    c.push_back(static_cast<std::uint8_t>(pick(1, 255)));
                    for (int i = 0; i < std::min(n, left); ++i)
                        at(x + i, y) = static_cast<std::uint8_t>(
                            four ? (i % 2 ? c.back() & 0xF : c.back() >> 4) : c.back());
                }
                c.insert(c.end(), {0, 0});
                x = 0;
                ++y;
            }
        } else if (kind == 1) {
            const int dx = pick(0, std::min(left, 255));
            c.insert(c.end(), {0, 2, static_cast<std::uint8_t>(dx), 0});
            x += dx;
        } else if (kind <= 5 || left < 3) {
            const int n = pick(1, std::min(left, shortRuns ? 3 : 255));
            const std::uint8_t v = static_cast<std::uint8_t>(pick(0, 255));
            c.push_back(static_cast<std::uint8_t>(n));
            c.push_back(v);
            for (int i = 0; i < n; ++i)
                at(x + i, y) = four ? static_cast<std::uint8_t>(i % 2 ? v & 0xF : v >> 4) : v;
            x += n;
        } else {
            const int n = pick(3, std::min(left, 255));
            c.push_back(0);
            c.push_back(static_cast<std::uint8_t>(n));
            std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(pick(0, maxIndex));
                at(x + i, y) = v[static_cast<std::size_t>(i)];
            }
            const std::size_t bytes = four ? (v.size() + 1) / 2 : v.size();
            for (std::size_t i = 0; i < bytes; ++i) {
                c.push_back(four ? static_cast<std::uint8_t>(
                                       (v[2 * i] << 4) | (2 * i + 1 < v.size() ? v[2 * i + 1] : 0))
                                 : v[i]);
            }
            if (bytes % 2)
                c.push_back(0);
            x += n;
        }
    }
    c.insert(c.end(), {0, 1});
    return p;
}

// The same picture stored plain at 8 bits per pixel.
Bytes PlainRows(const RlePicture& p) {
    const std::size_t stride = (static_cast<std::size_t>(p.width) + 3u) & ~std::size_t{3};
    Bytes rows(stride * static_cast<std::size_t>(p.height), 0);
    for (std::int32_t y = 0; y < p.height; ++y) {
        std::memcpy(&rows[static_cast<std::size_t>(y) * stride],
                    &p.indexes[static_cast<std::size_t>(y) * p.width],
                    static_cast<std::size_t>(p.width));
    }
    return rows;
}

std::vector<std::uint32_t> RandomTable(std::size_t n, std::mt19937& rng) {
    std::vector<std::uint32_t> t(n);
    for (std::uint32_t& v : t)
        v = static_cast<std::uint32_t>(rng()) & 0xFFFFFFu;
    return t;
}

TEST(RleRowsTest, DrawnLikeThePlainPictureOnRandomInputs) {
    std::mt19937 rng(4711);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        const bool four = round % 2 == 1;
        const RlePicture p = MakeRle(pick(1, 300), pick(1, 40), four, rng, round % 4 >= 2);
        const std::vector<std::uint32_t> table = RandomTable(four ? 16 : 256, rng);
        const Block rle(p.width, p.height, four ? 4 : 8, four ? BI_RLE4 : BI_RLE8, table, p.codes);
        const Block plain(p.width, p.height, 8, BI_RGB, table, PlainRows(p));
        // Rectangles anywhere, also partly outside the picture, at any scale,
        // mirrored or not, in every stretch mode.
        const int xs = pick(-20, p.width), ys = pick(-5, p.height);
        const int ws = pick(1, p.width + 20), hs = pick(1, p.height + 5);
        int w = pick(1, 2 * ws + 4), h = pick(1, 2 * hs + 4);
        if (pick(0, 3) == 0)
            w = -w;
        if (pick(0, 3) == 0)
            h = -h;
        const int tw = pick(1, 200), th = pick(1, 60);
        const int x = pick(-30, tw), y = pick(-10, th);
        const SHORT modes[] = {COLORONCOLOR, BLACKONWHITE, WHITEONBLACK};
        const SHORT mode = modes[pick(0, 2)];
        Target fromRle(tw, th), fromPlain(tw, th);
        for (const Target* t : {&fromRle, &fromPlain}) {
            SetStretchBltMode(t->dc(), mode);
            const Block& b = t == &fromRle ? rle : plain;
            StretchDIBits(t->dc(), static_cast<SHORT>(x), static_cast<SHORT>(y),
                          static_cast<SHORT>(w), static_cast<SHORT>(h), static_cast<SHORT>(xs),
                          static_cast<SHORT>(ys), static_cast<SHORT>(ws), static_cast<SHORT>(hs),
                          b.Bits(), b.Info(), DIB_RGB_COLORS, SRCCOPY);
        }
        ASSERT_EQ(fromRle.All(), fromPlain.All())
            << "round " << round << (four ? " rle4 " : " rle8 ") << p.width << "x" << p.height
            << ", dst " << x << "," << y << " " << w << "x" << h << ", src " << xs << "," << ys
            << " " << ws << "x" << hs << ", mode " << mode;

        // SetDIBits of some rows into a bitmap narrower or wider than the
        // picture.
        const int bw = pick(1, p.width + 10), bh = pick(1, p.height + 3);
        const UINT first = static_cast<UINT>(pick(0, p.height));
        const UINT count = static_cast<UINT>(pick(0, p.height + 2));
        Target convertedRle(bw, bh), convertedPlain(bw, bh);
        EXPECT_EQ(SetDIBits(nullptr, convertedRle.bitmap(), first, count, rle.Bits(), rle.Info(),
                            DIB_RGB_COLORS),
                  SetDIBits(nullptr, convertedPlain.bitmap(), first, count, plain.Bits(),
                            plain.Info(), DIB_RGB_COLORS));
        ASSERT_EQ(convertedRle.All(), convertedPlain.All())
            << "round " << round << (four ? " rle4 " : " rle8 ") << p.width << "x" << p.height
            << ", rows " << first << " + " << count << " into " << bw << "x" << bh;
    }
}

// Pictures whose headers claim far more pixels than their few codes hold:
// each call that paints or converts a part of one takes memory by what it
// draws, not by the size claimed.
TEST(RleRowsTest, CallsOnAHugeClaimTakeMemoryByWhatTheyDraw) {
    struct Case {
        const char* name;
        std::int32_t width, height;
        bool four;
        Bytes codes;
    };
    std::vector<Case> cases;
    {
        // 23 bytes of codes: a run of 255 pixels on each of three rows.
        Bytes c;
        for (int row = 0; row < 3; ++row)
            c.insert(c.end(), {255, 0x11, 0, 0});
        c.insert(c.end(), {255, 0x11, 0, 0, 255, 0x11, 0, 0, 0, 1});
        cases.push_back({"rle4 16384021 x 13", 16384021, 13, true, c});
    }
    {
        // About a kilobyte: runs and deltas far apart.
        Bytes c;
        for (int i = 0; i < 120; ++i)
            c.insert(c.end(), {255, 1, 0, 2, 200, static_cast<std::uint8_t>(i % 2 ? 100 : 0)});
        for (int i = 0; i < 50; ++i)
            c.insert(c.end(), {255, 1, 0, 0});
        c.insert(c.end(), {0, 1});
        cases.push_back({"rle8 16384 x 16384", 16384, 16384, false, c});
    }
    constexpr std::size_t kBound = std::size_t{1} << 20;
    for (const Case& c : cases) {
        const Block block(c.width, c.height, c.four ? 4 : 8, c.four ? BI_RLE4 : BI_RLE8,
                          {0x000000, 0xFFFFFF}, c.codes);
        Target view(800, 600);
        const SHORT top = static_cast<SHORT>(c.height > 600 ? c.height - 600 : 0);
        const SHORT rows = static_cast<SHORT>(c.height > 600 ? 600 : c.height);
        struct Paint {
            const char* name;
            SHORT w, h, xs, ys, ws, hs;
        };
        const Paint paints[] = {
            {"the top left at 1:1", 800, rows, 0, top, 800, rows},
            {"scrolled right", 800, rows, 32000, top, 800, rows},
            {"at 50 %", 800, static_cast<SHORT>(rows / 2), 0, top, 1600, rows},
            {"at 400 %", 800, static_cast<SHORT>(rows * 4 > 600 ? 600 : rows * 4), 100, top, 200,
             static_cast<SHORT>(rows * 4 > 600 ? 150 : rows)},
        };
        for (const Paint& paint : paints) {
            const std::size_t before = heap_probe::StartPeak();
            StretchDIBits(view.dc(), 0, 0, paint.w, paint.h, paint.xs, paint.ys, paint.ws, paint.hs,
                          block.Bits(), block.Info(), DIB_RGB_COLORS, SRCCOPY);
            EXPECT_LT(heap_probe::peakBytes - before, kBound) << c.name << ", " << paint.name;
        }
        // Drawn last at 400 %: the bottom row of the picture starts with a
        // white run, target row 51 shows it for the first picture.
        if (c.four) {
            EXPECT_EQ(GetPixel(view.dc(), 0, 51), RGB(255, 255, 255)) << c.name;
        }
        const std::size_t before = heap_probe::StartPeak();
        SetDIBits(nullptr, view.bitmap(), 0, 600, block.Bits(), block.Info(), DIB_RGB_COLORS);
        EXPECT_LT(heap_probe::peakBytes - before, kBound) << c.name << ", SetDIBits";
        EXPECT_EQ(GetPixel(view.dc(), 0, 599), RGB(255, 255, 255)) << c.name;
    }
}

}  // namespace
