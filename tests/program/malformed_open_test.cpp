// The project's own malformed BMP files, and its well-formed ones, opened
// through the real program and shown in each view mode, scrolled to the far
// corner: each is shown, or refused with the message its file header and
// biSize call for, and nothing reads outside a block (the sanitizer build
// watches). Needs nothing from outside the project.
#include "malformed_files.h"
#include "program_harness.h"

#include <set>

namespace {

std::set<std::string> MessagesFor(malformed::Open open) {
    const std::string notValid = "File format not valid";
    const std::string noMemory = "Out of memory\nCannot open file";
    switch (open) {
        case malformed::Open::kShown:
            return {};
        case malformed::Open::kNotValid:
            return {notValid};
        case malformed::Open::kOutOfMemory:
            return {noMemory};
        case malformed::Open::kNotValidOrOutOfMemory:
            break;
    }
    return {notValid, noMemory};
}

class MalformedOpen : public harness::ProgramTest {};

TEST_F(MalformedOpen, ShownOrRefusedAsTheirHeadersSay) {
    std::vector<malformed::File> all = malformed::WellFormedFiles();
    for (malformed::File& f : malformed::MalformedFiles())
        all.push_back(std::move(f));
    struct Seen {
        bool shown = false;
        std::size_t boxes = 0;  // message boxes shown up to this file's Open
    };
    std::vector<Seen> seen(all.size());
    std::vector<harness::Step> steps;
    steps.push_back([](DibWindow& w) { automation::ResizeWindow(w.hwnd, 320, 240); });
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Short names: the dialogs take paths of up to 80 characters.
        files.push_back(Write(std::to_string(i) + ".bmp", all[i].bytes));
        steps.push_back(harness::ChooseOpen);
        steps.push_back([&seen, i](DibWindow& w) { seen[i] = {w.hasImage != 0, Boxes().size()}; });
        harness::AddEveryViewMode(steps);
    }
    EXPECT_EQ(Run(steps), 0);
    ASSERT_EQ(stepsRun, steps.size());
    const std::vector<automation::MessageBoxCall> boxes = Boxes();
    std::size_t before = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::set<std::string> expected = MessagesFor(all[i].open);
        EXPECT_EQ(seen[i].shown, expected.empty()) << all[i].name;
        ASSERT_EQ(seen[i].boxes - before, expected.empty() ? 0u : 1u) << all[i].name;
        if (!expected.empty()) {
            EXPECT_TRUE(expected.count(boxes[before].text))
                << all[i].name << ": " << boxes[before].text;
        }
        before = seen[i].boxes;
    }
}

}  // namespace
