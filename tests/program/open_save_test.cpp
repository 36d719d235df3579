// File Open, Save and Save As through the real program: what is read into
// the block, what is refused and with which message, what is written.
#include "program_harness.h"

#include "platform/kernel/file_access.h"
#include "platform/kernel/memory_blocks.h"
#include "tests/kernel/small_disk.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace {

using harness::Bytes;
using harness::MakeDib;
using harness::MakeFile;

// Drives the File menu of the running program and compares the image block, title, message boxes
// and written files with what is expected. Small builders make sound and damaged DIBs in memory; a
// test writes them to its own directory and queues the dialog answers in `files` and the box
// answers in `answers` before calling Run, which hands them out from the front as the program
// asks. Steps inspect the live window, while the logs and output files are checked once Run has
// returned.
Bytes Gray8(LONG w, LONG h) {
    std::vector<DWORD> colors(256);
    for (DWORD i = 0; i < 256; ++i)
        colors[i] = i * 0x010101u;
    return MakeDib(w, h, 8, colors,
                   [](LONG x, LONG y) { return static_cast<DWORD>((x + y) & 0xFF); });
}

// A DIB of exactly `length` bytes: an 8-bit header and table, then rows
// padded with filler bytes.
Bytes DibOfLength(DWORD length) {
    // The 4 x 4 image takes 40 + 1024 + 16 = 1080 bytes, so a length above that only appends
    // filler. The header keeps saying 4 x 4, but MakeFile counts the filler in bfSize, so it
    // belongs to the DIB that must be read.
    Bytes dib = Gray8(4, 4);
    dib.resize(length, 0x5A);
    return dib;
}

class OpenTest : public harness::ProgramTest {};

struct ReadCase {
    const char* name;
    Bytes dib;
    std::size_t trailing;  // bytes after bfSize
};

class OpenReads : public harness::ProgramTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(OpenReads, BlockHoldsExactlyTheDib) {
    const ReadCase& c = GetParam();
    Bytes file = MakeFile(c.dib);
    // bfSize was set before these bytes are added, so they lie outside the DIB and must not reach
    // the block: the 10 x 7 image is 1148 bytes with or without 100 bytes behind it.
    file.insert(file.end(), c.trailing, 0xEE);
    files.push_back(Write("FLOWER.BMP", file));
    Bytes block;
    DibWindow* seen = nullptr;
    Run({harness::ChooseOpen, [&](DibWindow& w) {
             seen = &w;
             EXPECT_EQ(w.hasImage, 1);
             EXPECT_EQ(w.saved, 1);
             EXPECT_EQ(harness::Title(w), "Pixmend : FLOWER.BMP");
             EXPECT_EQ(std::string(w.fileName), Path("FLOWER.BMP"));
             block = harness::BlockOf(w);
         }});
    // The pointer is only tested for null, since the window is gone by now. It proves that the
    // checking step ran; otherwise its expectations would be skipped without a failure.
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(block, c.dib) << c.name;
    EXPECT_TRUE(Boxes().empty());
}

// The lengths sit on, one past and at twice 8192 bytes, where a chunked read could drop or repeat
// data. The 300 x 250 image is 1064 + 75000 = 76064 bytes, more than 16 bits can count.
INSTANTIATE_TEST_SUITE_P(Sizes, OpenReads,
                         ::testing::Values(ReadCase{"exact", Gray8(10, 7), 0},
                                           ReadCase{"trailing", Gray8(10, 7), 100},
                                           ReadCase{"one chunk", DibOfLength(8192), 0},
                                           ReadCase{"chunk and one", DibOfLength(8192 + 1), 3},
                                           ReadCase{"two chunks", DibOfLength(16384), 0},
                                           ReadCase{"large", Gray8(300, 250), 0}),
                         [](const auto& info) {
                             // googletest accepts only letters, digits and underscores in a
                             // parameter name, so the spaces in the readable names are replaced.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n;
                         });

struct RefuseCase {
    const char* name;
    Bytes file;
    const char* message;
};

Bytes WithBiSize(DWORD biSize) {
    Bytes dib = Gray8(4, 4);
    // Only the size field changes; the block stays as long as before, so a refusal can come from
    // that value alone.
    harness::Put32(dib, 0, biSize);
    return MakeFile(dib);
}

Bytes Truncated() {
    Bytes f = MakeFile(Gray8(8, 8));
    // bfSize still gives the full length: 1142 bytes are promised for the 8 x 8 image and 1141 are
    // there.
    f.resize(f.size() - 1);
    return f;
}

class OpenRefuses : public harness::ProgramTest,
                    public ::testing::WithParamInterface<RefuseCase> {};

// A good image is shown first, so each refusal also shows that the old image
// is discarded before the file is touched.
TEST_P(OpenRefuses, LeavesNoImage) {
    const RefuseCase& c = GetParam();
    std::string good = Write("GOOD.BMP", MakeFile(Gray8(5, 5)));
    std::string bad = Write("BAD.BMP", c.file);
    files = {good, bad};
    Run({harness::ChooseOpen, harness::ChooseOpen, [&](DibWindow& w) {
             EXPECT_EQ(w.hasImage, 0);
             EXPECT_EQ(w.hDib, nullptr);
             EXPECT_EQ(w.saved, 1);  // unchanged by a failure
             // The name already follows the refused file although the title falls back to the bare
             // program name.
             EXPECT_EQ(std::string(w.fileName), bad);
             EXPECT_EQ(harness::Title(w), "Pixmend");
             EXPECT_EQ(w.view->hCount, 0);
         }});
    ASSERT_EQ(stepsRun, 3u);
    // One box in all: the good file opens silently, and with `saved` at 1 the second Open asks no
    // question.
    ASSERT_EQ(Boxes().size(), 1u) << c.name;
    EXPECT_EQ(Boxes()[0].text, c.message);
    EXPECT_EQ(Boxes()[0].caption, "Pixmend");
    EXPECT_EQ(Boxes()[0].style, MB_ICONEXCLAMATION);
}

// A bfSize below the 14 bytes of the file header (13 or 0) is expected to give the memory message,
// while exactly 14, an empty DIB, gives the format message. The short header has 13 bytes, one too
// few, and the 3-byte DIB cannot hold even its own 4-byte size field. Sizes 12 and 16 are refused
// here; 17 is accepted in a test below, which fixes the limit between 16 and 17.
INSTANTIATE_TEST_SUITE_P(
    Failures, OpenRefuses,
    ::testing::Values(
        RefuseCase{"not_BM",
                   [] {
                       Bytes f = MakeFile(Gray8(4, 4));
                       f[0] = 'X';
                       return f;
                   }(),
                   "File format not valid"},
        RefuseCase{"short_header", Bytes{'B', 'M', 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                   "File format not valid"},
        RefuseCase{"empty", Bytes{}, "File format not valid"},
        RefuseCase{"bfSize_14", MakeFile(Bytes{}, 14), "File format not valid"},
        RefuseCase{"bfSize_13", MakeFile(Gray8(4, 4), 13), "Out of memory\nCannot open file"},
        RefuseCase{"bfSize_0", MakeFile(Gray8(4, 4), 0), "Out of memory\nCannot open file"},
        RefuseCase{"shorter_than_bfSize", Truncated(), "File format not valid"},
        RefuseCase{"dib_of_3_bytes", MakeFile(Bytes{40, 0, 0}), "File format not valid"},
        RefuseCase{"biSize_12", WithBiSize(12), "File format not valid"},
        RefuseCase{"biSize_16", WithBiSize(16), "File format not valid"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenTest, AcceptsBiSize17AndAShortBlock) {
    // 17-byte header: accepted; a 20-byte DIB whose header says 40 bytes:
    // accepted and painted without reading past the block.
    Bytes small = Gray8(4, 4);
    harness::Put32(small, 0, 17);
    // Twenty bytes reach just past the bit count at offset 14, so width, height and depth are
    // readable but there is no colour table and no pixel.
    Bytes shortDib(20, 0);
    harness::Put32(shortDib, 0, 40);
    harness::Put32(shortDib, 4, 30);
    harness::Put32(shortDib, 8, 20);
    harness::Put16(shortDib, 12, 1);
    harness::Put16(shortDib, 14, 8);
    files = {Write("A.BMP", MakeFile(small)), Write("B.BMP", MakeFile(shortDib))};
    Run({harness::ChooseOpen, [](DibWindow& w) { EXPECT_EQ(w.hasImage, 1); }, harness::ChooseOpen,
         [](DibWindow& w) {
             EXPECT_EQ(w.hasImage, 1);
             EXPECT_EQ(GlobalSize(w.hDib), 20u);
             std::vector<std::uint32_t> px;
             // The pixels come back row by row, 40 to a row, so index 5 * 40 + 30 is column 30 of
             // row 5. The rectangle is larger than the 30 x 20 image so that it takes in the
             // frame.
             RECT r{0, 0, 40, 30};
             ASSERT_TRUE(automation::ReadClientPixels(w.view->hwnd, r, px));
             // The frame sits at the header's size: column 30, row 20.
             EXPECT_EQ(px[static_cast<std::size_t>(5 * 40 + 30)], 0x000000u);
             EXPECT_EQ(px[static_cast<std::size_t>(20 * 40 + 5)], 0x000000u);
         }});
    EXPECT_TRUE(Boxes().empty());
}

// The block is asked for only once the file is known to hold bfSize bytes:
// a short file that claims more than can be had is not valid, not a lack of
// memory.
TEST_F(OpenTest, ABfSizeBeyondTheFileIsRefusedBeforeItsBlock) {
    Bytes file = MakeFile(Bytes{40, 0, 0, 0, 1, 0}, DWORD{4} << 20);
    files = {Write("CLAIMS.BMP", file)};
    kernel::SetMemoryLimit(DWORD{1} << 20);
    Run({harness::ChooseOpen});
    kernel::SetMemoryLimit(0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "File format not valid");
}

TEST_F(OpenTest, CancelChangesNothing) {
    // An empty optional is the answer of a user who cancels the dialog.
    files = {Write("KEEP.BMP", MakeFile(Gray8(6, 6))), std::nullopt};
    HGLOBAL before = nullptr;
    Run({harness::ChooseOpen, [&](DibWindow& w) { before = w.hDib; }, harness::ChooseOpen,
         [&](DibWindow& w) {
             // The same handle means that the block was not replaced. A cancelled dialog keeps the
             // image, unlike a refused file, which costs the user the old one.
             EXPECT_EQ(w.hDib, before);
             EXPECT_EQ(w.hasImage, 1);
             EXPECT_EQ(harness::Title(w), "Pixmend : KEEP.BMP");
         }});
    ASSERT_EQ(automation::FileDialogLog().size(), 2u);
    // The second dialog starts from the current file and offers *.BMP files.
    const automation::FileDialogCall& call = automation::FileDialogLog()[1];
    EXPECT_FALSE(call.save);
    EXPECT_EQ(call.initialFile, Path("KEEP.BMP"));
    EXPECT_EQ(call.filter, "*.BMP");
    EXPECT_EQ(call.flags, OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
}

class SaveTest : public harness::ProgramTest {};

struct HeaderCase {
    const char* name;
    Bytes dib;
    // Expected offset of the pixels from the start of the file, thus including the 14-byte file
    // header.
    DWORD offBits;
};

class SaveHeaders : public harness::ProgramTest,
                    public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(SaveHeaders, FileHeaderAndBlock) {
    const HeaderCase& c = GetParam();
    // OUT.BMP does not exist yet, so no question about replacing it is expected and the box log
    // must stay empty.
    files = {Write("IN.BMP", MakeFile(c.dib)), Path("OUT.BMP")};
    Run({harness::ChooseOpen,
         [](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_SAVEAS); },
         [&](DibWindow& w) {
             EXPECT_EQ(w.saved, 1);
             EXPECT_EQ(harness::Title(w), "Pixmend : OUT.BMP");
             EXPECT_EQ(std::string(w.fileName), Path("OUT.BMP"));
         }});
    Bytes out = harness::ReadAll(Path("OUT.BMP"));
    // Fatal on purpose: the fixed offsets and the std::equal below read `out` without checking its
    // length.
    ASSERT_EQ(out.size(), c.dib.size() + 14) << c.name;
    EXPECT_EQ(out[0], 'B');
    EXPECT_EQ(out[1], 'M');
    EXPECT_EQ(harness::Get32(out, 2), c.dib.size() + 14);
    EXPECT_EQ(harness::Get32(out, 6), 0u);
    // MakeFile writes 54 here whatever the DIB holds, so 1078, 74 and 66 cannot come from copying
    // the input's header; they have to be worked out from the DIB.
    EXPECT_EQ(harness::Get32(out, 10), c.offBits) << c.name;
    EXPECT_TRUE(std::equal(c.dib.begin(), c.dib.end(), out.begin() + 14));
    EXPECT_TRUE(Boxes().empty());
}

Bytes WithClrUsed5() {
    // Five colours are fewer than the 256 that 8 bits allow, so MakeDib records 5 in the header
    // and the table takes 20 bytes: 14 + 40 + 20 = 74.
    std::vector<DWORD> colors(5, 0x123456);
    return MakeDib(3, 3, 8, colors, [](LONG, LONG) { return 1u; });
}

Bytes Bitfields565() {
    // Header, three 4-byte masks and two rows of 4 bytes. It is built by hand because MakeDib has
    // no room for masks; the pixels start at 14 + 40 + 12 = 66 in the file.
    Bytes dib(40 + 12 + 4 * 2, 0);
    harness::Put32(dib, 0, 40);
    harness::Put32(dib, 4, 2);
    harness::Put32(dib, 8, 2);
    harness::Put16(dib, 12, 1);
    harness::Put16(dib, 14, 16);
    harness::Put32(dib, 16, BI_BITFIELDS);
    harness::Put32(dib, 40, 0xF800);
    harness::Put32(dib, 44, 0x07E0);
    harness::Put32(dib, 48, 0x001F);
    return dib;
}

Bytes Large24() {
    // Seventeen pixels take 51 bytes, padded to 52, so row padding is covered too. With y below 5,
    // x * 1000 + y differs for every pixel.
    return MakeDib(17, 5, 24, {}, [](LONG x, LONG y) { return static_cast<DWORD>(x * 1000 + y); });
}

INSTANTIATE_TEST_SUITE_P(Headers, SaveHeaders,
                         ::testing::Values(HeaderCase{"8 bit 100x100", Gray8(100, 100),
                                                      14 + 40 + 4 * 256},
                                           HeaderCase{"24 bit", Large24(), 54},
                                           HeaderCase{"clrUsed 5", WithClrUsed5(), 74},
                                           HeaderCase{"bitfields", Bitfields565(), 66}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n;
                         });

TEST_F(SaveTest, SaveAfterOpenWritesBackWithoutDialog) {
    Bytes dib = Gray8(9, 9);
    std::string path = Write("SAME.BMP", MakeFile(dib, static_cast<DWORD>(dib.size() + 14)));
    // Bytes after bfSize are not kept, so the rewrite is shorter.
    { std::ofstream(path, std::ios::binary | std::ios::app) << "trailing"; }
    // A single answer is queued: a dialog shown by Save would be cancelled by the empty queue and
    // would also appear in the log checked below.
    files = {path};
    Run({harness::ChooseOpen, [](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_SAVE); },
         [](DibWindow& w) {
             EXPECT_EQ(harness::Title(w), "Pixmend : SAME.BMP");
             EXPECT_EQ(w.saved, 1);
         }});
    EXPECT_EQ(automation::FileDialogLog().size(), 1u);
    // The old file was 8 bytes longer, so an equal size shows that it was cut to the new length
    // and not just overwritten from the start.
    EXPECT_EQ(harness::ReadAll(path).size(), dib.size() + 14);
}

TEST_F(SaveTest, SaveDialogSettings) {
    // The cancelled Save As must leave the title on IN.BMP and show no message.
    files = {Write("IN.BMP", MakeFile(Gray8(3, 3))), std::nullopt};
    Run({harness::ChooseOpen,
         [](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_SAVEAS); },
         [](DibWindow& w) { EXPECT_EQ(harness::Title(w), "Pixmend : IN.BMP"); }});
    ASSERT_EQ(automation::FileDialogLog().size(), 2u);
    const automation::FileDialogCall& call = automation::FileDialogLog()[1];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.filter, "*.BMP");
    EXPECT_EQ(call.flags, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SaveTest, WritingErrorLeavesTheImageUnsaved) {
    // On Linux /dev/full can be opened, but writing to it fails for lack of space, so the error
    // comes after the file was opened.
    files = {Write("IN.BMP", MakeFile(Gray8(100, 100))), std::string("/dev/full")};
    answers = {IDYES, IDCANCEL};  // replace the existing "file"; keep the window open
    Run({harness::ChooseOpen,
         [](DibWindow& w) {
             EXPECT_EQ(w.saved, 1);
             automation::ChooseMenuCommand(w.hwnd, IDM_SAVEAS);
         },
         [](DibWindow& w) {
             // The image was marked saved before the command; the failed write clears the mark,
             // and that is what makes the close box ask.
             EXPECT_EQ(w.saved, 0);
             EXPECT_EQ(std::string(w.fileName), "/dev/full");
             EXPECT_EQ(harness::Title(w), "Pixmend : full");
             automation::ClickCloseBox(w.hwnd);
         },
         [](DibWindow& w) { EXPECT_EQ(w.hasImage, 1); }});
    EXPECT_EQ(stepsRun, 3u);
    // In order: the question about replacing the file, the writing error, and the unsaved-changes
    // question answered with Cancel.
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[1].text, "Writing error");
    EXPECT_EQ(Boxes()[1].caption, "Pixmend");
    EXPECT_EQ(Boxes()[1].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(Boxes()[2].text, "Do you want to save this bitmap?");
}

TEST_F(SaveTest, UncreatableFileStillRenames) {
    // A file that no one may write: the dialog asks to replace it, the file
    // cannot be created, and the title and name still follow the dialog.
    const std::string locked = "/sys/kernel/notes";
    // Without O_CREAT or O_TRUNC the probe neither creates nor empties the file. If it opens, or
    // does not exist, the case cannot be set up here and the test is skipped.
    int fd = ::open(locked.c_str(), O_WRONLY);
    if (fd >= 0 || !std::filesystem::exists(locked)) {
        if (fd >= 0)
            ::close(fd);
        GTEST_SKIP() << "no file here that cannot be opened for writing";
    }
    files = {Write("IN.BMP", MakeFile(Gray8(3, 3))), locked};
    answers = {IDYES};
    Run({harness::ChooseOpen,
         [](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_SAVEAS); },
         [&](DibWindow& w) {
             EXPECT_EQ(harness::Title(w), "Pixmend : notes");
             EXPECT_EQ(std::string(w.fileName), "/sys/kernel/notes");
             // Unlike a write that fails midway, a file that cannot be opened leaves the saved
             // mark as it was.
             EXPECT_EQ(w.saved, 1);
         }});
    // Fatal, because back() on an empty log is undefined. The last box is examined since the
    // replace question comes before it.
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().text, "Cannot write this file");
    EXPECT_EQ(Boxes().back().style, MB_ICONEXCLAMATION);
}

// A close that fails (a delayed write failure on a network folder, a quota)
// is a writing error like any other, and the file on disk stays as it was.
TEST_F(SaveTest, AFailedCloseIsAWritingError) {
    const Bytes old = MakeFile(Gray8(20, 20));
    const std::string path = Write("IN.BMP", old);
    files = {path};
    Run({harness::ChooseOpen,
         [](DibWindow& w) {
             EXPECT_EQ(w.saved, 1);
             kernel::FailNextCloses(1);
             automation::ChooseMenuCommand(w.hwnd, IDM_SAVE);
         },
         [](DibWindow& w) {
             kernel::FailNextCloses(0);
             EXPECT_EQ(w.saved, 0);
         }});
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().text, "Writing error");
    EXPECT_EQ(harness::ReadAll(path), old);
}

// Another image saved over an existing file on a disk that has no room for
// it: "Writing error", and the old file is kept byte for byte with nothing
// beside it. The disk is a small tmpfs where one can be mounted, else a
// file-size limit in a child process.
class FullDisk : public harness::ProgramTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void TearDown() override {
        if (mounted_)
            smalldisk::Unmount(Path("disk"));
        harness::ProgramTest::TearDown();
    }

    // Runs `scenario` with the disk's folder at most `room` bytes large.
    void OnSmallDisk(std::size_t room, const std::function<void()>& scenario) {
        const std::string kind = GetParam();
        if (kind == "tmpfs") {
            mounted_ = smalldisk::MountTmpfs(Path("disk"), room);
            if (!mounted_)
                GTEST_SKIP() << "no tmpfs can be mounted here";
            scenario();
            return;
        }
        // The child must not inherit threads that a fork would leave
        // holding locks: the program has not run yet in this process.
        std::size_t threads = 0;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            (void)task;
            ++threads;
        }
        if (threads != 1)
            GTEST_SKIP() << "needs a process of its own (run it alone, as ctest does)";
        EXPECT_TRUE(smalldisk::InChildWithFileLimit(room, [&] {
            scenario();
            return ::testing::Test::HasFailure() ? 1 : 0;
        }));
    }

    std::vector<std::string> DiskNames() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path("disk")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    bool mounted_ = false;
};

TEST_P(FullDisk, ASaveThatDoesNotFitKeepsTheOldFile) {
    std::filesystem::create_directory(Path("disk"));
    const Bytes old = MakeFile(Gray8(300, 300));  // 91,078 bytes
    const Bytes large = MakeFile(
        MakeDib(320, 320, 24, {}, [](LONG x, LONG y) { return static_cast<DWORD>(x ^ y); }));
    const std::string big = Write("BIG.BMP", large);
    OnSmallDisk(200 * 1024, [&] {
        const std::string target = Write("disk/OLD.BMP", old);
        files = {big, target};
        answers = {IDYES};  // replace it
        Run({harness::ChooseOpen,
             [](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_SAVEAS); },
             [&](DibWindow& w) {
                 EXPECT_EQ(w.saved, 0);
                 EXPECT_EQ(std::string(w.fileName), target);
             }});
        ASSERT_FALSE(Boxes().empty());
        EXPECT_EQ(Boxes().back().text, "Writing error");
        EXPECT_EQ(harness::ReadAll(target), old);
        EXPECT_EQ(DiskNames(), std::vector<std::string>{"OLD.BMP"});
    });
    if (IsSkipped())
        return;
    EXPECT_EQ(harness::ReadAll(Path("disk/OLD.BMP")), old);
    EXPECT_EQ(DiskNames(), std::vector<std::string>{"OLD.BMP"});
}

TEST_P(FullDisk, ASaveThatFitsReplacesTheOldFile) {
    std::filesystem::create_directory(Path("disk"));
    const Bytes small = MakeFile(Gray8(100, 100));
    const std::string in = Write("SMALL.BMP", small);
    OnSmallDisk(200 * 1024, [&] {
        const std::string target = Write("disk/OLD.BMP", MakeFile(Gray8(300, 300)));
        files = {in, target};
        answers = {IDYES};
        Run({harness::ChooseOpen,
             [](DibWindow& w) { automation::ChooseMenuCommand(w.hwnd, IDM_SAVEAS); },
             [](DibWindow& w) { EXPECT_EQ(w.saved, 1); }});
    });
    if (IsSkipped())
        return;
    // The file header's bfOffBits is Save's own; the rest is the image.
    const Bytes saved = harness::ReadAll(Path("disk/OLD.BMP"));
    ASSERT_EQ(saved.size(), small.size());
    EXPECT_TRUE(std::equal(saved.begin() + 14, saved.end(), small.begin() + 14));
    EXPECT_EQ(DiskNames(), std::vector<std::string>{"OLD.BMP"});
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDisk, ::testing::Values("tmpfs", "limit"));

// The guide tells what Save does after Paste (it writes to the file last
// opened or saved, without a dialog, though the title shows no file), and
// that long paths are refused, where a user reads about Save and Paste.
TEST_F(SaveTest, TheGuideTellsWhereSaveWritesAfterPaste) {
    Run({[](DibWindow&) { automation::SendKey(VK_F1); }});
    ASSERT_EQ(automation::HelpLog().size(), 1u);
    const std::string text = automation::HelpLog()[0].shownText;
    // An entry runs from its term to the next term named.
    auto entry = [&](const std::string& term, const std::string& next) {
        const std::size_t from = text.find(term);
        const std::size_t to = text.find(next, from == std::string::npos ? 0 : from);
        return from == std::string::npos ? std::string() : text.substr(from, to - from);
    };
    const std::string save = entry("Writes the image", "Save as...");
    const std::string paste = entry("Paste (Ctrl-V)", "Change size...");
    EXPECT_NE(save.find("file last opened or saved, without asking"), std::string::npos) << save;
    EXPECT_NE(save.find("also true after Paste"), std::string::npos) << save;
    EXPECT_NE(paste.find("Save then writes it to the file last opened or saved"), std::string::npos)
        << paste;
    EXPECT_EQ(text.find("saved as with Save as"), std::string::npos);
    EXPECT_NE(text.find("at most 79 characters"), std::string::npos);
}

}  // namespace
