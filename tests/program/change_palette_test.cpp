// The palette editor through the real program: the grid's cells for each
// colour count, selecting and editing through the colour chooser, the
// solid colours, what Ok and Cancel leave, the custom colours kept for the
// run, and images whose table is missing or cut short.
#include "ops_harness.h"

#include "platform/qt/testing/widget_probe.h"

#include <optional>

namespace {

using harness::Bytes;
using harness::TableColor;

constexpr SHORT kGridId = 120;
constexpr SHORT kSolidColors = 121;
constexpr DWORD kWhite = 0xFFFFFF;

// Entry i of the test tables: no two alike, none black or white.
DWORD EntryColor(std::size_t i) {
    return static_cast<DWORD>(i & 0xFF) << 16 | static_cast<DWORD>((i * 7 + 40) & 0xFF) << 8 |
           (0x80 + (i >> 8));
}

// An 8 x 4 picture with `count` table entries; 1 bit for 2, 4 bits for 16,
// else 8 bits with biClrUsed. Pixel (x, y) takes entry (x + 8 y) mod count.
Bytes Indexed(std::size_t count) {
    std::vector<DWORD> colors(count);
    for (std::size_t i = 0; i < count; ++i)
        colors[i] = EntryColor(i);
    const WORD bits = count == 2 ? 1 : count == 16 ? 4 : 8;
    return harness::MakeDib(8, 4, bits, colors, [count](LONG x, LONG y) {
        return static_cast<DWORD>(static_cast<std::size_t>(x + 8 * y) % count);
    });
}

// The grid as the test expects it to be laid out, and what it shows.
struct Grid {
    Grid(HWND dialog, std::size_t count) : hwnd(GetDlgItem(dialog, kGridId)) {
        RECT client{};
        GetClientRect(hwnd, &client);
        width = client.right;
        height = client.bottom;
        columns = count == 2 ? 2 : count == 16 ? 8 : 32;
        rows = count == 2     ? 1
               : count == 16  ? 2
               : count == 256 ? 8
                              : static_cast<int>(count / 32 + 1);
        cellWidth = width / columns;
        cellHeight = height / rows;
    }
    RECT Cell(std::size_t i) const {
        const int c = static_cast<int>(i) % columns, r = static_cast<int>(i) / columns;
        return RECT{static_cast<SHORT>(c * cellWidth), static_cast<SHORT>(r * cellHeight),
                    static_cast<SHORT>((c + 1) * cellWidth),
                    static_cast<SHORT>((r + 1) * cellHeight)};
    }
    POINT Center(std::size_t i) const {
        const RECT r = Cell(i);
        return POINT{static_cast<SHORT>((r.left + r.right) / 2),
                     static_cast<SHORT>((r.top + r.bottom) / 2)};
    }
    void Read() {
        automation::ProcessPending();
        ASSERT_TRUE(automation::ReadClientPixels(
            hwnd, RECT{0, 0, static_cast<SHORT>(width), static_cast<SHORT>(height)}, px));
    }
    DWORD At(int x, int y) const {
        return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
    }
    DWORD AtCenter(std::size_t i) const {
        const POINT p = Center(i);
        return At(p.x, p.y);
    }
    // The frames of a selected cell: black just inside the outline, white
    // inside that.
    bool Selected(std::size_t i) const {
        const RECT r = Cell(i);
        return At(r.left + 1, r.top + 1) == 0 && At(r.left + 2, r.top + 2) == kWhite;
    }
    void Click(std::size_t i) const { ClickAt(Center(i)); }
    void ClickAt(POINT p) const {
        automation::ClickClient(hwnd, p.x, p.y);
        automation::ProcessPending();
    }

    HWND hwnd;
    int width = 0, height = 0, columns = 0, rows = 0, cellWidth = 0, cellHeight = 0;
    std::vector<std::uint32_t> px;
};

class PaletteTest : public harness::OpsTest {
  protected:
    void SetUp() override {
        OpsTest::SetUp();
        automation::OnChooseColor(
            [this](automation::ChooseColorCall& call) -> std::optional<COLORREF> {
                chooserCalls.push_back(call);
                if (chooser)
                    return chooser(call);
                return std::nullopt;
            });
    }

    void RunOn(const Bytes& file, std::vector<harness::Step> steps) {
        files = {Write("PAL.BMP", file)};
        steps.insert(steps.begin(), harness::ChooseOpen);
        Run(std::move(steps));
    }

    static harness::Step Palette(std::function<void(HWND, DibWindow&)> answer) {
        return harness::CommandWithDialog(IDM_PALETTE, "PaletteDlg", std::move(answer));
    }

    std::vector<automation::ChooseColorCall> chooserCalls;
    std::function<std::optional<COLORREF>(automation::ChooseColorCall&)> chooser;
};

// The custom colours start black and whatever the chooser leaves in them is
// offered again, later in the same use and in later uses. The module state
// lives for the whole process, so this test comes first in the file (ctest
// runs each test in a process of its own).
TEST_F(PaletteTest, CustomColoursKeptForTheRun) {
    constexpr COLORREF kCustom = RGB(9, 8, 7);
    chooser = [&](automation::ChooseColorCall& call) -> std::optional<COLORREF> {
        if (chooserCalls.size() == 1)
            call.custom[2] = kCustom;
        return call.initial;
    };
    RunOn(harness::MakeFile(Indexed(16)), {Palette([&](HWND d, DibWindow&) {
                                               Grid grid(d, 16);
                                               grid.Click(0);  // cell 0 starts selected
                                               grid.Click(0);
                                               automation::ClickButton(d, IDCANCEL);
                                           }),
                                           Palette([&](HWND d, DibWindow&) {
                                               Grid grid(d, 16);
                                               grid.Click(0);
                                               automation::ClickButton(d, IDCANCEL);
                                           })});
    ASSERT_EQ(chooserCalls.size(), 3u);
    for (COLORREF c : chooserCalls[0].custom)
        EXPECT_EQ(c, 0u);
    for (std::size_t call = 1; call < 3; ++call) {
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(chooserCalls[call].custom[i], i == 2 ? kCustom : 0u) << call << ", " << i;
    }
    EXPECT_EQ(chooserCalls[0].owner, chooserCalls[1].owner);
}

// ---- The grid's layout for each colour count.

class PaletteGrid : public PaletteTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(PaletteGrid, CellsAndClicks) {
    const std::size_t count = GetParam();
    const std::size_t last = count - 1;
    bool checked = false;
    RunOn(harness::MakeFile(Indexed(count)), {Palette([&](HWND d, DibWindow&) {
              Grid grid(d, count);
              ASSERT_GT(grid.cellWidth, 4);
              ASSERT_GT(grid.cellHeight, 4);
              EXPECT_EQ(GetFocus(), GetDlgItem(d, IDOK));
              grid.Read();
              for (std::size_t i = 0; i < count; ++i) {
                  const RECT r = grid.Cell(i);
                  ASSERT_EQ(grid.At(r.left, r.top), 0u) << "outline of " << i;
                  ASSERT_EQ(grid.At(r.right - 1, r.bottom - 1), 0u) << "outline of " << i;
                  ASSERT_EQ(grid.AtCenter(i), EntryColor(i)) << "cell " << i;
              }
              EXPECT_TRUE(grid.Selected(0));
              // The places after the last cell, and what lies beyond whole
              // cells, are never painted and take no clicks.
              std::vector<POINT> unpainted;
              for (std::size_t i = count; i < static_cast<std::size_t>(grid.columns * grid.rows);
                   ++i) {
                  unpainted.push_back(grid.Center(i));
              }
              if (grid.width % grid.columns != 0)
                  unpainted.push_back(POINT{static_cast<SHORT>(grid.width - 1), 1});
              if (grid.height % grid.rows != 0)
                  unpainted.push_back(POINT{1, static_cast<SHORT>(grid.height - 1)});
              for (POINT p : unpainted)
                  EXPECT_EQ(grid.At(p.x, p.y), kWhite) << "at " << p.x << ", " << p.y;
              for (POINT p : unpainted)
                  grid.ClickAt(p);
              grid.Read();
              EXPECT_TRUE(grid.Selected(0));
              EXPECT_TRUE(chooserCalls.empty());
              // The first click on another cell selects it, the second opens
              // the chooser on its colour.
              grid.Click(last);
              grid.Read();
              EXPECT_TRUE(grid.Selected(last));
              EXPECT_FALSE(grid.Selected(0));
              EXPECT_EQ(grid.AtCenter(0), EntryColor(0));
              EXPECT_TRUE(chooserCalls.empty());
              grid.Click(last);
              ASSERT_EQ(chooserCalls.size(), 1u);
              EXPECT_EQ(chooserCalls[0].initial, harness::ColorRefOf(EntryColor(last)));
              EXPECT_EQ(chooserCalls[0].owner, d);
              checked = true;
              automation::SendKey(VK_ESCAPE);
          })});
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Counts, PaletteGrid, ::testing::Values(2, 4, 16, 32, 100, 256),
                         [](const auto& info) { return "colours_" + std::to_string(info.param); });

// ---- Editing and what Ok and Cancel leave.

// A chooser Ok stores the colour with its reserved byte 0, the grid shows
// it at once, and Ok writes it into the image and repaints the view.
TEST_F(PaletteTest, ChooserColourGoesIntoTheImageOnOk) {
    Bytes dib = Indexed(16);
    for (std::size_t i = 0; i < 16; ++i)
        dib[40 + 4 * i + 3] = 0x77;
    constexpr COLORREF kNew = RGB(10, 200, 30);
    chooser = [&](automation::ChooseColorCall&) -> std::optional<COLORREF> { return kNew; };
    Bytes after;
    std::vector<std::uint32_t> view;
    RunOn(harness::MakeFile(dib),
          {Palette([&](HWND d, DibWindow&) {
               Grid grid(d, 16);
               grid.Click(5);
               grid.Click(5);
               grid.Read();
               EXPECT_EQ(grid.AtCenter(5), harness::RgbOf(kNew));
               automation::ClickButton(d, IDOK);
           }),
           [&](DibWindow& w) {
               EXPECT_EQ(w.saved, 0);
               after = harness::BlockOf(w);
               ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, 8, 1}, view));
           }});
    ASSERT_EQ(after.size(), dib.size());
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(TableColor(after, i), i == 5 ? harness::RgbOf(kNew) : EntryColor(i)) << i;
        EXPECT_EQ(after[40 + 4 * i + 3], i == 5 ? 0 : 0x77) << i;
    }
    EXPECT_TRUE(std::equal(after.begin() + 40 + 64, after.end(), dib.begin() + 40 + 64));
    ASSERT_EQ(view.size(), 8u);
    EXPECT_EQ(view[5], harness::RgbOf(kNew));
    EXPECT_EQ(view[4], EntryColor(4));
}

// A cancelled chooser leaves the entry.
TEST_F(PaletteTest, CancelledChooserLeavesTheEntry) {
    const Bytes dib = Indexed(16);
    Bytes after;
    RunOn(harness::MakeFile(dib), {Palette([&](HWND d, DibWindow&) {
                                       Grid grid(d, 16);
                                       grid.Click(0);
                                       automation::ClickButton(d, IDOK);
                                   }),
                                   [&](DibWindow& w) { after = harness::BlockOf(w); }});
    EXPECT_EQ(chooserCalls.size(), 1u);
    EXPECT_EQ(after, dib);
}

struct SolidCase {
    const char* name;
    SHORT closeWith;
};

class PaletteSolid : public PaletteTest, public ::testing::WithParamInterface<SolidCase> {};

// On a 16-colour display "&Solid colors" turns the working copy into the
// display's colours, as the grid shows; only Ok takes them into the image.
TEST_P(PaletteSolid, NearestColours) {
    const SolidCase& c = GetParam();
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(4));
    Bytes dib = Indexed(16);
    dib[40 + 3] = 0x55;
    Bytes after;
    WORD savedAfter = 9;
    RunOn(harness::MakeFile(dib),
          {Palette([&](HWND d, DibWindow&) {
               Grid grid(d, 16);
               automation::ClickButton(d, kSolidColors);
               grid.Read();
               for (std::size_t i = 0; i < 16; ++i) {
                   EXPECT_EQ(grid.AtCenter(i), harness::ShownColor(EntryColor(i))) << i;
               }
               automation::ClickButton(d, c.closeWith);
           }),
           [&](DibWindow& w) {
               savedAfter = w.saved;
               after = harness::BlockOf(w);
           }});
    if (c.closeWith == IDCANCEL) {
        EXPECT_EQ(after, dib);
        EXPECT_EQ(savedAfter, 1);
        return;
    }
    EXPECT_EQ(savedAfter, 0);
    ASSERT_EQ(after.size(), dib.size());
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(TableColor(after, i), harness::ShownColor(EntryColor(i))) << i;
        EXPECT_EQ(after[40 + 4 * i + 3], 0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Close, PaletteSolid,
                         ::testing::Values(SolidCase{"cancel", IDCANCEL}, SolidCase{"ok", IDOK}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ok with nothing edited still counts as a change.
TEST_F(PaletteTest, OkWithoutEditClearsSaved) {
    const Bytes dib = Indexed(256);
    Bytes after;
    RunOn(
        harness::MakeFile(dib),
        {Palette([](HWND d, DibWindow&) { automation::ClickButton(d, IDOK); }), [&](DibWindow& w) {
             EXPECT_EQ(w.saved, 0);
             after = harness::BlockOf(w);
         }});
    EXPECT_EQ(after, dib);
}

// ---- Refusals and failures.

struct RefusalCase {
    const char* name;
    Bytes dib;
    std::uint64_t limit;  // the kernel's memory limit during the command; 0 for none
    const char* message;
};

class PaletteRefusal : public PaletteTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PaletteRefusal, ImageUnchanged) {
    const RefusalCase& c = GetParam();
    bool dialogShown = false;
    Bytes after;
    HWND mainWindow = nullptr;
    RunOn(harness::MakeFile(c.dib), {[&](DibWindow& w) {
                                         mainWindow = w.hwnd;
                                         automation::OnDialog([&](HWND d, const std::string&) {
                                             dialogShown = true;
                                             automation::ClickButton(d, IDCANCEL);
                                         });
                                         kernel::SetMemoryLimit(c.limit);
                                         automation::ChooseMenuCommand(w.hwnd, IDM_PALETTE);
                                     },
                                     [&](DibWindow& w) {
                                         kernel::SetMemoryLimit(0);
                                         EXPECT_EQ(w.saved, 1);
                                         after = harness::BlockOf(w);
                                     }});
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(after, c.dib);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, c.message);
    EXPECT_EQ(Boxes()[0].caption, "Pixmend");
    EXPECT_EQ(Boxes()[0].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(Boxes()[0].owner, mainWindow);
}

constexpr char kTrueColor[] = "This is a True Color Bitmap\nThere is no palette to change";

Bytes Rgb16() {
    Bytes dib(40 + 8 * 2, 0);
    harness::Put32(dib, 0, 40);
    harness::Put32(dib, 4, 4);
    harness::Put32(dib, 8, 2);
    harness::Put16(dib, 12, 1);
    harness::Put16(dib, 14, 16);
    return dib;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteRefusal,
    ::testing::Values(
        RefusalCase{"rgb24", harness::MakeDib(3, 2, 24, {}, [](LONG, LONG) { return 0x123456u; }),
                    0, kTrueColor},
        RefusalCase{"rgb16", Rgb16(), 0, kTrueColor},
        RefusalCase{"no_memory_for_the_copy", Indexed(256), 1023, "Out of memory"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Tables that the block does not hold in full.

// A header that announces 300 colours in a block that ends after 25 of them:
// the grid has 25 cells, and the edit stays inside the block.
TEST_F(PaletteTest, TableCutShortByTheBlock) {
    Bytes dib = Indexed(256);
    harness::Put32(dib, 32, 300);
    dib.resize(40 + 25 * 4);
    constexpr COLORREF kNew = RGB(1, 2, 3);
    chooser = [&](automation::ChooseColorCall&) -> std::optional<COLORREF> { return kNew; };
    Bytes after;
    RunOn(harness::MakeFile(dib), {Palette([&](HWND d, DibWindow&) {
                                       Grid grid(d, 25);
                                       grid.Read();
                                       EXPECT_EQ(grid.AtCenter(24), EntryColor(24));
                                       EXPECT_EQ(grid.AtCenter(25), kWhite);
                                       grid.Click(25);
                                       grid.Click(24);
                                       grid.Click(24);
                                       automation::ClickButton(d, kSolidColors);
                                       automation::ClickButton(d, IDOK);
                                   }),
                                   [&](DibWindow& w) { after = harness::BlockOf(w); }});
    ASSERT_EQ(chooserCalls.size(), 1u);
    EXPECT_EQ(chooserCalls[0].initial, harness::ColorRefOf(EntryColor(24)));
    ASSERT_EQ(after.size(), dib.size());
    EXPECT_EQ(TableColor(after, 24), harness::RgbOf(kNew));
    EXPECT_EQ(TableColor(after, 23), EntryColor(23));
}

// A header that announces colours in a block that holds none of them: the
// grid is empty, takes no clicks, and Ok changes no byte.
TEST_F(PaletteTest, NoEntryInTheBlock) {
    Bytes dib = Indexed(256);
    dib.resize(42);
    Bytes after;
    bool shown = false;
    RunOn(harness::MakeFile(dib), {Palette([&](HWND d, DibWindow&) {
                                       shown = true;
                                       Grid grid(d, 0);
                                       grid.Read();
                                       for (std::uint32_t p : grid.px)
                                           ASSERT_EQ(p, kWhite);
                                       grid.ClickAt(POINT{1, 1});
                                       automation::ClickButton(d, kSolidColors);
                                       automation::ClickButton(d, IDOK);
                                   }),
                                   [&](DibWindow& w) {
                                       EXPECT_EQ(w.saved, 0);
                                       after = harness::BlockOf(w);
                                   }});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(chooserCalls.empty());
    EXPECT_EQ(after, dib);
}

// 40000 colours, all in the block: the count stays a positive 16-bit number,
// 32767, and the entries past it are left alone. Cells that small are not
// drawn and take no clicks.
TEST_F(PaletteTest, CountBoundedTo32767) {
    constexpr std::size_t kAnnounced = 40000;
    Bytes dib(40 + 4 * kAnnounced + 8, 0);
    harness::Put32(dib, 0, 40);
    harness::Put32(dib, 4, 8);
    harness::Put32(dib, 8, 1);
    harness::Put16(dib, 12, 1);
    harness::Put16(dib, 14, 8);
    harness::Put32(dib, 32, kAnnounced);
    for (std::size_t i = 0; i < kAnnounced; ++i)
        dib[40 + 4 * i + 3] = 0x66;
    Bytes after;
    RunOn(harness::MakeFile(dib), {Palette([&](HWND d, DibWindow&) {
                                       Grid grid(d, 32767);
                                       grid.Read();
                                       for (std::uint32_t p : grid.px)
                                           ASSERT_EQ(p, kWhite);
                                       grid.ClickAt(POINT{0, 0});
                                       automation::ClickButton(d, kSolidColors);
                                       automation::ClickButton(d, IDOK);
                                   }),
                                   [&](DibWindow& w) { after = harness::BlockOf(w); }});
    EXPECT_TRUE(chooserCalls.empty());
    ASSERT_EQ(after.size(), dib.size());
    EXPECT_EQ(after[40 + 4 * 32766 + 3], 0);
    EXPECT_EQ(after[40 + 4 * 32767 + 3], 0x66);
    EXPECT_EQ(after[40 + 4 * (kAnnounced - 1) + 3], 0x66);
}

// The corpus file whose header announces 4660 colours in a block of 2300.
TEST_F(PaletteTest, CorpusBadPaletteSize) {
    const std::string path = std::string(PIXMEND_TESTDATA) + "/bmpsuite/b/badpalettesize.bmp";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no " << path;
    files = {path};
    const Bytes file = harness::ReadAll(path);
    Bytes after;
    Run({harness::ChooseOpen, Palette([&](HWND d, DibWindow&) {
             automation::ClickButton(d, kSolidColors);
             automation::ClickClient(GetDlgItem(d, kGridId), 3, 0);
             automation::ProcessPending();
             automation::ClickButton(d, IDOK);
         }),
         [&](DibWindow& w) { after = harness::BlockOf(w); }});
    ASSERT_EQ(after.size(), file.size() - 14);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 40, file.begin() + 14));
    EXPECT_EQ(chooserCalls.size(), 1u);
}

}  // namespace

// ---- The grid from the keyboard.

struct GridKeysCase {
    const char* name;
    std::size_t count;
    std::vector<std::pair<WORD, std::size_t>> keys;  // a key, and the cell selected after it
};

class PaletteGridKeys : public PaletteTest, public ::testing::WithParamInterface<GridKeysCase> {};

// Tab reaches the grid after Ok and Cancel; the keys move the selection by
// entries and rows and stop at the ends; Enter and Space open the chooser on
// the selected entry, as a second click does.
TEST_P(PaletteGridKeys, MoveAndChoose) {
    const GridKeysCase& c = GetParam();
    RunOn(harness::MakeFile(Indexed(c.count)), {Palette([&](HWND d, DibWindow&) {
              Grid grid(d, c.count);
              automation::SendKey(VK_TAB);
              automation::SendKey(VK_TAB);
              automation::ProcessPending();
              ASSERT_EQ(GetFocus(), grid.hwnd);
              for (const auto& [key, cell] : c.keys) {
                  automation::SendKey(key);
                  grid.Read();
                  EXPECT_TRUE(grid.Selected(cell)) << "key " << key << ", cell " << cell;
                  // A screen reader hears the same entry selected.
                  qtbackend::testing::AccessibleInfo info;
                  ASSERT_TRUE(qtbackend::testing::DescribeAccessible(grid.hwnd, &info));
                  EXPECT_EQ(info.selectedChild, static_cast<int>(cell)) << "key " << key;
              }
              EXPECT_TRUE(chooserCalls.empty());
              const std::size_t last = c.keys.back().second;
              automation::SendKey(VK_RETURN);
              automation::ProcessPending();
              ASSERT_EQ(chooserCalls.size(), 1u);
              EXPECT_EQ(chooserCalls[0].initial, harness::ColorRefOf(EntryColor(last)));
              EXPECT_EQ(IsWindow(d), TRUE) << "Enter on the grid is not Ok";
              automation::SendKey(VK_SPACE);
              automation::ProcessPending();
              EXPECT_EQ(chooserCalls.size(), 2u);
              automation::SendKey(VK_ESCAPE);
          })});
}

INSTANTIATE_TEST_SUITE_P(
    Grids, PaletteGridKeys,
    ::testing::Values(
        GridKeysCase{"eight_by_two",
                     16,
                     {{VK_LEFT, 0}, {VK_UP, 0}, {VK_RIGHT, 1}, {VK_DOWN, 9}, {VK_DOWN, 9},
                      {VK_END, 15}, {VK_UP, 7}, {VK_NEXT, 15}, {VK_HOME, 0}, {VK_PRIOR, 0},
                      {VK_RIGHT, 1}, {VK_RIGHT, 2}}},
        GridKeysCase{"last_row_short",
                     100,
                     {{VK_END, 99}, {VK_DOWN, 99}, {VK_PRIOR, 3}, {VK_NEXT, 99}, {VK_UP, 67},
                      {VK_RIGHT, 68}, {VK_HOME, 0}, {VK_NEXT, 96}, {VK_DOWN, 96}, {VK_LEFT, 95}}},
        GridKeysCase{"one_row", 2, {{VK_DOWN, 0}, {VK_END, 1}, {VK_RIGHT, 1}, {VK_NEXT, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Ok takes the edit into the document's block as it is when the dialog
// ends, also when the block was replaced meanwhile: no pointer into the
// block is kept across the dialog.
TEST_F(PaletteTest, OkWritesIntoTheBlockAsItIsAfterTheDialog) {
    const Bytes dib = Indexed(16);
    constexpr COLORREF kNew = RGB(10, 200, 30);
    chooser = [&](automation::ChooseColorCall&) -> std::optional<COLORREF> { return kNew; };
    Bytes after;
    RunOn(harness::MakeFile(dib), {Palette([&](HWND d, DibWindow& w) {
                                       // The block moves: a copy replaces it and
                                       // the old one is freed.
                                       const DWORD size = GlobalSize(w.hDib);
                                       HGLOBAL moved = GlobalAlloc(GMEM_MOVEABLE, size);
                                       ASSERT_NE(moved, nullptr);
                                       const void* from = GlobalLock(w.hDib);
                                       std::memcpy(GlobalLock(moved), from, size);
                                       GlobalUnlock(moved);
                                       GlobalUnlock(w.hDib);
                                       GlobalFree(w.hDib);
                                       w.hDib = moved;
                                       Grid grid(d, 16);
                                       grid.Click(5);
                                       grid.Click(5);
                                       automation::ClickButton(d, IDOK);
                                   }),
                                   [&](DibWindow& w) { after = harness::BlockOf(w); }});
    ASSERT_EQ(after.size(), dib.size());
    EXPECT_EQ(TableColor(after, 5), harness::RgbOf(kNew));
    EXPECT_EQ(TableColor(after, 4), EntryColor(4));
}

// A screen reader finds the grid a list named Colors, each entry named by
// its number and colour; an edit renames its entry.
TEST_F(PaletteTest, GridReadsAsAListOfEntries) {
    chooser = [&](automation::ChooseColorCall&) -> std::optional<COLORREF> { return RGB(255, 0, 0); };
    RunOn(harness::MakeFile(Indexed(16)), {Palette([&](HWND d, DibWindow&) {
              Grid grid(d, 16);
              qtbackend::testing::AccessibleInfo info;
              ASSERT_TRUE(qtbackend::testing::DescribeAccessible(grid.hwnd, &info));
              EXPECT_EQ(info.role, "list");
              EXPECT_EQ(info.name, "Colors");
              ASSERT_EQ(info.children.size(), 16u);
              const DWORD c3 = EntryColor(3);
              EXPECT_EQ(info.children[3], "Entry 4 of 16: red " + std::to_string(c3 >> 16) +
                                              ", green " + std::to_string((c3 >> 8) & 0xFF) +
                                              ", blue " + std::to_string(c3 & 0xFF));
              EXPECT_EQ(info.selectedChild, 0);
              grid.Click(3);
              grid.Click(3);
              ASSERT_TRUE(qtbackend::testing::DescribeAccessible(grid.hwnd, &info));
              EXPECT_EQ(info.children[3], "Entry 4 of 16: red 255, green 0, blue 0");
              EXPECT_EQ(info.selectedChild, 3);
              automation::SendKey(VK_ESCAPE);
          })});
}
