// Runs the real program (WinMain) and performs a script of steps from the
// idle hook: the hook runs whenever a message loop finds the queue empty and
// no paint pending, so "act, then wait for the next idle" spans the action
// and everything it makes the program do, painting included.
#pragma once

#include "platform/win16.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class DibWindow;

namespace appbench {

enum class After {
    kNow,     // the step is complete: the next one runs at once
    kIdle,    // the step started work: the next one runs at the next idle
    kRepeat,  // the step started work: it runs again at the next idle
};

using Step = std::function<After(DibWindow&)>;

class ProgramDriver {
  public:
    ProgramDriver();

    void Add(Step step);
    // Every file dialog the program opens is answered with this path.
    void AnswerFileDialogs(std::string path);

    // Runs WinMain until every step has run and the program has ended
    // (through Exit, with No to any question). False when a step failed or
    // the program ended early; Error() then says why.
    bool Run();

    // Called by a step: ends the run as failed.
    void Fail(std::string why);
    const std::string& Error() const { return error_; }

    // Repeats of one step beyond this count fail the run.
    std::size_t repeatLimit = 1000000;

  private:
    bool OnIdle();

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::size_t repeats_ = 0;
    bool ending_ = false;
    bool started_ = false;
    std::string error_;
    std::optional<std::string> file_;
};

// Steps shared by the scenarios.

// Chooses a menu command as the user would; fails the run when the item is
// missing or grayed.
Step ChooseCommand(ProgramDriver& driver, WORD command);
// Resizes the main window until the view's client area is width x height
// (the view's scroll bars change what the outer size must be).
Step SizeViewClient(ProgramDriver& driver, SHORT width, SHORT height);

}  // namespace appbench
