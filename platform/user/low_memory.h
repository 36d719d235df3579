// Structures whose address travels in a 32-bit lParam (CREATESTRUCT,
// MINMAXINFO, DRAWITEMSTRUCT) are placed in the low 4 GB of the address
// space, so the program can read the pointer back from the zero-extended
// lParam.
#pragma once

#include "platform/win16.h"

#include <cstddef>
#include <cstring>

namespace user {

// A block of the low arena, released in reverse order of taking; null when
// the arena is full or cannot be had.
void* TakeLow(std::size_t bytes);
void ReleaseLow(void* block);

template <typename T>
class LowCopy {
  public:
    explicit LowCopy(const T& value) : p_(static_cast<T*>(TakeLow(sizeof(T)))) {
        if (p_)
            std::memcpy(static_cast<void*>(p_), &value, sizeof(T));
    }
    ~LowCopy() {
        if (p_)
            ReleaseLow(p_);
    }
    LowCopy(const LowCopy&) = delete;
    LowCopy& operator=(const LowCopy&) = delete;
    T* get() const { return p_; }
    LPARAM lParam() const {
        return static_cast<LPARAM>(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p_)));
    }

  private:
    T* p_;
};

}  // namespace user
