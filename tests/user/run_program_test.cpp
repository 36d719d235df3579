// Start-up of the program's process with whatever command line it is given.
// Each case runs in a fresh process, where Qt starts for the first time.
#include "platform/user/runtime.h"
#include "platform/win16.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::string g_expected;

}  // namespace

// Stands in for the program: exit code 0 when the command line arrived whole.
SHORT WinMain(HINSTANCE, HINSTANCE, LPSTR cmdLine, SHORT) {
    return cmdLine && g_expected == cmdLine ? 0 : 3;
}

namespace {

struct CommandLine {
    const char* name;
    std::vector<const char*> args;
};

void PrintTo(const CommandLine& c, std::ostream* out) {
    *out << c.name;
}

class RunProgram : public ::testing::TestWithParam<CommandLine> {};

TEST_P(RunProgram, StartsAndIgnoresTheArguments) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CommandLine& c = GetParam();
    std::vector<char*> argv{const_cast<char*>("pixmend")};
    for (const char* a : c.args) {
        if (argv.size() > 1)
            g_expected += ' ';
        g_expected += a;
        argv.push_back(const_cast<char*>(a));
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size() - 1);
    EXPECT_EXIT(std::exit(user::RunProgram(argc, argv.data())), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Options, RunProgram,
    ::testing::Values(CommandLine{"none", {}}, CommandLine{"geometry", {"-geometry", "100x100"}},
                      CommandLine{"style", {"-style", "fusion"}},
                      CommandLine{"reverse", {"-reverse"}}, CommandLine{"title", {"-title", "x"}},
                      CommandLine{"platform", {"-platform", "nosuchplatform"}},
                      CommandLine{"mixed", {"FLOWER.BMP", "-reverse", "--", "-style", "windows"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
