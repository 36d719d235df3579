// Every file of the outside BMP corpus opened through the real program and
// shown in each view mode, scrolled to its far corner: whatever a file
// claims, the program refuses it with one of its messages or shows it, and
// nothing reads outside a block (the sanitizer build watches).
#include "program_harness.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

std::vector<std::string> CorpusFiles(const std::string& folder) {
    std::vector<std::string> files;
    const std::filesystem::path dir = std::filesystem::path(PIXMEND_TESTDATA) / "bmpsuite" / folder;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".bmp")
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusView : public harness::ProgramTest,
                   public ::testing::WithParamInterface<const char*> {};

TEST_P(CorpusView, EveryFileOpensOrIsRefusedInEveryMode) {
    const std::vector<std::string> paths = CorpusFiles(GetParam());
    if (paths.empty())
        GTEST_SKIP() << "the BMP corpus is not present";
    std::size_t opened = 0;
    std::vector<harness::Step> steps;
    steps.push_back([](DibWindow& w) { automation::ResizeWindow(w.hwnd, 320, 240); });
    for (const std::string& path : paths) {
        files.push_back(path);
        steps.push_back(harness::ChooseOpen);
        steps.push_back([&opened](DibWindow& w) { opened += w.hasImage ? 1 : 0; });
        harness::AddEveryViewMode(steps);
    }
    EXPECT_EQ(Run(steps), 0);
    EXPECT_EQ(stepsRun, steps.size());
    const std::set<std::string> allowed = {"File format not valid",
                                           "Out of memory\nCannot open file"};
    for (const automation::MessageBoxCall& box : Boxes())
        EXPECT_TRUE(allowed.count(box.text)) << box.text;
    if (std::string(GetParam()) == "g") {
        // Only the 12-byte header of pal8os2.bmp is refused.
        EXPECT_EQ(opened, paths.size() - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, CorpusView, ::testing::Values("g", "q", "b", "x"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
