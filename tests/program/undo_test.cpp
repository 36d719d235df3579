// Undo and Redo through the real program: every change of the document is a
// step that Ctrl+Z takes back byte for byte and Ctrl+Y (or Ctrl+Shift+Z)
// puts back; cancelled and refused commands are none; the unsaved-changes
// question follows the state shown; Open ends the history; the history
// keeps what fits a quarter of the memory limit.
#include "mono_harness.h"
#include "platform/kernel/file_access.h"
#include "platform/qt/testing/pictures.h"
#include "platform/qt/testing/real_input.h"

#include <string>

namespace {

using harness::Bytes;

constexpr SHORT kWidthField = 100;
constexpr SHORT kHeightField = 101;
constexpr SHORT kSolidColors = 121;

// A 16 x 8 picture of 8 bits with four entries (biClrUsed 4).
Bytes EightBit() {
    return harness::MakeDib(16, 8, 8, {0x102030, 0x80FF00, 0x0000FF, 0xC0C0C0},
                            [](LONG x, LONG y) { return static_cast<DWORD>((x / 2 + y) % 4); });
}

// The file Save writes for `dib`: the rows' offset as Save computes it.
Bytes FileOf(const Bytes& dib) {
    Bytes f = harness::MakeFile(dib);
    const BITMAPINFOHEADER h = CopyDibHeader(dib.data(), static_cast<DWORD>(dib.size()));
    harness::Put32(f, 10, 14 + DibBits(h));
    return f;
}

Bytes InvertedTable(Bytes dib, std::size_t entries) {
    for (std::size_t i = 0; i < entries; ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            dib[40 + 4 * i + c] = static_cast<BYTE>(~dib[40 + 4 * i + c]);
    }
    return dib;
}

void Undo(DibWindow&) {
    automation::SendKey('Z', true);
}
void Redo(DibWindow&) {
    automation::SendKey('Y', true);
}
void Invert(DibWindow& w) {
    EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_INVERT));
}
void SaveAs(DibWindow& w) {
    EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_SAVEAS));
}

bool CanUndo(DibWindow& w) {
    return !automation::InspectMenuItem(w.hwnd, IDM_UNDO).grayed;
}
bool CanRedo(DibWindow& w) {
    return !automation::InspectMenuItem(w.hwnd, IDM_REDO).grayed;
}

class UndoTest : public harness::OpsTest {};

// Inverted, undone and saved: the original file; redone and saved: the
// inverted one.
TEST_F(UndoTest, InvertUndoneAndRedoneSaveTheirFiles) {
    const Bytes dib = EightBit();
    const Bytes original = FileOf(dib);
    files = {Write("E.BMP", original), Path("UNDONE.BMP"), Path("REDONE.BMP")};
    Run({harness::ChooseOpen, Invert, Undo, SaveAs, Redo, SaveAs});
    EXPECT_EQ(stepsRun, 6u);
    EXPECT_EQ(harness::ReadAll(Path("UNDONE.BMP")), original);
    EXPECT_EQ(harness::ReadAll(Path("REDONE.BMP")), FileOf(InvertedTable(dib, 4)));
    EXPECT_TRUE(Boxes().empty());
}

// Through the real keys: the menu's letters and the accelerators.
TEST_F(UndoTest, FromTheKeyboardAlone) {
    const Bytes dib = EightBit();
    files = {Write("E.BMP", harness::MakeFile(dib))};
    auto key = [](WORD vk, bool ctrl = false, bool alt = false) {
        return [=](DibWindow&) {
            EXPECT_TRUE(qtbackend::testing::TypeRealKey(vk, ctrl, false, alt)) << vk;
        };
    };
    Run({harness::ChooseOpen, key('E', false, true), key('I'),
         [&](DibWindow& w) { EXPECT_EQ(harness::BlockOf(w), InvertedTable(dib, 4)); },
         key('Z', true), [&](DibWindow& w) { EXPECT_EQ(harness::BlockOf(w), dib); },
         key('E', false, true), key('R'),
         [&](DibWindow& w) { EXPECT_EQ(harness::BlockOf(w), InvertedTable(dib, 4)); },
         key('E', false, true), key('U'),
         [&](DibWindow& w) { EXPECT_EQ(harness::BlockOf(w), dib); }, key('Y', true),
         [&](DibWindow& w) { EXPECT_EQ(harness::BlockOf(w), InvertedTable(dib, 4)); }});
    EXPECT_EQ(stepsRun, 14u);
}

// A picture from another program pasted over the opened file, then undone:
// the opened image, its title and its saved state come back; redone, the
// picture again.
TEST_F(UndoTest, PastedPictureUndoneGivesTheOpenedFileBack) {
    const Bytes original = FileOf(EightBit());
    files = {Write("E.BMP", original), Path("SAVED.BMP")};
    qtbackend::testing::Picture picture{3, 2, {}};
    for (int i = 0; i < 6; ++i)
        picture.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 0x203040));
    const Bytes png = qtbackend::testing::EncodePicture(picture, "PNG");
    ASSERT_FALSE(png.empty());
    Bytes pasted;
    Run({harness::ChooseOpen,
         [&](DibWindow& w) {
             automation::PutForeignClipboard({{"image/png", png}});
             EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_PASTE));
         },
         [&](DibWindow& w) {
             pasted = harness::BlockOf(w);
             ASSERT_EQ(pasted.size(), 40u + 12u * 2u);  // 3 x 2 at the display's 24 bits
             EXPECT_EQ(harness::Title(w), "Pixmend");
         },
         Undo,
         [&](DibWindow& w) {
             EXPECT_EQ(harness::Title(w), "Pixmend : E.BMP");
             EXPECT_EQ(w.saved, 1);
             EXPECT_TRUE(CanRedo(w));
         },
         SaveAs, Redo,
         [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), pasted);
             EXPECT_EQ(harness::Title(w), "Pixmend");
             EXPECT_EQ(w.saved, 0);
         }});
    EXPECT_EQ(stepsRun, 8u);
    EXPECT_EQ(harness::ReadAll(Path("SAVED.BMP")), original);
}

// The commands that change the document, each answered so that it does.
struct ChangeCase {
    const char* name;
    harness::Step change;
};

harness::Step SizeTo(SHORT width, SHORT height) {
    return harness::CommandWithDialog(IDM_SIZE, "SizeDlg", [=](HWND d, DibWindow&) {
        SetDlgItemInt(d, kWidthField, static_cast<UINT>(width), FALSE);
        SetDlgItemInt(d, kHeightField, static_cast<UINT>(height), FALSE);
        automation::ClickButton(d, 102);  // mirrored too
        automation::ClickButton(d, IDOK);
    });
}

harness::Step Mono(harness::MonoAnswer answer) {
    return [answer](DibWindow& w) {
        harness::AnswerMono(answer);
        EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_MONO));
    };
}

const ChangeCase kChanges[] = {
    {"change_size", SizeTo(40, 3)},
    {"change_size_same_size", SizeTo(16, 8)},
    {"change_palette", harness::CommandWithDialog(IDM_PALETTE, "PaletteDlg",
                                                  [](HWND d, DibWindow&) {
                                                      automation::ClickButton(d, kSolidColors);
                                                      automation::ClickButton(d, IDOK);
                                                  })},
    {"invert", Invert},
    {"threshold", Mono(harness::MonoAnswer("100"))},
    {"dither", Mono(harness::MonoAnswer("128", true))},
    {"paste",
     [](DibWindow& w) {
         const Bytes other = harness::MakeDib(5, 5, 24, {}, [](LONG x, LONG) { return x * 999u; });
         automation::PutForeignClipboard({{"image/bmp", harness::MakeFile(other)}});
         EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_PASTE));
     }},
};

class EveryChange : public UndoTest, public ::testing::WithParamInterface<ChangeCase> {};

// On a 4-bit display, where Change Size and the palette's solid colours
// change the table as well. Undo gives the block back byte for byte, and its
// saved state; Redo the changed block; Ctrl+Shift+Z redoes as Ctrl+Y does.
TEST_P(EveryChange, UndoneAndRedoneByteForByte) {
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(4));
    const Bytes dib = EightBit();
    files = {Write("E.BMP", harness::MakeFile(dib))};
    Bytes changed;
    Run({harness::ChooseOpen,
         [](DibWindow& w) {
             EXPECT_FALSE(CanUndo(w));
             EXPECT_FALSE(CanRedo(w));
         },
         GetParam().change,
         [&](DibWindow& w) {
             changed = harness::BlockOf(w);
             EXPECT_NE(changed, dib);
             EXPECT_EQ(w.saved, 0);
             EXPECT_TRUE(CanUndo(w));
             EXPECT_FALSE(CanRedo(w));
         },
         Undo,
         [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(w.hasImage, 1);
             EXPECT_EQ(w.saved, 1);
             EXPECT_EQ(harness::Title(w), "Pixmend : E.BMP");
             EXPECT_FALSE(CanUndo(w));
             EXPECT_TRUE(CanRedo(w));
         },
         [](DibWindow&) { automation::SendKey('Z', true, true); },
         [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), changed);
             EXPECT_EQ(w.saved, 0);
             EXPECT_TRUE(CanUndo(w));
             EXPECT_FALSE(CanRedo(w));
         }});
    EXPECT_EQ(stepsRun, 8u);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryChange, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// Commands that end without changing the document.
struct NoChangeCase {
    const char* name;
    bool trueColor;  // the image opened has no colour table
    harness::Step command;
    const char* message;  // the refusal shown, or null
};

const NoChangeCase kNoChanges[] = {
    {"change_size_cancelled", false,
     harness::CommandWithDialog(IDM_SIZE, "SizeDlg",
                                [](HWND d, DibWindow&) { automation::ClickButton(d, IDCANCEL); }),
     nullptr},
    {"change_palette_cancelled", false,
     harness::CommandWithDialog(IDM_PALETTE, "PaletteDlg",
                                [](HWND d, DibWindow&) {
                                    automation::ClickButton(d, kSolidColors);
                                    automation::ClickButton(d, IDCANCEL);
                                }),
     nullptr},
    {"monochromatic_cancelled", false, Mono(harness::MonoAnswer("100", false, false)), nullptr},
    {"invert_refused", true, Invert, "This is a True Color Bitmap\nIt cannot be inverted"},
    {"threshold_refused", true, Mono(harness::MonoAnswer("100")),
     "This is a True Color Bitmap\nUse the Dithering option to convert to mono"},
    {"palette_refused", true,
     [](DibWindow& w) { EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_PALETTE)); },
     "This is a True Color Bitmap\nThere is no palette to change"},
};

class NoChange : public UndoTest, public ::testing::WithParamInterface<NoChangeCase> {};

TEST_P(NoChange, IsNoStep) {
    const NoChangeCase& c = GetParam();
    const Bytes dib =
        c.trueColor ? harness::MakeDib(4, 4, 24, {}, [](LONG x, LONG) { return x * 0x10101u; })
                    : EightBit();
    files = {Write("E.BMP", harness::MakeFile(dib))};
    Run({harness::ChooseOpen, c.command, [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(w.saved, 1);
             EXPECT_FALSE(CanUndo(w));
             EXPECT_FALSE(CanRedo(w));
         }});
    EXPECT_EQ(stepsRun, 3u);
    if (c.message != nullptr) {
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, c.message);
    } else {
        EXPECT_TRUE(Boxes().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, NoChange, ::testing::ValuesIn(kNoChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A dither cancelled midway leaves the image and no step.
TEST_F(UndoTest, CancelledDitherIsNoStep) {
    const Bytes dib = EightBit();
    files = {Write("E.BMP", harness::MakeFile(dib))};
    harness::OnDitherRow([](HWND dialog, int row, const std::string&) {
        if (row == 2)
            automation::ClickButton(dialog, IDCANCEL);
    });
    Run({harness::ChooseOpen, Mono(harness::MonoAnswer("128", true)), [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_FALSE(CanUndo(w));
         }});
    EXPECT_EQ(stepsRun, 3u);
}

// The saved state after a run of Invert (I), Undo (Z), Redo (Y) and Save
// (S): clean only where the state shown is the one the file holds; closing
// then asks nothing, and asks otherwise.
struct SavedCase {
    const char* keys;
    WORD saved;
    bool canUndo;
    bool canRedo;
};

class SavedState : public UndoTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SavedState, FollowsTheStateShown) {
    const SavedCase& c = GetParam();
    files = {Write("E.BMP", harness::MakeFile(EightBit()))};
    std::vector<harness::Step> steps = {harness::ChooseOpen};
    for (const char* k = c.keys; *k != '\0'; ++k) {
        switch (*k) {
            case 'I':
                steps.push_back(Invert);
                break;
            case 'Z':
                steps.push_back(Undo);
                break;
            case 'Y':
                steps.push_back(Redo);
                break;
            default:
                steps.push_back([](DibWindow& w) {
                    EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_SAVE));
                });
                break;
        }
    }
    steps.push_back([&](DibWindow& w) {
        EXPECT_EQ(w.saved, c.saved);
        EXPECT_EQ(CanUndo(w), c.canUndo);
        EXPECT_EQ(CanRedo(w), c.canRedo);
        automation::ClickCloseBox(w.hwnd);
    });
    EXPECT_EQ(Run(steps), 0);
    EXPECT_EQ(stepsRun, steps.size());
    // The question, answered No, comes exactly when something is unsaved.
    EXPECT_EQ(Boxes().size(), c.saved ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SavedState,
    ::testing::Values(SavedCase{"IZ", 1, false, true}, SavedCase{"IZY", 0, true, false},
                      SavedCase{"IIZ", 0, true, true}, SavedCase{"IIZZ", 1, false, true},
                      SavedCase{"ISZ", 0, false, true}, SavedCase{"ISZY", 1, true, false},
                      SavedCase{"IZZZ", 1, false, true}, SavedCase{"IZI", 0, true, false}),
    [](const auto& info) { return std::string(info.param.keys); });

// A save that fails on the way may leave a file written in place holding
// neither image: going back to the state opened then still counts as unsaved.
TEST_F(UndoTest, AFailedSaveLeavesNoStateSaved) {
    files = {Write("E.BMP", harness::MakeFile(EightBit()))};
    const std::vector<harness::Step> steps = {
        harness::ChooseOpen, Invert,
        [](DibWindow& w) {
            kernel::FailNextCloses(1);
            EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_SAVE));
        },
        [](DibWindow& w) {
            kernel::FailNextCloses(0);
            Undo(w);
        },
        [](DibWindow& w) {
            EXPECT_EQ(w.saved, 0);
            automation::ClickCloseBox(w.hwnd);
        }};
    EXPECT_EQ(Run(steps), 0);
    EXPECT_EQ(stepsRun, steps.size());
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, "Writing error");
    EXPECT_EQ(Boxes()[1].text, "Do you want to save this bitmap?");
}

// A change after Undo drops what could be redone.
TEST_F(UndoTest, ChangeAfterUndoDropsTheRedo) {
    const Bytes dib = EightBit();
    files = {Write("E.BMP", harness::MakeFile(dib))};
    Run({harness::ChooseOpen, SizeTo(8, 8), Undo, Invert,
         [&](DibWindow& w) {
             EXPECT_FALSE(CanRedo(w));
             EXPECT_EQ(harness::BlockOf(w), InvertedTable(dib, 4));
         },
         Undo,
         [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_FALSE(CanUndo(w));
         }});
    EXPECT_EQ(stepsRun, 7u);
}

// Open ends the history once a file is chosen; a cancelled dialog keeps it.
TEST_F(UndoTest, OpenEndsTheHistory) {
    const std::string file = Write("E.BMP", harness::MakeFile(EightBit()));
    files = {file, std::nullopt, file};
    Run({harness::ChooseOpen, Invert, harness::ChooseOpen,
         [](DibWindow& w) {
             EXPECT_TRUE(CanUndo(w));
             EXPECT_EQ(w.saved, 0);
         },
         harness::ChooseOpen,
         [](DibWindow& w) {
             EXPECT_FALSE(CanUndo(w));
             EXPECT_FALSE(CanRedo(w));
             EXPECT_EQ(w.saved, 1);
         }});
    EXPECT_EQ(stepsRun, 6u);
    // Each Open over the inverted image asked first.
    EXPECT_EQ(Boxes().size(), 2u);
}

// A paste that fails once the image is discarded leaves no image; Undo brings
// the image back.
TEST_F(UndoTest, FailedPasteUndone) {
    const Bytes dib = EightBit();
    files = {Write("E.BMP", harness::MakeFile(dib))};
    Run({harness::ChooseOpen,
         [](DibWindow& w) {
             automation::PutForeignClipboard({{"image/png", {}}});
             EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_PASTE));
         },
         [](DibWindow& w) {
             EXPECT_EQ(w.hasImage, 0);
             EXPECT_TRUE(CanUndo(w));
         },
         Undo,
         [&](DibWindow& w) {
             EXPECT_EQ(w.hasImage, 1);
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(w.saved, 1);
             EXPECT_EQ(harness::Title(w), "Pixmend : E.BMP");
         }});
    EXPECT_EQ(stepsRun, 5u);
}

// A paste with no image before it: Undo goes back to no image.
TEST_F(UndoTest, PasteIntoNoImageUndone) {
    const Bytes other = harness::MakeDib(5, 5, 24, {}, [](LONG x, LONG) { return x * 999u; });
    Run({[&](DibWindow& w) {
             automation::PutForeignClipboard({{"image/bmp", harness::MakeFile(other)}});
             EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_PASTE));
         },
         Undo,
         [](DibWindow& w) {
             EXPECT_EQ(w.hasImage, 0);
             EXPECT_EQ(w.hDib, nullptr);
             EXPECT_TRUE(automation::InspectMenuItem(w.hwnd, IDM_SAVE).grayed);
         },
         Redo, [&](DibWindow& w) { EXPECT_EQ(harness::BlockOf(w), other); }});
    EXPECT_EQ(stepsRun, 5u);
}

// After a size change is undone the view shows the old size: the frame lies
// just right of the old width again.
TEST_F(UndoTest, UndoneSizeChangeIsShown) {
    constexpr DWORD kColour = 0x336699;
    files = {Write("E.BMP", harness::MakeFile(harness::MakeDib(100, 80, 8, {kColour},
                                                               [](LONG, LONG) { return 0u; })))};
    auto row = [](DibWindow& w) {
        std::vector<std::uint32_t> px;
        EXPECT_TRUE(automation::ReadClientPixels(w.view->hwnd, RECT{98, 10, 151, 11}, px));
        return px;
    };
    Run({harness::ChooseOpen, SizeTo(300, 240),
         [&](DibWindow& w) {
             const std::vector<std::uint32_t> px = row(w);
             ASSERT_EQ(px.size(), 53u);
             EXPECT_EQ(px[52], kColour);
         },
         Undo,
         [&](DibWindow& w) {
             const std::vector<std::uint32_t> px = row(w);
             ASSERT_EQ(px.size(), 53u);
             EXPECT_EQ(px[1], kColour);   // column 99
             EXPECT_EQ(px[2], 0u);        // the frame
             EXPECT_NE(px[52], kColour);  // the background
         }});
    EXPECT_EQ(stepsRun, 5u);
}

// How many steps a memory limit leaves: the blocks kept fit a quarter of it,
// and one step is kept whatever its size. Pastes keep whole blocks; Invert
// keeps the colour table alone.
struct BudgetCase {
    const char* name;
    bool paste;
    int steps;  // whole blocks the budget holds
    int undoable;
};

class Budget : public UndoTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(Budget, FitsAQuarterOfTheLimit) {
    const BudgetCase& c = GetParam();
    // Five changes, each to a picture of its own colour (0: the file).
    auto picture = [&c](int n) {
        const DWORD colour = 0x010203u * static_cast<DWORD>(n);
        return c.paste ? harness::MakeDib(16, 8, 24, {}, [=](LONG, LONG) { return colour; })
                       : harness::MakeDib(16, 8, 8, {colour}, [](LONG, LONG) { return 0u; });
    };
    const Bytes dib = picture(0);
    files = {Write("E.BMP", harness::MakeFile(dib))};
    // A step costs its block and a 64-byte record.
    const std::uint64_t step = dib.size() + 64;
    const std::uint64_t limit =
        c.steps > 0 ? 4 * step * static_cast<std::uint64_t>(c.steps) + 3 : dib.size() + 16;
    int undone = 0;
    std::vector<harness::Step> steps = {harness::ChooseOpen,
                                        [=](DibWindow&) { kernel::SetMemoryLimit(limit); }};
    for (int i = 1; i <= 5; ++i) {
        steps.push_back([&, i](DibWindow& w) {
            if (c.paste) {
                automation::PutForeignClipboard({{"image/bmp", harness::MakeFile(picture(i))}});
                EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_PASTE));
            } else {
                Invert(w);
            }
        });
    }
    for (int i = 0; i < 6; ++i) {
        steps.push_back([&](DibWindow& w) {
            if (CanUndo(w)) {
                ++undone;
                Undo(w);
            }
        });
    }
    steps.push_back([&](DibWindow& w) {
        const int changes = 5 - undone;
        if (c.paste) {
            EXPECT_EQ(harness::BlockOf(w), picture(changes));
        } else {
            EXPECT_EQ(harness::BlockOf(w), changes % 2 != 0 ? InvertedTable(dib, 1) : dib);
        }
    });
    Run(steps);
    EXPECT_EQ(stepsRun, steps.size());
    EXPECT_EQ(undone, c.undoable) << c.name;
    // No refusal: only the question before each paste over a pasted image.
    for (const automation::MessageBoxCall& box : Boxes())
        EXPECT_EQ(box.text, "Do you want to save this bitmap?");
}

INSTANTIATE_TEST_SUITE_P(Limits, Budget,
                         ::testing::Values(BudgetCase{"three", true, 3, 3},
                                           BudgetCase{"one", true, 1, 1},
                                           BudgetCase{"below_one", true, 0, 1},
                                           BudgetCase{"tables", false, 2, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// No memory for the copy of the table (four entries) a step needs: Invert
// refuses; the image and the history stay.
TEST_F(UndoTest, NoMemoryForTheStepRefusesTheChange) {
    const Bytes dib = EightBit();
    files = {Write("E.BMP", harness::MakeFile(dib))};
    Run({harness::ChooseOpen, Invert, [&](DibWindow&) { kernel::SetMemoryLimit(15); }, Invert,
         [&](DibWindow& w) {
             kernel::SetMemoryLimit(0);
             EXPECT_EQ(harness::BlockOf(w), InvertedTable(dib, 4));
             EXPECT_EQ(w.saved, 0);
             EXPECT_TRUE(CanUndo(w));
         }});
    EXPECT_EQ(stepsRun, 5u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Out of memory");
}

}  // namespace
