// Files dropped on the main window, through Qt's drag-and-drop dispatch as a
// file manager's drop arrives: the first regular file opens as if chosen in
// the open dialog, after the unsaved-changes question; a drop with no
// regular file is refused.
#include "platform/qt/testing/real_drop.h"
#include "program_harness.h"

#include <filesystem>

namespace {

using harness::Bytes;
using qtbackend::testing::DropRealUrls;

Bytes Small(DWORD colour) {
    return harness::MakeDib(6, 4, 24, {}, [colour](LONG, LONG) { return colour; });
}

std::string Url(const std::string& path) {
    return "file://" + path;
}

class DropTest : public harness::ProgramTest {};

// Dropped on the view, the file opens: the image, the title and the saved
// state are those of File Open, and no dialog is shown.
TEST_F(DropTest, DroppedFileOpens) {
    const Bytes dib = Small(0x123456);
    const std::string path = Write("D.BMP", harness::MakeFile(dib));
    Run({[&](DibWindow& w) { EXPECT_TRUE(DropRealUrls(w.view->hwnd, {Url(path)})); },
         [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(harness::Title(w), "Pixmend : D.BMP");
             EXPECT_EQ(std::string(w.fileName), path);
             EXPECT_EQ(w.saved, 1);
         }});
    EXPECT_EQ(stepsRun, 2u);
    EXPECT_EQ(qtbackend::testing::LastDropAction(), "copy");
    EXPECT_TRUE(automation::FileDialogLog().empty());
    EXPECT_TRUE(Boxes().empty());
}

// What a drop carries, and the file that opens from it (none: the drag is
// refused).
struct CarryCase {
    const char* name;
    std::vector<std::string> entries;  // "F:" a file, "D:" a folder, "M:" missing, else a URL
    const char* opened;                // the file that opens, or null
};

class DropCarries : public DropTest, public ::testing::WithParamInterface<CarryCase> {};

TEST_P(DropCarries, FirstRegularFileOrNothing) {
    const CarryCase& c = GetParam();
    std::vector<std::string> urls;
    for (const std::string& e : c.entries) {
        const std::string name = e.substr(2);
        if (e.rfind("F:", 0) == 0) {
            urls.push_back(Url(Write(name, harness::MakeFile(Small(0x010203u * name[0])))));
        } else if (e.rfind("D:", 0) == 0) {
            std::filesystem::create_directories(Path(name));
            urls.push_back(Url(Path(name)));
        } else if (e.rfind("M:", 0) == 0) {
            urls.push_back(Url(Path(name)));
        } else {
            urls.push_back(e);
        }
    }
    bool taken = false;
    Run({[&](DibWindow& w) { taken = DropRealUrls(w.hwnd, urls); },
         [&](DibWindow& w) {
             if (c.opened == nullptr) {
                 EXPECT_EQ(w.hasImage, 0);
                 EXPECT_EQ(harness::Title(w), "Pixmend");
             } else {
                 EXPECT_EQ(harness::Title(w), std::string("Pixmend : ") + c.opened);
             }
         }});
    EXPECT_EQ(taken, c.opened != nullptr);
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Drops, DropCarries,
    ::testing::Values(
        CarryCase{"one_file", {"F:A.BMP"}, "A.BMP"},
        CarryCase{"two_files", {"F:A.BMP", "F:B.BMP"}, "A.BMP"},
        CarryCase{"folder_then_file", {"D:DIR", "F:B.BMP"}, "B.BMP"},
        CarryCase{"folder_alone", {"D:DIR"}, nullptr},
        CarryCase{"missing_file", {"M:GONE.BMP"}, nullptr},
        CarryCase{"web_address", {"https://example.com/A.BMP"}, nullptr},
        CarryCase{"web_address_then_file", {"https://example.com/A.BMP", "F:C.BMP"}, "C.BMP"}),
    [](const auto& info) { return std::string(info.param.name); });

// Over unsaved changes the question comes first: Cancel keeps everything,
// No opens the file.
struct QuestionCase {
    const char* name;
    SHORT answer;
    bool opens;
};

class DropQuestion : public DropTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(DropQuestion, AskedFirst) {
    const QuestionCase& c = GetParam();
    const Bytes first = Small(0x202020);
    const Bytes second = Small(0x909090);
    files = {Write("A.BMP", harness::MakeFile(harness::MakeDib(2, 2, 8, {0x000000, 0xFFFFFF},
                                                               [](LONG x, LONG) { return x; })))};
    const std::string dropped = Write("B.BMP", harness::MakeFile(second));
    Bytes before;
    answers = {c.answer};
    Run({harness::ChooseOpen,
         [](DibWindow& w) { EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_INVERT)); },
         [&](DibWindow& w) {
             before = harness::BlockOf(w);
             EXPECT_TRUE(DropRealUrls(w.hwnd, {Url(dropped)}));
         },
         [&](DibWindow& w) {
             if (c.opens) {
                 EXPECT_EQ(harness::BlockOf(w), second);
                 EXPECT_EQ(harness::Title(w), "Pixmend : B.BMP");
                 EXPECT_TRUE(automation::InspectMenuItem(w.hwnd, IDM_UNDO).grayed);
             } else {
                 EXPECT_EQ(harness::BlockOf(w), before);
                 EXPECT_EQ(harness::Title(w), "Pixmend : A.BMP");
                 EXPECT_EQ(w.saved, 0);
                 EXPECT_FALSE(automation::InspectMenuItem(w.hwnd, IDM_UNDO).grayed);
             }
         }});
    EXPECT_EQ(stepsRun, 4u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Do you want to save this bitmap?");
    EXPECT_EQ(Boxes()[0].style, MB_ICONQUESTION | MB_YESNOCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Answers, DropQuestion,
                         ::testing::Values(QuestionCase{"cancel", IDCANCEL, false},
                                           QuestionCase{"no", IDNO, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A path longer than the open dialog takes gets the dialog's refusal, and
// the image stays; a file that is no bitmap gets Open's message.
TEST_F(DropTest, RefusedAsTheDialogRefuses) {
    const std::string folder = Path(std::string(60, 'L'));
    std::filesystem::create_directories(folder);
    const std::string longPath = folder + "/LONG.BMP";
    {
        std::ofstream out(longPath, std::ios::binary);
        const Bytes f = harness::MakeFile(Small(0));
        out.write(reinterpret_cast<const char*>(f.data()), static_cast<std::streamsize>(f.size()));
    }
    Bytes broken = harness::MakeFile(Small(0));
    broken[0] = 'X';
    const std::string brokenPath = Write("X.BMP", broken);
    const Bytes dib = Small(0x445566);
    files = {Write("A.BMP", harness::MakeFile(dib))};
    Run({harness::ChooseOpen,
         [&](DibWindow& w) { EXPECT_TRUE(DropRealUrls(w.hwnd, {Url(longPath)})); },
         [&](DibWindow& w) {
             EXPECT_EQ(harness::BlockOf(w), dib);
             EXPECT_EQ(harness::Title(w), "Pixmend : A.BMP");
             EXPECT_TRUE(DropRealUrls(w.hwnd, {Url(brokenPath)}));
         },
         [&](DibWindow& w) {
             EXPECT_EQ(w.hasImage, 0);
             EXPECT_EQ(harness::Title(w), "Pixmend");
             EXPECT_EQ(std::string(w.fileName), brokenPath);
         }});
    EXPECT_EQ(stepsRun, 4u);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text,
              longPath + "\nThe path is too long.\nChoose a shorter name or folder.");
    EXPECT_EQ(Boxes()[0].caption, "Open");
    EXPECT_EQ(Boxes()[1].text, "File format not valid");
    EXPECT_EQ(Boxes()[1].caption, "Pixmend");
}

// While a modal window is up the main window takes no drop.
TEST_F(DropTest, RefusedWhileAModalWindowIsUp) {
    const std::string path = Write("D.BMP", harness::MakeFile(Small(0x123456)));
    bool takenDuringBox = true;
    HWND main = nullptr;
    automation::OnMessageBox([&](const automation::MessageBoxCall&) -> SHORT {
        takenDuringBox = DropRealUrls(main, {Url(path)});
        return IDOK;
    });
    Run({[&](DibWindow& w) {
             main = w.hwnd;
             EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_ABOUT));
         },
         [](DibWindow& w) { EXPECT_EQ(w.hasImage, 0); }});
    EXPECT_EQ(stepsRun, 2u);
    EXPECT_FALSE(takenDuringBox);
}

}  // namespace
