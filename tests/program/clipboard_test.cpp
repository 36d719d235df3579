// Copy, Copy DIB and Paste through the real program: what goes onto the
// clipboard, what a paste makes of each kind of content, the messages and
// when they are shown, and the question before a paste.
#include "program_harness.h"
#include "tests/crc32.h"

#include "platform/gdi/display.h"
#include "platform/kernel/memory_blocks.h"

namespace {

using harness::Bytes;
using harness::MakeDib;
using harness::MakeFile;

// These texts are compared whole with what the message boxes show, so they have to match the
// program's own strings character for character.
constexpr char kQuestion[] = "Do you want to save this bitmap?";
constexpr char kNoBitmap[] = "Clipoard contains no bitmap";
constexpr char kCannotPaste[] = "Cannot paste this bitmap";
constexpr char kCannotCopy[] = "Cannot copy this bitmap";

// Gives neighbouring pixels different colours, so a shifted, swapped or flipped row shows up.
// Pixel (1, 1) is 0x0A1020 + 0x300000 + 0x000C05 = 0x3A1C25. Red reaches 0xFA at x = 5 and would
// run past 24 bits from x = 6 on, so tests that compare colours stay within 6 columns; the 40 x 40
// images serve for their size.
Bytes Colors24(LONG w, LONG h) {
    return MakeDib(w, h, 24, {}, [](LONG x, LONG y) {
        return static_cast<DWORD>(0x0A1020u + 0x300000u * x + 0x000C05u * y);
    });
}

// The table has four entries, not the sixteen that 4 bits allow, so it takes 16 bytes. The indices
// run diagonally, 0 1 2 3 0 and so on, starting one further in each row.
Bytes Indexed4(LONG w, LONG h) {
    return MakeDib(w, h, 4, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
                   [](LONG x, LONG y) { return static_cast<DWORD>((x + y) % 4); });
}

// A block holding `bytes`, the caller's.
HGLOBAL BlockWith(const Bytes& bytes) {
    // The block is movable, so the handle has to be locked to get an address and unlocked again
    // before it is handed on.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    // An empty `bytes` may have a null data pointer, which memcpy must not be given even for a
    // length of 0.
    if (p != nullptr && !bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// Puts a DIB and/or a device bitmap on the clipboard as another window of
// the program would.
void PutOwn(HWND owner, const Bytes* dib, HBITMAP bitmap) {
    ASSERT_TRUE(OpenClipboard(owner));
    // Emptying makes `owner` the clipboard's owner and drops the earlier content, so it has to
    // come before the data is set.
    ASSERT_TRUE(EmptyClipboard());
    if (dib != nullptr) {
        // Once set, the block belongs to the clipboard and must not be freed here. A failure is
        // noted with EXPECT, not ASSERT, so that the function still goes on to close the
        // clipboard.
        EXPECT_NE(SetClipboardData(CF_DIB, BlockWith(*dib)), nullptr);
    }
    if (bitmap != nullptr) {
        EXPECT_NE(SetClipboardData(CF_BITMAP, bitmap), nullptr);
    }
    ASSERT_TRUE(CloseClipboard());
}

void PutForeignBmp(const Bytes& file) {
    automation::PutForeignClipboard({{"image/bmp", file}});
}

// Finds out by trying: opening fails while some window holds the clipboard. It must not be called
// between an OpenClipboard and its CloseClipboard where the probe itself could succeed.
bool ClipboardIsOpen() {
    if (!OpenClipboard(nullptr))
        return true;
    // Undoes the probe; left open, the clipboard would refuse the commands that follow.
    CloseClipboard();
    return false;
}

// Runs the program with scripted steps. Message boxes take their answers from the front of
// `answers`; once that is empty, a Yes/No/Cancel box gets No and any other box gets OK, so a test
// that expects no question need not prepare for one.
class ClipboardTest : public harness::ProgramTest {
  protected:
    void SetUp() override {
        harness::ProgramTest::SetUp();
        // Every message box notes whether the clipboard was open under it.
        automation::OnMessageBox([this](const automation::MessageBoxCall& call) -> SHORT {
            // Noted before the answer is given, while the box still counts as shown.
            openUnder.push_back(ClipboardIsOpen());
            if (!answers.empty()) {
                SHORT a = answers.front();
                answers.pop_front();
                return a;
            }
            return (call.style & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : IDOK;
        });
    }
    void TearDown() override {
        // The memory limit and the display depth are global and would carry over into the next
        // test. They are reset before the base class cleans up, so that its work does not run
        // under a test's limit.
        kernel::SetMemoryLimit(0);
        gdi::SetDisplayBitsPerPixel(24);
        harness::ProgramTest::TearDown();
    }

    // Opens `dib` as DOC.BMP.
    harness::Step OpenDoc(const Bytes& dib) {
        // The file is written and its name queued when the step list is built, not when the step
        // runs. Names for later dialogs must therefore be queued after this call, in the order the
        // dialogs come up.
        files.push_back(Write("DOC.BMP", MakeFile(dib)));
        return harness::ChooseOpen;
    }

    static harness::Step Choose(UINT command) {
        // The command is captured by value because the step runs after Choose has returned.
        return [command](DibWindow& w) {
            EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, command));
        };
    }

    // Entry i belongs to box i of Boxes(), as the handler adds one entry per box.
    std::vector<bool> openUnder;
};

// Copy DIB then Paste gives the same bytes; Save still goes to the file.
TEST_F(ClipboardTest, CopyDibThenPasteKeepsBytesAndName) {
    const Bytes dib = Indexed4(7, 5);
    // Filled inside a step and compared after Run, when the window it came from is gone.
    Bytes pasted;
    Run({OpenDoc(dib), Choose(IDM_COPYDIB), Choose(IDM_PASTE), [&](DibWindow& w) {
             pasted = harness::BlockOf(w);
             EXPECT_EQ(w.hasImage, 1);
             // A pasted image counts as changed, although its bytes equal those of the file.
             EXPECT_EQ(w.saved, 0);
             EXPECT_EQ(harness::Title(w), "Pixmend");
             // The title has lost the name, but the window keeps it; that is what lets Save go to
             // the file without asking.
             EXPECT_EQ(std::string(w.fileName), Path("DOC.BMP"));
             // Save goes to the opened file, without a dialog.
             std::filesystem::remove(Path("DOC.BMP"));
             // The file was removed just before, so what is read back below can only come from
             // this Save.
             automation::ChooseMenuCommand(w.hwnd, IDM_SAVE);
         }});
    EXPECT_EQ(pasted, dib);
    const Bytes saved = harness::ReadAll(Path("DOC.BMP"));
    // 14 bytes is the size of a BMP file header, which stands in front of the block in the file.
    ASSERT_EQ(saved.size(), dib.size() + 14);
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), saved.begin() + 14));
    EXPECT_EQ(automation::FileDialogLog().size(), 1u);  // the Open only
    EXPECT_TRUE(Boxes().empty());                       // a clean image goes without a question
}

// The view is named for a screen reader by the file the title shows:
// "Image" once a paste leaves the title without one, the new file's name
// after Save As.
TEST_F(ClipboardTest, ViewIsNamedByTheFileTheTitleShows) {
    const Bytes dib = Indexed4(7, 5);
    // The same step runs three times and adds the view's name after the open, after the paste and
    // after Save As.
    std::vector<std::string> names;
    auto name = [&](DibWindow& w) { names.push_back(automation::WindowText(w.view->hwnd)); };
    Run({OpenDoc(dib), name, Choose(IDM_COPYDIB), Choose(IDM_PASTE), name,
         [&](DibWindow& w) {
             // Queued for the dialog that the next line brings up.
             files.push_back(Path("NEW.BMP"));
             automation::ChooseMenuCommand(w.hwnd, IDM_SAVEAS);
         },
         name});
    EXPECT_EQ(names, (std::vector<std::string>{"DOC.BMP", "Image", "NEW.BMP"}));
}

// `offBits` is where the pixels start in the file: file header, info header and colour table added
// up. Four colours give 14 + 40 + 4 * 4 = 70, a full 8-bit table 14 + 40 + 256 * 4 = 1078.
struct FileHeaderCase {
    const char* name;
    Bytes dib;
    DWORD offBits;
};

class CopyDibFile : public ClipboardTest, public ::testing::WithParamInterface<FileHeaderCase> {};

// Copy DIB offers other programs a BMP file: the header Save would write,
// then the block.
TEST_P(CopyDibFile, HeaderAsSaveWritesIt) {
    const FileHeaderCase& c = GetParam();
    Run({OpenDoc(c.dib), Choose(IDM_COPYDIB)});
    const Bytes bmp = automation::DesktopClipboardBytes("image/bmp");
    ASSERT_EQ(bmp.size(), c.dib.size() + 14);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(harness::Get32(bmp, 2), c.dib.size() + 14);
    // The two reserved words, read together.
    EXPECT_EQ(harness::Get32(bmp, 6), 0u);
    EXPECT_EQ(harness::Get32(bmp, 10), c.offBits);
    EXPECT_TRUE(std::equal(c.dib.begin(), c.dib.end(), bmp.begin() + 14));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CopyDibFile,
    ::testing::Values(FileHeaderCase{"bits24", Colors24(5, 3), 14 + 40},
                      FileHeaderCase{"bits4_four_colours", Indexed4(5, 3), 14 + 40 + 16},
                      FileHeaderCase{"bits8_full_table",
                                     MakeDib(3, 2, 8, std::vector<DWORD>(256, 0x123456),
                                             [](LONG x, LONG) { return static_cast<DWORD>(x); }),
                                     14 + 40 + 1024}),
    [](const auto& info) { return std::string(info.param.name); });

// The clipboard must hold a copy of its own: the image's block is replaced by another file and the
// windows are closed before the content is read.
TEST_F(ClipboardTest, ContentOutlivesTheImage) {
    const Bytes dib = Colors24(4, 4);
    Run({OpenDoc(dib), Choose(IDM_COPYDIB), [&](DibWindow& w) {
             // Another file replaces the image.
             files.push_back(Write("OTHER.BMP", MakeFile(Indexed4(2, 2))));
             harness::ChooseOpen(w);
         }});
    // The program's windows are gone; what it copied is still there.
    const Bytes bmp = automation::DesktopClipboardBytes("image/bmp");
    ASSERT_EQ(bmp.size(), dib.size() + 14);
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), bmp.begin() + 14));
}

TEST_F(ClipboardTest, BothFormatsOfferedPastesTheDib) {
    const Bytes dib = Indexed4(6, 3);
    Bytes pasted;
    // The two formats differ in size, so the result tells which one was used: the DIB has 40 + 16
    // + 3 * 4 = 68 bytes, while the 9 x 9 bitmap would make 40 + 8 + 9 * 4 = 84.
    Run({[&](DibWindow& w) { PutOwn(w.hwnd, &dib, CreateBitmap(9, 9, 1, 1, nullptr)); },
         Choose(IDM_PASTE), [&](DibWindow& w) { pasted = harness::BlockOf(w); }});
    EXPECT_EQ(pasted, dib);
}

// `blockSize` is header, colour table and rows, with rows padded to 4 bytes. For 10 x 10 at four
// planes, a row is 40 bits or 5 bytes, padded to 8, so the block is 40 + 16 * 4 + 10 * 8 = 184.
struct BitmapCase {
    const char* name;
    SHORT width, height;
    UINT planes, bits;
    DWORD blockSize;
    WORD colors;
};

class BitmapPaste : public ClipboardTest, public ::testing::WithParamInterface<BitmapCase> {};

TEST_P(BitmapPaste, BlockSizeHeaderAndTable) {
    const BitmapCase& c = GetParam();
    Bytes block;
    Run({[&](DibWindow& w) {
             PutOwn(w.hwnd, nullptr, CreateBitmap(c.width, c.height, c.planes, c.bits, nullptr));
         },
         Choose(IDM_PASTE), [&](DibWindow& w) { block = harness::BlockOf(w); }});
    ASSERT_EQ(block.size(), c.blockSize) << c.name;
    // Starts as zeros and gets five fields, so the comparison also requires compression, image
    // size, resolution and colour counts to be 0.
    Bytes header(40, 0);
    harness::Put32(header, 0, 40);
    harness::Put32(header, 4, static_cast<DWORD>(c.width));
    // The height is positive, which in a DIB means that the bottom row is stored first.
    harness::Put32(header, 8, static_cast<DWORD>(c.height));
    harness::Put16(header, 12, 1);
    // A DIB has one plane, so the planes of the device bitmap turn into bits per pixel: 4 planes
    // of 1 bit become 4 bits.
    harness::Put16(header, 14, static_cast<WORD>(c.planes * c.bits));
    EXPECT_TRUE(std::equal(header.begin(), header.end(), block.begin())) << c.name;
    // The table's colours are compared for the two-colour bitmap alone; for the others its length
    // is covered by the block size.
    if (c.colors == 2) {
        // Black, then white.
        EXPECT_EQ(harness::Get32(block, 40), 0x000000u);
        EXPECT_EQ(harness::Get32(block, 44), 0xFFFFFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BitmapPaste,
    ::testing::Values(BitmapCase{"one_bit_17x5", 17, 5, 1, 1, 40 + 8 + 20, 2},
                      BitmapCase{"four_planes_10x10", 10, 10, 4, 1, 40 + 64 + 80, 16},
                      BitmapCase{"eight_bits_3x2", 3, 2, 1, 8, 40 + 1024 + 8, 256}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipboardTest, OneBitRowsFollowTheTable) {
    // Rows of the device bitmap are word-aligned, top row first: 17 pixels
    // take 4 bytes, of which the DIB keeps 3 (and pads to 4).
    const BYTE bits[] = {
        0x80, 0x00, 0x80, 0x00,  // pixel 0 and 16 set
        0xFF, 0xFF, 0x80, 0x00,  // all 17 set
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xAA, 0xAA, 0x80, 0x00,
    };
    const kernel::TrustedRange trusted(bits, sizeof bits);
    Bytes block;
    Run({[&](DibWindow& w) { PutOwn(w.hwnd, nullptr, CreateBitmap(17, 5, 1, 1, bits)); },
         Choose(IDM_PASTE), [&](DibWindow& w) { block = harness::BlockOf(w); }});
    // 40 for the header, 8 for two table entries and 5 rows of 4 bytes.
    ASSERT_EQ(block.size(), 68u);
    // Bottom-up: the last device row comes first, at 48.
    const Bytes expected = {0xAA, 0xAA, 0x80, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0xFF, 0xFF, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00};
    // A set bit stays set, as table entry 1 is white. A table in the other order would need the
    // bits inverted.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin() + 48));
}

struct DisplayCase {
    const char* name;
    int bits;
};

class DisplayPaste : public ClipboardTest, public ::testing::WithParamInterface<DisplayCase> {};

// Copy makes a bitmap of the display's format; with CF_BITMAP alone on the
// clipboard, Paste makes a DIB of that format, rows right after the header.
TEST_P(DisplayPaste, DirectColourRowsBeginAt40) {
    const DisplayCase& c = GetParam();
    // Set before Run, so the program starts on a display of this depth.
    ASSERT_TRUE(gdi::SetDisplayBitsPerPixel(c.bits));
    const Bytes dib = Colors24(3, 2);
    Bytes block;
    // Starts as true so that the check below fails if the step never runs.
    bool dibOffered = true;
    Run({OpenDoc(dib), Choose(IDM_COPY),
         [&](DibWindow&) { dibOffered = IsClipboardFormatAvailable(CF_DIB) != FALSE; },
         Choose(IDM_PASTE), [&](DibWindow& w) { block = harness::BlockOf(w); }});
    EXPECT_FALSE(dibOffered);
    // Three pixels take 6, 9 or 12 bytes at 16, 24 or 32 bits, padded to 8, 12 and 12. The blocks
    // are thus 56, 64 and 64 bytes, with no room for a colour table or masks.
    const DWORD row = DibRowBytes(3, static_cast<WORD>(c.bits));
    ASSERT_EQ(block.size(), 40 + 2 * row) << c.name;
    EXPECT_EQ(harness::Get32(block, 0), 40u);
    // The low byte of the header's bit count.
    EXPECT_EQ(block[14], c.bits);
    // Each pixel of the bottom row, in the layout of the bit count.
    for (LONG x = 0; x < 3; ++x) {
        // The source has 24 bits and no table, so its bottom row begins right after the 40-byte
        // header, three bytes a pixel in the order blue, green, red.
        const std::size_t off = 40 + 3 * static_cast<std::size_t>(x);  // source bottom row
        const BYTE b = dib[off], g = dib[off + 1], r = dib[off + 2];
        if (c.bits == 16) {
            const WORD v = static_cast<WORD>(block[40 + 2 * x] | (block[41 + 2 * x] << 8));
            // Five bits a colour, red on top. The first pixel of the bottom row is 0x0A1C25: red
            // 0x0A gives 1, green 0x1C gives 3, blue 0x25 gives 4, so the word is 0x0464.
            EXPECT_EQ(v, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)) << c.name << " x " << x;
        } else {
            // 3 or 4 bytes a pixel. At 32 bits the fourth byte is left unchecked.
            const std::size_t step = c.bits / 8;
            EXPECT_EQ(block[40 + step * x], b) << c.name << " x " << x;
            EXPECT_EQ(block[41 + step * x], g) << c.name << " x " << x;
            EXPECT_EQ(block[42 + step * x], r) << c.name << " x " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, DisplayPaste,
                         ::testing::Values(DisplayCase{"16_bits", 16}, DisplayCase{"24_bits", 24},
                                           DisplayCase{"32_bits", 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipboardTest, PastedImageIsShown) {
    const Bytes dib = Colors24(6, 4);
    std::vector<std::uint32_t> px;
    Run({[&](DibWindow& w) { PutOwn(w.hwnd, &dib, nullptr); }, Choose(IDM_PASTE),
         [&](DibWindow& w) {
             ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, 6, 4}, px));
         }});
    // A failed ASSERT inside the step leaves just the step, so the size is checked again before
    // the pixels are indexed.
    ASSERT_EQ(px.size(), 24u);
    for (LONG y = 0; y < 4; ++y) {
        for (LONG x = 0; x < 6; ++x) {
            const std::uint32_t want = 0x0A1020u + 0x300000u * x + 0x000C05u * y;
            // The top byte holds no colour and is masked off. Row 0 is the top of the view, which
            // also proves that the bottom-up rows are drawn the right way round.
            EXPECT_EQ(px[static_cast<std::size_t>(y * 6 + x)] & 0xFFFFFFu, want) << x << "," << y;
        }
    }
}

// The question before a paste replaces a changed image.
struct PromptCase {
    const char* name;
    SHORT answer;
    enum { Written, DialogCancelled, WriteFails } save;
    bool pasted;
};

class PastePrompt : public ClipboardTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PastePrompt, Answers) {
    const PromptCase& c = GetParam();
    const Bytes original = Colors24(3, 3);
    const Bytes incoming = Indexed4(5, 2);
    answers = {c.answer};
    bool closedAfter = false;
    Bytes block;
    WORD saved = 0;
    Run({OpenDoc(original),
         [&](DibWindow& w) {
             PutOwn(w.hwnd, &incoming, nullptr);
             // Marks the opened image as changed without editing it, which is what brings up the
             // question.
             w.saved = 0;
             if (c.save == PromptCase::DialogCancelled) {
                 // With no file name Save has to ask for one, and the empty entry in `files`
                 // cancels that dialog.
                 w.fileName[0] = '\0';
                 files.push_back(std::nullopt);
             } else if (c.save == PromptCase::WriteFails) {
                 // A Linux device on which every write fails for lack of space.
                 std::strcpy(w.fileName, "/dev/full");
             }
             automation::ChooseMenuCommand(w.hwnd, IDM_PASTE);
         },
         [&](DibWindow& w) {
             closedAfter = !ClipboardIsOpen();
             block = harness::BlockOf(w);
             saved = w.saved;
             EXPECT_EQ(w.hasImage, 1);
             // The title still shows DOC.BMP when nothing was pasted, even where the step above
             // altered the window's file name, because it is not set anew.
             EXPECT_EQ(harness::Title(w), c.pasted ? "Pixmend" : "Pixmend : DOC.BMP") << c.name;
         }});
    EXPECT_TRUE(closedAfter) << c.name;
    EXPECT_EQ(block, c.pasted ? incoming : original) << c.name;
    // 0 either way: a pasted image is unsaved, and one that was kept is still changed.
    EXPECT_EQ(saved, 0);
    // At least one, since a failed save may put up a box of its own after the question.
    ASSERT_GE(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kQuestion);
    EXPECT_EQ(Boxes()[0].style, MB_ICONQUESTION | MB_YESNOCANCEL);
    EXPECT_TRUE(openUnder[0]);  // asked with the clipboard open
}

INSTANTIATE_TEST_SUITE_P(
    BeforePaste, PastePrompt,
    ::testing::Values(PromptCase{"cancel", IDCANCEL, PromptCase::Written, false},
                      PromptCase{"no", IDNO, PromptCase::Written, true},
                      PromptCase{"yes_saved", IDYES, PromptCase::Written, true},
                      PromptCase{"yes_dialog_cancelled", IDYES, PromptCase::DialogCancelled, false},
                      PromptCase{"yes_write_fails", IDYES, PromptCase::WriteFails, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipboardTest, YesSavesBeforeThePaste) {
    const Bytes original = Colors24(3, 3);
    const Bytes incoming = Indexed4(5, 2);
    answers = {IDYES};
    Run({OpenDoc(original), [&](DibWindow& w) {
             PutOwn(w.hwnd, &incoming, nullptr);
             w.saved = 0;
             // With the file gone, its content below shows that the old image was written, not the
             // incoming one.
             std::filesystem::remove(Path("DOC.BMP"));
             automation::ChooseMenuCommand(w.hwnd, IDM_PASTE);
         }});
    EXPECT_EQ(harness::ReadAll(Path("DOC.BMP")), MakeFile(original));  // 24 bits: offset 54
}

// A 12-byte header is pasted unchanged; Save writes it and reports an error.
TEST_F(ClipboardTest, CoreHeaderPastedSaveFails) {
    // A core header (12 bytes), two colours, 8 x 2 pixels at one bit.
    Bytes dib = {12, 0, 0,    0,    8,    0,    2, 0, 1, 0,    1, 0, 0,
                 0,  0, 0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 0x0F, 0, 0, 0};
    Bytes pasted;
    // The image comes from the clipboard and no file was opened, so Save needs a name from a
    // dialog.
    files = {Path("CORE.BMP")};
    Run({[&](DibWindow&) { PutForeignBmp(MakeFile(dib)); }, Choose(IDM_PASTE),
         [&](DibWindow& w) {
             pasted = harness::BlockOf(w);
             automation::ChooseMenuCommand(w.hwnd, IDM_SAVE);
         }});
    EXPECT_EQ(pasted, dib);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Writing error");
    // Written out in full all the same.
    EXPECT_EQ(harness::ReadAll(Path("CORE.BMP")).size(), dib.size() + 14);
}

TEST_F(ClipboardTest, ForeignBmpAfterItsFileHeader) {
    const Bytes dib = Colors24(5, 2);
    Bytes file = MakeFile(dib);
    harness::Put32(file, 2, 99);  // the file header's fields are not trusted
    // An offset of 1 would point into the file header itself. The paste must take the block from
    // byte 14 whatever this field says.
    harness::Put32(file, 10, 1);
    Bytes pasted;
    Run({[&](DibWindow&) { PutForeignBmp(file); }, Choose(IDM_PASTE),
         [&](DibWindow& w) { pasted = harness::BlockOf(w); }});
    EXPECT_EQ(pasted, dib);
}

TEST_F(ClipboardTest, FailedCopyEmptiesClipboard) {
    Bytes noWidth = Colors24(4, 2);
    // Width 0 in the header: the file still opens, but no bitmap can be made from it.
    harness::Put32(noWidth, 4, 0);
    bool dib = true, bitmap = true;
    // Put there so that the emptying can be seen; without it the clipboard would be empty from the
    // start.
    Run({OpenDoc(noWidth), [&](DibWindow&) { PutForeignBmp(MakeFile(Colors24(2, 2))); },
         Choose(IDM_COPY),
         [&](DibWindow& w) {
             dib = IsClipboardFormatAvailable(CF_DIB) != FALSE;
             bitmap = IsClipboardFormatAvailable(CF_BITMAP) != FALSE;
             EXPECT_TRUE(automation::InspectMenuItem(w.hwnd, IDM_PASTE).grayed);
             EXPECT_EQ(w.hasImage, 1);
         }});
    EXPECT_FALSE(dib);
    EXPECT_FALSE(bitmap);
    EXPECT_TRUE(automation::DesktopClipboardTypes().empty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kCannotCopy);
    EXPECT_EQ(Boxes()[0].caption, "Pixmend");
    EXPECT_EQ(Boxes()[0].style, MB_ICONEXCLAMATION);
    EXPECT_TRUE(openUnder[0]);
}

TEST_F(ClipboardTest, CopyDibNoMemoryKeepsClipboard) {
    const Bytes dib = Colors24(40, 40);
    const Bytes before = MakeFile(Colors24(2, 2));
    Run({OpenDoc(dib), [&](DibWindow&) { PutForeignBmp(before); },
         [&](DibWindow& w) {
             // One byte less than the copy needs. The limit comes after the open, which needs
             // memory for the image itself.
             kernel::SetMemoryLimit(dib.size() - 1);
             automation::ChooseMenuCommand(w.hwnd, IDM_COPYDIB);
         }});
    // Unlike a failed Copy, this leaves the earlier content alone, so the block has to be obtained
    // before the clipboard is emptied.
    EXPECT_EQ(automation::DesktopClipboardBytes("image/bmp"), before);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, kCannotCopy);
    EXPECT_TRUE(openUnder[0]);
}

// Paste failures after the image has been discarded.
struct FailCase {
    const char* name;
    UINT copy;  // a command run first, or 0
    std::function<void()> prepare;
    const char* message;
    bool openUnderMessage;
};

class PasteFailure : public ClipboardTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(PasteFailure, LeavesNoImage) {
    const FailCase& c = GetParam();
    std::vector<harness::Step> steps = {OpenDoc(Colors24(40, 40))};
    if (c.copy != 0)
        steps.push_back(Choose(c.copy));
    steps.push_back([&](DibWindow& w) {
        c.prepare();
        automation::ChooseMenuCommand(w.hwnd, IDM_PASTE);
    });
    steps.push_back([&](DibWindow& w) {
        EXPECT_EQ(w.hasImage, 0) << c.name;
        EXPECT_EQ(w.hDib, nullptr) << c.name;
        // The image was opened and not changed, so no question comes first and the failure message
        // is the one box counted below.
        EXPECT_EQ(w.saved, 1) << c.name;  // unchanged
        EXPECT_EQ(harness::Title(w), "Pixmend") << c.name;
        EXPECT_EQ(std::string(w.fileName), Path("DOC.BMP"));
        EXPECT_FALSE(ClipboardIsOpen()) << c.name;
    });
    Run(steps);
    ASSERT_EQ(Boxes().size(), 1u) << c.name;
    EXPECT_EQ(Boxes()[0].text, c.message) << c.name;
    EXPECT_EQ(Boxes()[0].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(openUnder[0], c.openUnderMessage) << c.name;
}

// A PNG header announcing 30000 x 30000 pixels in front of almost no data.
Bytes PngBomb();

// The 40 x 40 image's block is 4840 bytes.
INSTANTIATE_TEST_SUITE_P(
    Failures, PasteFailure,
    ::testing::Values(FailCase{"dib_announced_without_data", 0,
                               [] {
                                   // The type is listed but has no bytes, so Paste is enabled and
                                   // finds nothing to read.
                                   automation::PutForeignClipboard({{"image/bmp", {}}});
                               },
                               kNoBitmap, false},
                      FailCase{"bmp_without_magic", 0,
                               [] {
                                   Bytes f = MakeFile(Colors24(2, 2));
                                   // Everything else in the file is valid; the missing "BM" alone
                                   // must make it refused.
                                   f[0] = 'X';
                                   automation::PutForeignClipboard({{"image/bmp", f}});
                               },
                               kNoBitmap, false},
                      FailCase{"picture_announced_without_data", 0,
                               [] {
                                   automation::PutForeignClipboard({{"image/png", {}}});
                               },
                               kNoBitmap, false},
                      FailCase{"picture_too_large_to_decode", 0,
                               [] {
                                   automation::PutForeignClipboard({{"image/png", PngBomb()}});
                               },
                               kNoBitmap, false},
                      FailCase{"no_memory_for_the_dib", IDM_COPYDIB,
                               [] { kernel::SetMemoryLimit(1000); }, kCannotPaste, true},
                      FailCase{"no_memory_for_the_bitmap", IDM_COPY,
                               [] { kernel::SetMemoryLimit(1000); }, kCannotPaste, true}),
    [](const auto& info) { return std::string(info.param.name); });

// PNG stores numbers with the high byte first: 30000 is 0x7530 and becomes 00 00 75 30. The four
// bytes must already exist in `b`.
void PutBig32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<BYTE>(v >> (24 - 8 * i));
}

// Decoded, the picture would take 30000 * 30000 * 3 = 2,700,000,000 bytes. The checksums are
// correct, so a decoder cannot turn it down merely as damaged.
Bytes PngBomb() {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // IHDR: 30000 x 30000, 8-bit RGB.
    Bytes ihdr = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};
    // A chunk starts with 4 bytes of length and 4 of type, so the width is at 8 and the height at
    // 12.
    PutBig32(ihdr, 8, 30000);
    PutBig32(ihdr, 12, 30000);
    ihdr.resize(ihdr.size() + 4);
    // The checksum covers type and data but not the length: 4 + 13 = 17 bytes from offset 4. It is
    // computed after the size is filled in and goes right behind the data, at 8 + 13 = 21.
    PutBig32(ihdr, 21, pictures::Crc32(ihdr.data() + 4, 17));
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    // A tiny IDAT (an empty stored zlib stream) and IEND.
    Bytes idat = {0,    0,    0,    11,   'I',  'D',  'A',  'T',  0x78, 0x01,
                  0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01};
    idat.resize(idat.size() + 4);
    // The same layout with 11 bytes of data: 4 + 11 = 15 bytes are summed and the result goes to 8
    // + 11 = 19.
    PutBig32(idat, 19, pictures::Crc32(idat.data() + 4, 15));
    png.insert(png.end(), idat.begin(), idat.end());
    Bytes iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    png.insert(png.end(), iend.begin(), iend.end());
    return png;
}

TEST_F(ClipboardTest, HeldOpenRefusesEveryCommand) {
    const Bytes dib = Colors24(3, 3);
    const Bytes before = MakeFile(Indexed4(2, 2));
    Bytes after;
    Run({OpenDoc(dib), [&](DibWindow&) { PutForeignBmp(before); },
         [&](DibWindow& w) {
             // Another window of the program holds the clipboard open.
             ASSERT_TRUE(OpenClipboard(w.view->hwnd));
             // The program's main window is refused too, so the three commands that follow cannot
             // get at the clipboard.
             EXPECT_FALSE(OpenClipboard(w.hwnd));
             automation::ChooseMenuCommand(w.hwnd, IDM_COPY);
         },
         Choose(IDM_COPYDIB), Choose(IDM_PASTE),
         [&](DibWindow& w) {
             // Paste must open the clipboard before it discards the image; otherwise the refusal
             // would cost the user the picture.
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(w.saved, 1);
             after = automation::DesktopClipboardBytes("image/bmp");
             EXPECT_TRUE(CloseClipboard());
         }});
    EXPECT_EQ(after, before);
    // A refused command does nothing and says nothing.
    EXPECT_TRUE(Boxes().empty());
}

// The bytes are not complete pictures, two letters or a single byte, so the menu has to go by the
// type's name without decoding the content.
struct OfferCase {
    const char* name;
    std::vector<std::pair<std::string, Bytes>> types;
    bool pasteEnabled;
};

class PasteMenu : public ClipboardTest, public ::testing::WithParamInterface<OfferCase> {};

// Paste follows what the desktop clipboard offers when the Edit menu opens,
// with or without an image; Copy and Copy DIB follow the image.
TEST_P(PasteMenu, FollowsTheDesktopClipboard) {
    const OfferCase& c = GetParam();
    Run({[&](DibWindow& w) {
        automation::PutForeignClipboard(c.types);
        EXPECT_EQ(!automation::InspectMenuItem(w.hwnd, IDM_PASTE).grayed, c.pasteEnabled) << c.name;
        // No file is opened in this test, so there is nothing to copy, whatever the clipboard
        // offers.
        EXPECT_TRUE(automation::InspectMenuItem(w.hwnd, IDM_COPY).grayed);
        EXPECT_TRUE(automation::InspectMenuItem(w.hwnd, IDM_COPYDIB).grayed);
    }});
}

INSTANTIATE_TEST_SUITE_P(Offers, PasteMenu,
                         ::testing::Values(OfferCase{"nothing", {}, false},
                                           OfferCase{"text", {{"text/plain", {'h', 'i'}}}, false},
                                           OfferCase{"bmp", {{"image/bmp", {'B', 'M'}}}, true},
                                           OfferCase{"png", {{"image/png", {1}}}, true},
                                           OfferCase{"jpeg", {{"image/jpeg", {1}}}, true},
                                           OfferCase{"gif", {{"image/gif", {1}}}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipboardTest, CopiesOfferImageTypes) {
    std::vector<std::string> afterCopy, afterCopyDib;
    Run({OpenDoc(Colors24(3, 2)),
         [](DibWindow& w) { EXPECT_TRUE(automation::InspectMenuItem(w.hwnd, IDM_PASTE).grayed); },
         Choose(IDM_COPY),
         [&](DibWindow& w) {
             // Grayed before the copy and enabled after it: the program's own content counts as
             // much as another program's.
             EXPECT_FALSE(automation::InspectMenuItem(w.hwnd, IDM_PASTE).grayed);
             afterCopy = automation::DesktopClipboardTypes();
         },
         Choose(IDM_COPYDIB),
         [&](DibWindow&) { afterCopyDib = automation::DesktopClipboardTypes(); }});
    // Both commands must offer both types, though Copy puts a device bitmap on the clipboard and
    // Copy DIB a DIB.
    for (const auto* types : {&afterCopy, &afterCopyDib}) {
        EXPECT_NE(std::find(types->begin(), types->end(), "image/png"), types->end());
        EXPECT_NE(std::find(types->begin(), types->end(), "image/bmp"), types->end());
    }
}

}  // namespace
