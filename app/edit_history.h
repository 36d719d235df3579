// The document's other states, for Undo and Redo: those it had before the
// one shown (newest last) and those undone since (next one first). A state
// is a whole image block, or none, with whether the title named the file;
// or, where a change touched a few bytes of the block alone (the colour
// table), just those bytes. Stepping swaps a kept state with the one shown,
// so no image is copied. Each state also has a number, so that the one the
// file holds is known after any Undo or Redo.
#pragma once

#include "platform/win16.h"

#include <cstdint>
#include <deque>

class EditHistory {
  public:
    struct State {
        HGLOBAL block;  // null when there is no image
        WORD hasImage;
        bool showsFile;  // the window title names the file
    };

    EditHistory();
    // Frees every block kept.
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // The state shown is about to change: `shown` becomes the newest undo
    // step (its block is the history's from now on) and every undone state
    // goes. Then the oldest steps go while the blocks kept take more than
    // `budget` bytes, down to one. When not even the step's record can be
    // had, its block is freed: the change is then made without a step.
    void Keep(const State& shown, DWORD budget);
    // The state shown is about to change in `length` bytes at `at` of its
    // block alone: a copy of those bytes becomes the newest undo step, as
    // Keep does. False, with nothing changed, when the copy cannot be had.
    bool KeepBytes(const State& shown, DWORD at, DWORD length, DWORD budget);

    bool CanUndo() const;
    bool CanRedo() const;
    // Swaps `shown` with the state before it (Undo) or after it (Redo);
    // nothing when there is none. `budget` as in Keep.
    void Undo(State* shown, DWORD budget);
    void Redo(State* shown, DWORD budget);

    // Frees every state kept; the file holds the state shown (a file is
    // being read, or a new session starts).
    void Restart();
    // Frees every state kept, nothing else.
    void Clear();

    // The state shown is the one the file holds (after a successful save).
    void NoteSaved();
    // The file holds none of the states (a save failed on the way).
    void NoteFileUnknown();
    // True when the state shown is the one the file holds.
    bool ShownIsSaved() const;

  private:
    struct Step {
        State state;    // for a step of bytes: its block is null
        HGLOBAL bytes;  // the bytes at `at` of the block shown, or null
        DWORD at;
        DWORD id;
        std::uint64_t cost;  // what it adds to bytes_
    };
    DWORD NewId();
    void Push(const Step& step, DWORD budget);
    void Trim(DWORD budget);
    // Swaps the state of `step` with the one shown.
    void Swap(Step& step, State* shown);
    static void FreeStep(const Step& step);

    // steps_[0, cursor_) can be undone, the newest last; steps_[cursor_, end)
    // redone, the next first.
    std::deque<Step> steps_;
    std::size_t cursor_ = 0;
    std::uint64_t bytes_ = 0;  // the blocks kept, with a small charge for each record
    DWORD lastId_ = 0;
    DWORD shownId_;
    DWORD savedId_ = 0;  // 0: no state is the file's
};
