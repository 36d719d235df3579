// Files dropped on a window through Qt's drag-and-drop dispatch: taken only
// by a window that called DragAcceptFiles and is enabled, listed by
// DragQueryFile, released by DragFinish or the default handling.
#include "platform/qt/testing/real_drop.h"
#include "recorder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace testing_user;
using qtbackend::testing::DropRealUrls;

namespace {

class DropFilesTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        dir_ =
            std::filesystem::temp_directory_path() / ("pixmend-drop-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        frame_ = Frame();
        child_ = Child(frame_);
        ShowWindow(frame_, SW_SHOWNORMAL);
        Drain();
        Log().clear();
    }
    void TearDown() override {
        UserTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string File(const std::string& name) {
        const std::string path = (dir_ / name).string();
        std::ofstream(path) << "x";
        return path;
    }
    // The drops the frame received, each read through DragQueryFile and
    // released.
    std::vector<std::vector<std::string>> Drops() {
        std::vector<std::vector<std::string>> out;
        for (const Record& r : Log()) {
            if (r.message != WM_DROPFILES || r.hwnd != frame_)
                continue;
            const auto drop = reinterpret_cast<HDROP>(static_cast<std::uintptr_t>(r.wParam));
            std::vector<std::string> files;
            const UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                std::string path(DragQueryFile(drop, i, nullptr, 0), '\0');
                DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
                files.push_back(path);
            }
            out.push_back(files);
            DragFinish(drop);
        }
        return out;
    }

    std::filesystem::path dir_;
    HWND frame_ = nullptr;
    HWND child_ = nullptr;
};

TEST_F(DropFilesTest, TakenOnlyOnceAccepted) {
    const std::string a = File("a.bmp");
    EXPECT_FALSE(DropRealUrls(child_, {"file://" + a}));
    DragAcceptFiles(frame_, TRUE);
    // Over the child, the frame that takes drops gets them; the folder and
    // the web address are left out.
    const std::string b = File("b.bmp");
    EXPECT_TRUE(DropRealUrls(child_, {"file://" + dir_.string(), "file://" + a,
                                      "https://example.com/c", "file://" + b}));
    Handler() = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        *r = 0;
        return m == WM_DROPFILES;  // read before it is released
    };
    Drain();
    EXPECT_EQ(Drops(), (std::vector<std::vector<std::string>>{{a, b}}));
    DragAcceptFiles(frame_, FALSE);
    EXPECT_FALSE(DropRealUrls(child_, {"file://" + a}));
}

TEST_F(DropFilesTest, RefusedWhileDisabledOrWithoutAFile) {
    DragAcceptFiles(frame_, TRUE);
    EnableWindow(frame_, FALSE);
    EXPECT_FALSE(DropRealUrls(child_, {"file://" + File("a.bmp")}));
    EnableWindow(frame_, TRUE);
    EXPECT_FALSE(DropRealUrls(child_, {"file://" + dir_.string()}));
    EXPECT_FALSE(DropRealUrls(child_, {"file://" + (dir_ / "missing.bmp").string()}));
    Drain();
    EXPECT_EQ(Count(WM_DROPFILES), 0);
}

// A short buffer takes what fits and a zero; the count and lengths are
// those of the list; a finished drop reads as nothing.
TEST_F(DropFilesTest, QueriedAndReleased) {
    DragAcceptFiles(frame_, TRUE);
    const std::string a = File("abcdef.bmp");
    ASSERT_TRUE(DropRealUrls(child_, {"file://" + a}));
    HDROP drop = nullptr;
    Handler() = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT* r) {
        if (m != WM_DROPFILES)
            return false;
        drop = reinterpret_cast<HDROP>(static_cast<std::uintptr_t>(w));
        *r = 0;
        return true;
    };
    Drain();
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 1u);
    EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), a.size());
    EXPECT_EQ(DragQueryFile(drop, 1, nullptr, 0), 0u);
    char small[5] = {'?', '?', '?', '?', '?'};
    EXPECT_EQ(DragQueryFile(drop, 0, small, sizeof small), 4u);
    EXPECT_EQ(std::string(small), a.substr(0, 4));
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 0u);
    EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), 0u);
}

// Not handled, a drop is released by the default handling.
TEST_F(DropFilesTest, DefaultHandlingReleases) {
    DragAcceptFiles(frame_, TRUE);
    ASSERT_TRUE(DropRealUrls(child_, {"file://" + File("a.bmp")}));
    Drain();
    ASSERT_EQ(Count(WM_DROPFILES, frame_), 1);
    EXPECT_TRUE(Drops().front().empty());
}

}  // namespace
