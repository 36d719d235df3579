// Change Size through the real program: the blocks and headers it makes at
// each display format, mirroring, the stretch modes, the dialog's checks of
// the size fields, what it keeps between uses, and its failures.
#include "ops_harness.h"

#include "ops/change_size.h"

#include <cstdlib>
#include <new>
#include <tuple>

namespace {

// A test may refuse the allocations of one size made with the nothrow form
// of new[], the way the platform asks for its row buffers.
std::size_t g_refuseBytes = 0;
// Stays valid after g_refuseBytes goes back to 0, so a test can check at its end that the refusal
// really happened.
int g_refused = 0;
// The cursor is noted inside the allocation because that moment lies in the middle of the work;
// once the command is over the cursor has changed back.
LPCSTR g_cursorWhenRefused = nullptr;

}  // namespace

// Replaces the nothrow new[] of the whole test program, which is why it stands outside the unnamed
// namespace: a replacement counts only at global scope. It refuses by exact size, so other nothrow
// allocations go through while a refusal is set.
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    if (g_refuseBytes != 0 && bytes == g_refuseBytes) {
        ++g_refused;
        g_cursorWhenRefused = automation::CurrentCursor();
        return nullptr;
    }
    // The function is noexcept, so a bad_alloc that got out would end the process. It becomes the
    // null pointer that callers of the nothrow form expect.
    try {
        // Taking the memory from the ordinary new[] lets the ordinary delete[] free it.
        return ::operator new[](bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using harness::Bytes;
using harness::DibPixel;
using harness::Get32;

constexpr SHORT kWidth = 100;
constexpr SHORT kHeight = 101;
constexpr SHORT kHorizMirror = 102;
constexpr SHORT kVertMirror = 103;
// The three mode buttons must keep consecutive ids in this order, because CheckedMode loops from
// kAnd to kDelete.
constexpr SHORT kAnd = 110;
constexpr SHORT kOr = 111;
constexpr SHORT kDelete = 112;

// Every pixel its own colour.
DWORD Distinct(LONG x, LONG y) {
    // The odd factors 47 and 83 make red differ between columns and green between rows for up to
    // 256 of each; in a wider picture the colours of a row repeat every 256 pixels. Pixel (1, 0)
    // has red 60, green 7 and blue 29, which is 0x3C071D.
    return static_cast<DWORD>((x * 47 + 13) % 256) << 16 |
           static_cast<DWORD>((y * 83 + 7) % 256) << 8 |
           static_cast<DWORD>((x * 29 + y * 61) % 256);
}

Bytes Picture(LONG w, LONG h) {
    return harness::MakeDib(w, h, 24, {}, Distinct);
}

harness::Step SizeCommand(std::function<void(HWND, DibWindow&)> answer) {
    return harness::CommandWithDialog(IDM_SIZE, "SizeDlg", std::move(answer));
}

// Types a size into the fields, sets the mirror boxes and presses Ok.
void AnswerSize(HWND d, const char* width, const char* height, bool horiz = false,
                bool vert = false) {
    // Both fields are filled before Ok, since Ok checks them and a refused size leaves the dialog
    // open.
    SetDlgItemText(d, kWidth, width);
    SetDlgItemText(d, kHeight, height);
    // The boxes are clicked, not set, so `true` means one click on a box that is still clear.
    if (horiz)
        automation::ClickButton(d, kHorizMirror);
    if (vert)
        automation::ClickButton(d, kVertMirror);
    automation::ClickButton(d, IDOK);
}

std::string Text(HWND d, SHORT id) {
    return automation::WindowText(GetDlgItem(d, id));
}

// The checked stretch-mode button, 0 for none, -1 for more than one.
SHORT CheckedMode(HWND d) {
    // After a second checked button the result is -1, and a third leaves it so, because -1 is not
    // 0 either.
    SHORT found = 0;
    for (SHORT id = kAnd; id <= kDelete; ++id) {
        if (IsDlgButtonChecked(d, id))
            found = found == 0 ? id : SHORT{-1};
    }
    return found;
}

// Two 2 x 2 boxes shrunk to one pixel each: the left one white only at its
// top left, the right one black only there.
Bytes TwoBoxes() {
    return harness::MakeDib(4, 2, 24, {}, [](LONG x, LONG y) -> DWORD {
        // At (0, 0) both sides of the comparison are true, which gives white; at (1, 0) they
        // differ, which gives black. In the right box (2, 0) is black and (3, 0) white. The shrunk
        // pair therefore tells the modes apart: And gives black and black, Or white and white,
        // Delete white and black.
        const bool topLeft = x % 2 == 0 && y == 0;
        return (x < 2) == topLeft ? 0xFFFFFF : 0x000000;
    });
}

// Expects a result of 2 x 1, one pixel for each box, left first.
std::vector<DWORD> ShrunkBoxes(const Bytes& dib) {
    return {DibPixel(dib, 0, 0), DibPixel(dib, 1, 0)};
}

class ChangeSizeTest : public harness::OpsTest {
  protected:
    // Opens `dib`, then runs `steps`.
    void RunOn(const Bytes& dib, std::vector<harness::Step> steps) {
        files = {Write("PIC.BMP", harness::MakeFile(dib))};
        // The open command goes in front, so the first step a test passes already finds the
        // picture loaded.
        steps.insert(steps.begin(), harness::ChooseOpen);
        Run(std::move(steps));
    }
};

// ---- The stretch mode kept for the run.

// The mode starts as Delete, a choice made with Ok stays for later uses and
// one made and cancelled is forgotten; the mirror boxes start clear every
// time. The module state lives for the whole process, so this test comes
// first in the file (ctest runs each test in a process of its own).
TEST_F(ChangeSizeTest, StretchModeKeptAfterOkForgottenAfterCancel) {
    std::vector<SHORT> shownAtStart;
    Bytes result;
    // Runs before anything is clicked in a dialog, so it notes what the program set up and not
    // what the test chose.
    auto record = [&](HWND d) {
        shownAtStart.push_back(CheckedMode(d));
        EXPECT_FALSE(IsDlgButtonChecked(d, kHorizMirror));
        EXPECT_FALSE(IsDlgButtonChecked(d, kVertMirror));
    };
    RunOn(TwoBoxes(), {SizeCommand([&](HWND d, DibWindow&) {
                           record(d);
                           // And is chosen at the unchanged size of 4 x 2, so no pixels are
                           // combined yet and the picture keeps all its colours for the last use.
                           automation::ClickButton(d, kAnd);
                           AnswerSize(d, "4", "2", true, true);
                       }),
                       SizeCommand([&](HWND d, DibWindow&) {
                           record(d);
                           automation::ClickButton(d, kOr);
                           // Makes sure that Or was really checked before the cancel; otherwise
                           // the next use would show And without proving that anything was
                           // forgotten.
                           EXPECT_EQ(CheckedMode(d), kOr);
                           automation::ClickButton(d, kHorizMirror);
                           automation::ClickButton(d, IDCANCEL);
                       }),
                       SizeCommand([&](HWND d, DibWindow&) {
                           record(d);
                           // Undo the turn of the first use, then shrink.
                           AnswerSize(d, "2", "1", true, true);
                       }),
                       [&](DibWindow& w) { result = harness::BlockOf(w); }});
    // The second And is the proof for the cancel: Or was checked in the use before it.
    EXPECT_EQ(shownAtStart, (std::vector<SHORT>{kDelete, kAnd, kAnd}));
    // Two black pixels are the result of And alone, so the kept mode is also the one applied, not
    // only the one shown. Each box holds both colours, so this does not depend on which way the
    // picture is turned.
    EXPECT_EQ(ShrunkBoxes(result), (std::vector<DWORD>{0x000000, 0x000000}));
}

// ---- The blocks and headers of the results, at each display format.

struct BlockCase {
    const char* name;
    int displayBits;
    LONG oldWidth, oldHeight;
    LONG width, height;
    // Bytes of one row, rounded up to a multiple of 4: 33 pixels at 1 bit need 5 bytes and take 8,
    // and 33 pixels at 24 bits need 99 and take 100.
    DWORD rowBytes;
    // Entries in the colour table: 2, 16 or 256 up to 8 bits, and 0 above, where the pixels hold
    // their colours themselves.
    DWORD colors;
};

class ChangeSizeBlocks : public ChangeSizeTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(ChangeSizeBlocks, HeaderTableAndPixels) {
    const BlockCase& c = GetParam();
    // The display format has to be set before the command runs, because the new image takes its
    // bit count from the display and not from the 24-bit file.
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(c.displayBits));
    const Bytes old = Picture(c.oldWidth, c.oldHeight);
    Bytes result;
    std::string titleBefore;
    RunOn(old, {[&](DibWindow& w) { titleBefore = harness::Title(w); },
                SizeCommand([&](HWND d, DibWindow&) {
                    // Delete makes each new pixel a copy of a single source pixel, which the
                    // comparison at the end relies on; And and Or would mix neighbours when
                    // shrinking.
                    automation::ClickButton(d, kDelete);
                    AnswerSize(d, std::to_string(c.width).c_str(),
                               std::to_string(c.height).c_str());
                }),
                [&](DibWindow& w) {
                    EXPECT_EQ(w.saved, 0);
                    EXPECT_EQ(w.hasImage, 1);
                    EXPECT_EQ(harness::Title(w), titleBefore);
                    EXPECT_EQ(std::string(w.fileName), Path("PIC.BMP"));
                    EXPECT_EQ(automation::CurrentCursor(), IDC_ARROW);
                    result = harness::BlockOf(w);
                }});
    EXPECT_TRUE(Boxes().empty());
    // Nothing may follow the last row. For 33 x 10 at 1 bit the block is 8 * 10 + 40 + 4 * 2 = 128
    // bytes.
    ASSERT_EQ(result.size(), c.rowBytes * static_cast<DWORD>(c.height) + 40 + 4 * c.colors);
    EXPECT_EQ(Get32(result, 0), 40u);
    EXPECT_EQ(Get32(result, 4), static_cast<DWORD>(c.width));
    EXPECT_EQ(Get32(result, 8), static_cast<DWORD>(c.height));
    EXPECT_EQ(harness::Get16(result, 12), 1);
    EXPECT_EQ(harness::Get16(result, 14), c.displayBits);
    // These bytes run from biCompression to biClrImportant. Zero means uncompressed, and a
    // biClrUsed of 0 means a full table for the bit count, which agrees with the number of entries
    // checked below.
    for (std::size_t at = 16; at < 40; ++at)
        EXPECT_EQ(result[at], 0) << "header byte " << at;
    // The table is the display's palette, reserved bytes 0.
    if (c.colors > 0) {
        PALETTEENTRY system[256] = {};
        HDC screen = GetDC(nullptr);
        ASSERT_EQ(GetSystemPaletteEntries(screen, 0, static_cast<UINT>(c.colors), system),
                  c.colors);
        ReleaseDC(nullptr, screen);
        for (DWORD i = 0; i < c.colors; ++i) {
            // Puts red in the high byte, the order in which TableColor gives an entry, so the two
            // can be compared as numbers.
            const DWORD rgb = static_cast<DWORD>(system[i].peRed) << 16 |
                              static_cast<DWORD>(system[i].peGreen) << 8 | system[i].peBlue;
            EXPECT_EQ(harness::TableColor(result, i), rgb) << "entry " << i;
            EXPECT_EQ(result[40 + 4 * i + 3], 0) << "entry " << i;
        }
    }
    // Each pixel shows its source pixel as the display shows that colour.
    std::vector<DWORD> shown(static_cast<std::size_t>(c.oldWidth * c.oldHeight));
    // The expected colours go through the display's own conversion first, since at 1, 4 or 8 bits
    // most source colours are not in the palette and come out as another one.
    for (LONG y = 0; y < c.oldHeight; ++y) {
        for (LONG x = 0; x < c.oldWidth; ++x)
            shown[static_cast<std::size_t>(y * c.oldWidth + x)] =
                harness::ShownColor(Distinct(x, y));
    }
    for (LONG y = 0; y < c.height; ++y) {
        for (LONG x = 0; x < c.width; ++x) {
            // The division rounds down to the source pixel. From 64 to 21 columns, x = 20 gives
            // 1280 / 21 = 60, so columns 61 to 63 are dropped; from 11 to 33, x = 0, 1 and 2 all
            // give column 0.
            const LONG sx = x * c.oldWidth / c.width;
            const LONG sy = y * c.oldHeight / c.height;
            ASSERT_EQ(DibPixel(result, x, y), shown[static_cast<std::size_t>(sy * c.oldWidth + sx)])
                << "at " << x << ", " << y;
        }
    }
}

// The sizes cover whole multiples, a reduction that does not divide evenly, and a single pixel,
// where only source pixel (0, 0) remains and its 3 bytes are padded to 4.
INSTANTIATE_TEST_SUITE_P(
    Displays, ChangeSizeBlocks,
    ::testing::Values(BlockCase{"640x480_at_4_bits", 4, 64, 48, 640, 480, 320, 16},
                      BlockCase{"640x480_at_8_bits", 8, 64, 48, 640, 480, 640, 256},
                      BlockCase{"33x10_at_1_bit", 1, 11, 5, 33, 10, 8, 2},
                      BlockCase{"100x50_at_16_bits", 16, 25, 10, 100, 50, 200, 0},
                      BlockCase{"33x10_at_24_bits", 24, 11, 5, 33, 10, 100, 0},
                      BlockCase{"100x50_at_32_bits", 32, 25, 10, 100, 50, 400, 0},
                      BlockCase{"shrunk_at_8_bits", 8, 64, 48, 21, 13, 24, 256},
                      BlockCase{"one_pixel", 24, 5, 4, 1, 1, 4, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Ok on the size shown still converts: an 8-bit picture of five colours
// comes back in the display's bit count with the same pixels.
TEST_F(ChangeSizeTest, OkWithoutChangesTakesTheDisplaysBitCount) {
    const std::vector<DWORD> colors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const Bytes old = harness::MakeDib(
        16, 8, 8, colors, [](LONG x, LONG y) { return static_cast<DWORD>((x + 2 * y) % 5); });
    Bytes result;
    RunOn(old, {SizeCommand([&](HWND d, DibWindow&) {
                    // The fields start with the size of the picture, so pressing Ok at once asks
                    // for the same 16 x 8.
                    EXPECT_EQ(Text(d, kWidth), "16");
                    EXPECT_EQ(Text(d, kHeight), "8");
                    EXPECT_EQ(GetFocus(), GetDlgItem(d, kWidth));
                    automation::ClickButton(d, IDOK);
                }),
                [&](DibWindow& w) {
                    EXPECT_EQ(w.saved, 0);
                    result = harness::BlockOf(w);
                }});
    // 16 pixels of 3 bytes make 48, already a multiple of 4, and a 24-bit block has no table, so
    // the five entries of the old one are gone.
    ASSERT_EQ(result.size(), 40u + 48u * 8u);
    EXPECT_EQ(harness::Get16(result, 14), 24);
    for (LONG y = 0; y < 8; ++y) {
        for (LONG x = 0; x < 16; ++x)
            ASSERT_EQ(DibPixel(result, x, y), colors[static_cast<std::size_t>((x + 2 * y) % 5)]);
    }
}

// ---- Mirroring.

struct MirrorCase {
    const char* name;
    bool horiz;
    bool vert;
    LONG width, height;
};

class ChangeSizeMirror : public ChangeSizeTest, public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(ChangeSizeMirror, Pixels) {
    const MirrorCase& c = GetParam();
    // The old size is odd both ways and its sides differ, so a swap of the axes or a turn that is
    // off by one column shows up.
    constexpr LONG kW = 7, kH = 5;
    Bytes result;
    RunOn(Picture(kW, kH), {SizeCommand([&](HWND d, DibWindow&) {
                                AnswerSize(d, std::to_string(c.width).c_str(),
                                           std::to_string(c.height).c_str(), c.horiz, c.vert);
                            }),
                            [&](DibWindow& w) { result = harness::BlockOf(w); }});
    ASSERT_EQ(Get32(result, 4), static_cast<DWORD>(c.width));
    for (LONG y = 0; y < c.height; ++y) {
        for (LONG x = 0; x < c.width; ++x) {
            // The mirroring is applied to the new coordinates before scaling, and the order
            // matters. For 15 columns from 7, x = 2 gives i = 12 and source column 84 / 15 = 5;
            // scaling first and mirroring afterwards would give column 6.
            const LONG i = c.horiz ? c.width - 1 - x : x;
            const LONG j = c.vert ? c.height - 1 - y : y;
            ASSERT_EQ(DibPixel(result, x, y), Distinct(i * kW / c.width, j * kH / c.height))
                << "at " << x << ", " << y;
        }
    }
}

// The case of 15 x 11 is no whole multiple of 7 x 5, so it is the one where the order of mirroring
// and scaling can be seen.
INSTANTIATE_TEST_SUITE_P(Boxes, ChangeSizeMirror,
                         ::testing::Values(MirrorCase{"both_turn_by_180", true, true, 7, 5},
                                           MirrorCase{"both_enlarged", true, true, 15, 11},
                                           MirrorCase{"horizontal", true, false, 7, 5},
                                           MirrorCase{"vertical", false, true, 14, 10},
                                           MirrorCase{"none", false, false, 14, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The stretch modes.

struct ModeCase {
    const char* name;
    SHORT button;
    // The expected left and right pixel, in the order that ShrunkBoxes returns them.
    std::vector<DWORD> pixels;
};

// At every display format: black and white are colours of each.
class ChangeSizeModes : public ChangeSizeTest,
                        public ::testing::WithParamInterface<std::tuple<ModeCase, int>> {};

TEST_P(ChangeSizeModes, ShrinkTheBoxes) {
    const ModeCase& c = std::get<0>(GetParam());
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(std::get<1>(GetParam())));
    Bytes result;
    RunOn(TwoBoxes(), {SizeCommand([&](HWND d, DibWindow&) {
                           automation::ClickButton(d, c.button);
                           // CheckedMode also covers the other two buttons, so this fails if the
                           // click left the earlier choice checked as well.
                           EXPECT_EQ(CheckedMode(d), c.button);
                           AnswerSize(d, "2", "1");
                       }),
                       [&](DibWindow& w) { result = harness::BlockOf(w); }});
    ASSERT_EQ(Get32(result, 4), 2u);
    EXPECT_EQ(harness::Get16(result, 14), std::get<1>(GetParam()));
    EXPECT_EQ(ShrunkBoxes(result), c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ChangeSizeModes,
    ::testing::Combine(
        ::testing::Values(ModeCase{"and_keeps_black", kAnd, {0x000000, 0x000000}},
                          ModeCase{"or_keeps_white", kOr, {0xFFFFFF, 0xFFFFFF}},
                          ModeCase{"delete_keeps_the_top_left", kDelete, {0xFFFFFF, 0x000000}}),
        ::testing::Values(1, 4, 8, 16, 24)),
    [](const auto& info) {
        // The bit count is part of the name because each mode runs at five display formats and
        // test names within a suite must be unique.
        return std::string(std::get<0>(info.param).name) + "_at_" +
               std::to_string(std::get<1>(info.param));
    });

// The radio buttons check only through the dialog procedure, from the
// keyboard too: the group's mnemonic lands on the checked button and the
// arrow keys move within the group, wrapping. The mode kept from earlier
// uses in the process decides where it starts.
TEST_F(ChangeSizeTest, ArrowKeysMoveTheStretchMode) {
    SHORT start = 0;
    std::vector<SHORT> seen;
    RunOn(TwoBoxes(), {SizeCommand([&](HWND d, DibWindow&) {
              start = CheckedMode(d);
              automation::SendKey('S', false, false, true);  // Alt+S
              automation::ProcessPending();
              EXPECT_EQ(GetFocus(), GetDlgItem(d, start));
              for (int i = 0; i < 3; ++i) {
                  automation::SendKey(VK_DOWN);
                  automation::ProcessPending();
                  seen.push_back(CheckedMode(d));
              }
              automation::SendKey(VK_ESCAPE);
          })});
    const std::vector<SHORT> order{kAnd, kOr, kDelete};
    std::vector<SHORT> expected;
    for (int i = 1; i <= 3; ++i)
        expected.push_back(order[static_cast<std::size_t>((start - kAnd + i) % 3)]);
    EXPECT_EQ(seen, expected);
}

// ---- The dialog's checks of the size fields.

struct FieldCase {
    const char* name;
    const char* width;
    const char* height;
    // When both fields are bad this is the width, which is the first to be refused.
    SHORT refused;  // the field that gets the focus
};

class ChangeSizeFields : public ChangeSizeTest, public ::testing::WithParamInterface<FieldCase> {};

// Each refusal leaves the dialog open with the focus on the refused field.
TEST_P(ChangeSizeFields, Refused) {
    const FieldCase& c = GetParam();
    const Bytes old = Picture(6, 4);
    Bytes after;
    RunOn(old, {SizeCommand([&](HWND d, DibWindow&) {
                    SetDlgItemText(d, kWidth, c.width);
                    SetDlgItemText(d, kHeight, c.height);
                    // The dialog opens with the focus on the width, so the focus is moved away
                    // first. Otherwise the check below would hold for the width even if the
                    // refusal did nothing.
                    SetFocus(GetDlgItem(d, IDOK));
                    automation::ClickButton(d, IDOK);
                    EXPECT_TRUE(IsWindowVisible(d));
                    EXPECT_EQ(GetFocus(), GetDlgItem(d, c.refused));
                    // The refused Ok leaves the dialog running, so it has to be closed here before
                    // the next step can look at the image.
                    automation::SendKey(VK_ESCAPE);
                }),
                [&](DibWindow& w) {
                    EXPECT_EQ(w.saved, 1);
                    after = harness::BlockOf(w);
                }});
    EXPECT_EQ(after, old);
    // The refusal is silent: moving the focus is its only sign.
    EXPECT_TRUE(Boxes().empty());
}

// 32768 is the first value past the largest positive 16-bit number, and 40000 lies well beyond it.
// The case with two zeros fixes the order of the checks.
INSTANTIATE_TEST_SUITE_P(Texts, ChangeSizeFields,
                         ::testing::Values(FieldCase{"zero_width", "0", "5", kWidth},
                                           FieldCase{"empty_width", "", "5", kWidth},
                                           FieldCase{"letters", "ab", "5", kWidth},
                                           FieldCase{"minus_sign", "-5", "5", kWidth},
                                           FieldCase{"width_40000", "40000", "5", kWidth},
                                           FieldCase{"width_32768", "32768", "5", kWidth},
                                           FieldCase{"both_zero", "0", "0", kWidth},
                                           FieldCase{"zero_height", "5", "0", kHeight},
                                           FieldCase{"height_40000", "5", "40000", kHeight}),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture wider than 32767 pixels opens the dialog with its width, which
// Ok then refuses.
TEST_F(ChangeSizeTest, WidthOver32767IsShownAndRefused) {
    RunOn(Picture(40000, 1), {SizeCommand([&](HWND d, DibWindow&) {
                                  EXPECT_EQ(Text(d, kWidth), "40000");
                                  EXPECT_EQ(Text(d, kHeight), "1");
                                  // Starting from the height field shows that the refusal itself
                                  // moves the focus to the width.
                                  SetFocus(GetDlgItem(d, kHeight));
                                  automation::ClickButton(d, IDOK);
                                  EXPECT_TRUE(IsWindowVisible(d));
                                  EXPECT_EQ(GetFocus(), GetDlgItem(d, kWidth));
                                  automation::ClickButton(d, IDCANCEL);
                              }),
                              [](DibWindow& w) { EXPECT_EQ(w.saved, 1); }});
}

// ---- Failures.

struct MemoryCase {
    const char* name;
    const char* width;
    const char* height;
    std::uint64_t limit;  // the kernel's limit while Ok runs; 0 for none
};

class ChangeSizeMemory : public ChangeSizeTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(ChangeSizeMemory, OutOfMemoryKeepsTheImage) {
    const MemoryCase& c = GetParam();
    const Bytes old = Picture(64, 48);
    // The handle is kept to show that a failure leaves the same block in the window, not a new one
    // with equal bytes.
    HGLOBAL before = nullptr;
    Bytes after;
    LPCSTR cursorAtMessage = nullptr;
    // The cursor has to be read while the message is up; after the command an arrow would not tell
    // whether the wait cursor was still showing behind the box.
    automation::OnMessageBox([&](const automation::MessageBoxCall&) -> SHORT {
        cursorAtMessage = automation::CurrentCursor();
        return IDOK;
    });
    RunOn(old, {[&](DibWindow& w) { before = w.hDib; }, SizeCommand([&](HWND d, DibWindow&) {
                    // Set only now, just before Ok, so that opening the file and the dialog have
                    // the memory they need.
                    if (c.limit != 0)
                        kernel::SetMemoryLimit(c.limit);
                    AnswerSize(d, c.width, c.height);
                }),
                [&](DibWindow& w) {
                    // Lifted before anything else in this step, so the checks do not run under the
                    // limit.
                    kernel::SetMemoryLimit(0);
                    EXPECT_EQ(w.hDib, before);
                    EXPECT_EQ(w.saved, 1);
                    after = harness::BlockOf(w);
                }});
    EXPECT_EQ(after, old);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Out of memory");
    EXPECT_EQ(Boxes()[0].caption, "Pixmend");
    EXPECT_EQ(Boxes()[0].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(cursorAtMessage, IDC_ARROW);
    EXPECT_EQ(automation::CurrentCursor(), IDC_ARROW);
}

// The first case needs no limit: at 24 bits, 32767 rows of 98304 bytes come to more than 3 GB. In
// the second the pixels of 200 x 200 alone take the whole 120000 bytes, so the block with its
// 40-byte header does not fit.
INSTANTIATE_TEST_SUITE_P(Steps, ChangeSizeMemory,
                         ::testing::Values(MemoryCase{"no_device_bitmap", "32767", "32767", 0},
                                           MemoryCase{"block_not_resized", "200", "200",
                                                      200u * 600u}),
                         [](const auto& info) { return std::string(info.param.name); });

// A conversion back that writes no row leaves black rows, not the bytes of
// the old picture that the block still holds after shrinking in place. The
// wait cursor shows while it works.
TEST_F(ChangeSizeTest, FailedConversionLeavesZeroRows) {
    // None of the three colour bytes is 0, and rows of 1200 bytes need no padding, so any byte
    // left over from the old picture can be told from a cleared one.
    const Bytes old = harness::MakeDib(400, 300, 24, {}, [](LONG, LONG) { return 0x5A7B9Cu; });
    // Both sides are smaller than before, so the new block of 210440 bytes fits within the old one
    // of 360040.
    constexpr LONG kW = 350, kH = 200;
    // 350 pixels take 1050 bytes, padded to 1052. That differs from the 1200 of an old row, so the
    // refusal does not hit buffers for rows of the old width.
    const DWORD rowBytes = DibRowBytes(kW, 24);
    Bytes result;
    g_refused = 0;
    RunOn(old, {SizeCommand([&](HWND d, DibWindow&) {
                    g_refuseBytes = rowBytes;  // the conversion's row buffer
                    AnswerSize(d, std::to_string(kW).c_str(), std::to_string(kH).c_str());
                }),
                [&](DibWindow& w) {
                    // Allocations are let through again before the block is read, so only the
                    // command itself runs under the refusal.
                    g_refuseBytes = 0;
                    result = harness::BlockOf(w);
                }});
    // Repeated in case the last step did not run, since the refusal would otherwise stay on for
    // the rest of the process.
    g_refuseBytes = 0;
    // Without this the test could pass or fail for the wrong reason if the conversion came to ask
    // for a buffer of another size and was never refused.
    ASSERT_GT(g_refused, 0) << "the conversion asked for no row buffer of " << rowBytes;
    EXPECT_EQ(g_cursorWhenRefused, IDC_WAIT);
    EXPECT_EQ(automation::CurrentCursor(), IDC_ARROW);
    // The block has the full new size even though no row was converted: 40 + 1052 * 200 = 210440
    // bytes.
    ASSERT_EQ(result.size(), 40u + rowBytes * kH);
    EXPECT_EQ(Get32(result, 4), static_cast<DWORD>(kW));
    std::size_t nonZero = 0;
    // Starts right after the header, as 24 bits have no table, and takes in the two padding bytes
    // of each row.
    for (std::size_t i = 40; i < result.size(); ++i)
        nonZero += result[i] != 0 ? 1 : 0;
    EXPECT_EQ(nonZero, 0u);
}

// A block that is resized but then cannot be locked holds no new image:
// that is a failure, not a success.
TEST_F(ChangeSizeTest, ANewBlockThatCannotBeLockedIsAFailure) {
    const Bytes old = Picture(64, 48);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(old.size()));
    ASSERT_NE(block, nullptr);
    std::memcpy(GlobalLock(block), old.data(), old.size());
    GlobalUnlock(block);
    const HGLOBAL before = block;
    // The old image's lock for the stretch succeeds, the new block's fails.
    kernel::FailLocksAfter(1);
    EXPECT_FALSE(StretchDib(&block, 10, 4, 0, 0, COLORONCOLOR));
    kernel::FailLocksAfter(kernel::kLocksNeverFail);
    EXPECT_EQ(block, before) << "the image is still the old block";
    ASSERT_EQ(GlobalSize(block), old.size());
    EXPECT_EQ(std::memcmp(GlobalLock(block), old.data(), old.size()), 0);
    GlobalUnlock(block);
    GlobalFree(block);
}

// ---- What the view shows afterwards.

struct ViewCase {
    const char* name;
    LONG width, height;
    bool mirrored;
};

class ChangeSizeView : public ChangeSizeTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ChangeSizeView, ShowsTheNewImage) {
    const ViewCase& c = GetParam();
    constexpr LONG kOldW = 40, kOldH = 30;
    std::vector<std::uint32_t> px;
    Bytes result;
    // Larger than both new sizes, so the area read takes in the image, its frame and some
    // background on the right and below.
    constexpr SHORT kRead = 60;
    RunOn(
        Picture(kOldW, kOldH),
        {SizeCommand([&](HWND d, DibWindow&) {
             AnswerSize(d, std::to_string(c.width).c_str(), std::to_string(c.height).c_str(),
                        c.mirrored, c.mirrored);
         }),
         [&](DibWindow& w) {
             result = harness::BlockOf(w);
             ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, kRead, kRead}, px));
         }});
    // A failed ASSERT inside the step leaves only that lambda, so the size is checked again before
    // the loops index into the pixels.
    ASSERT_EQ(px.size(), static_cast<std::size_t>(kRead * kRead));
    const COLORREF bg = GetSysColor(COLOR_WINDOW);
    for (LONG y = 0; y < kRead; ++y) {
        for (LONG x = 0; x < kRead; ++x) {
            const std::uint32_t shown = px[static_cast<std::size_t>(y * kRead + x)];
            // For an image of 20 x 10, (19, 9) is the last image pixel, (20, 10) the corner of the
            // frame, and (21, 0) and (0, 11) are background.
            if (x < c.width && y < c.height) {
                ASSERT_EQ(shown, DibPixel(result, x, y)) << "at " << x << ", " << y;
            } else if (x <= c.width && y <= c.height) {
                ASSERT_EQ(shown, 0u) << "frame at " << x << ", " << y;
            } else {
                // The system colour is a COLORREF with red in the low byte, so it is converted to
                // the order of the pixels read from the window.
                ASSERT_EQ(shown, harness::RgbOf(bg)) << "background at " << x << ", " << y;
            }
        }
    }
}

// The smaller size uncovers part of the old 40 x 30 picture, which must turn into background, as
// at (30, 20); the larger one reaches past the old edges.
INSTANTIATE_TEST_SUITE_P(Sizes, ChangeSizeView,
                         ::testing::Values(ViewCase{"shrunk", 20, 10, false},
                                           ViewCase{"enlarged_and_turned", 50, 45, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
