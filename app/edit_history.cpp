/*
 * Keeps the undo and redo steps in one deque, split by a cursor, and frees the blocks it owns. A
 * change pushes the old state and drops the redo steps; Undo and Redo then swap a step with the
 * state shown and move the cursor. State numbers travel with the states, and bytes_ follows each
 * push, swap and removal so that Trim can hold the budget.
 */
#include "app/edit_history.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// What a step's record costs besides its block, so that a history of tiny
// images stays bounded too.
constexpr std::uint64_t kRecordBytes = 64;

std::uint64_t BlockBytes(HGLOBAL block) {
    return block != nullptr ? GlobalSize(block) : 0u;
}

// Swaps `length` bytes at `at` of `block` with those of `bytes`; nothing
// when either cannot be locked or the range leaves the block.
void SwapBytes(HGLOBAL block, DWORD at, HGLOBAL bytes) {
    const DWORD length = GlobalSize(bytes);
    // Testing `at` first keeps the subtraction from wrapping. With a block of 1100 bytes and `at`
    // 40, a length of 1024 fits in the 1060 left.
    if (at > GlobalSize(block) || length > GlobalSize(block) - at) {
        return;
    }
    auto* shown = static_cast<BYTE*>(GlobalLock(block));
    auto* kept = static_cast<BYTE*>(GlobalLock(bytes));
    if (shown != nullptr && kept != nullptr) {
        std::swap_ranges(kept, kept + length, shown + at);
    }
    if (kept != nullptr) {
        GlobalUnlock(bytes);
    }
    if (shown != nullptr) {
        GlobalUnlock(block);
    }
}

}  // namespace

// NewId reads lastId_, which must therefore stay declared before shownId_.
EditHistory::EditHistory() : shownId_(NewId()) {}

EditHistory::~EditHistory() {
    Clear();
}

DWORD EditHistory::NewId() {
    ++lastId_;
    // Zero is skipped when the counter wraps, since savedId_ uses it for "no state".
    if (lastId_ == 0) {
        lastId_ = 1;
    }
    return lastId_;
}

void EditHistory::FreeStep(const Step& step) {
    if (step.state.block != nullptr) {
        GlobalFree(step.state.block);
    }
    if (step.bytes != nullptr) {
        GlobalFree(step.bytes);
    }
}

void EditHistory::Push(const Step& step, DWORD budget) {
    while (steps_.size() > cursor_) {
        FreeStep(steps_.back());
        bytes_ -= steps_.back().cost;
        steps_.pop_back();
    }
    // The step already carries the old number; the state about to be shown gets a new one, even if
    // the push fails.
    shownId_ = NewId();
    try {
        steps_.push_back(step);
    } catch (const std::bad_alloc&) {
        FreeStep(step);
        return;
    }
    bytes_ += step.cost;
    cursor_ = steps_.size();
    Trim(budget);
}

void EditHistory::Keep(const State& shown, DWORD budget) {
    Push(Step{shown, nullptr, 0, shownId_, kRecordBytes + BlockBytes(shown.block)}, budget);
}

bool EditHistory::KeepBytes(const State& shown, DWORD at, DWORD length, DWORD budget) {
    const auto* from = static_cast<const BYTE*>(GlobalLock(shown.block));
    if (from == nullptr) {
        return false;
    }
    HGLOBAL bytes = nullptr;
    // A range outside the block leaves `bytes` null and ends in the same failure path as a failed
    // allocation.
    if (at <= GlobalSize(shown.block) && length <= GlobalSize(shown.block) - at) {
        bytes = GlobalAlloc(GMEM_MOVEABLE, length);
    }
    auto* to = bytes != nullptr ? static_cast<BYTE*>(GlobalLock(bytes)) : nullptr;
    if (to != nullptr) {
        std::memcpy(to, from + at, length);
        GlobalUnlock(bytes);
    }
    GlobalUnlock(shown.block);
    if (to == nullptr) {
        if (bytes != nullptr) {
            GlobalFree(bytes);
        }
        return false;
    }
    // The block stays with the caller, so the step must not hold it, or FreeStep would free it.
    const State state{nullptr, shown.hasImage, shown.showsFile};
    Push(Step{state, bytes, at, shownId_, kRecordBytes + length}, budget);
    return true;
}

bool EditHistory::CanUndo() const {
    return cursor_ > 0;
}

bool EditHistory::CanRedo() const {
    return cursor_ < steps_.size();
}

void EditHistory::Swap(Step& step, State* shown) {
    if (step.bytes != nullptr) {
        // The block shown is the one the bytes came from: the history is
        // undone and redone in order.
        SwapBytes(shown->block, step.at, step.bytes);
    } else {
        // The block coming in may differ in size, so the cost is worked out again: trading a kept
        // 1000-byte block for one of 300 takes it from 1064 to 364.
        bytes_ -= step.cost;
        std::swap(step.state.block, shown->block);
        step.cost = kRecordBytes + BlockBytes(step.state.block);
        bytes_ += step.cost;
    }
    std::swap(step.state.hasImage, shown->hasImage);
    std::swap(step.state.showsFile, shown->showsFile);
    // If state 2 is saved and an edit shows state 3, Undo brings 2 back and ShownIsSaved is true
    // again.
    std::swap(step.id, shownId_);
}

void EditHistory::Undo(State* shown, DWORD budget) {
    if (!CanUndo()) {
        return;
    }
    // The step before the state shown becomes the next one to redo.
    --cursor_;
    Swap(steps_[cursor_], shown);
    Trim(budget);
}

void EditHistory::Redo(State* shown, DWORD budget) {
    if (!CanRedo()) {
        return;
    }
    // The cursor moves after the swap, the reverse of Undo, so both reach the same step.
    Swap(steps_[cursor_], shown);
    ++cursor_;
    Trim(budget);
}

void EditHistory::Trim(DWORD budget) {
    while (bytes_ > budget && steps_.size() > 1) {
        // The oldest first: the earliest undo step, or with none left the
        // redo step farthest away.
        const bool front = cursor_ > 0;
        const Step& step = front ? steps_.front() : steps_.back();
        FreeStep(step);
        bytes_ -= step.cost;
        if (front) {
            steps_.pop_front();
            // Removing the front shifts each index down by one, so the cursor follows.
            --cursor_;
        } else {
            steps_.pop_back();
        }
    }
}

void EditHistory::Restart() {
    Clear();
    // Clear leaves the numbers alone, so a fresh one is needed for the state read.
    shownId_ = NewId();
    savedId_ = shownId_;
}

void EditHistory::Clear() {
    for (const Step& step : steps_) {
        FreeStep(step);
    }
    steps_.clear();
    cursor_ = 0;
    bytes_ = 0;
}

void EditHistory::NoteSaved() {
    savedId_ = shownId_;
}

void EditHistory::NoteFileUnknown() {
    savedId_ = 0;
}

bool EditHistory::ShownIsSaved() const {
    return savedId_ != 0 && savedId_ == shownId_;
}
