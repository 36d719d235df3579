// Run from <prefix>/bin beside the installed program (see CMakeLists.txt): F1
// shows the guide that `cmake --install` put into <prefix>/share/pixmend.
#include "tests/program/program_harness.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class InstalledHelp : public harness::ProgramTest {};

TEST_F(InstalledHelp, F1ShowsTheGuideInstalledBesideTheProgram) {
    const fs::path exe = fs::canonical("/proc/self/exe");
    const fs::path guide = exe.parent_path().parent_path() / "share" / "pixmend" / "Pixmend.HLP";
    ASSERT_TRUE(fs::exists(guide)) << guide;
    Run({[](DibWindow&) { automation::SendKey(VK_F1); },
         [](DibWindow&) { EXPECT_EQ(automation::HelpLog().size(), 1u); }});
    ASSERT_EQ(automation::HelpLog().size(), 1u);
    EXPECT_EQ(fs::path(automation::HelpLog()[0].shownPath), fs::canonical(guide));
    EXPECT_NE(automation::HelpLog()[0].shownText.find("Zoom 400%"), std::string::npos);
}

}  // namespace
