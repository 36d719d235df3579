// The 16-bit arithmetic of sizes, coordinates and scroll positions, which
// wraps: each result is computed in an unsigned type and its low 16 bits
// kept, so that no wrap comes from signed overflow.
#pragma once

#include "platform/win16.h"

// The low 16 bits of a 32-bit value, signed and unsigned.
constexpr SHORT Low16(LONG v) {
    return static_cast<SHORT>(static_cast<WORD>(static_cast<DWORD>(v) & 0xFFFFu));
}
constexpr WORD LowU16(DWORD v) {
    return static_cast<WORD>(v & 0xFFFFu);
}

// Signed: a + b, a - b, -a and a * b in 16 bits.
constexpr SHORT Add16(SHORT a, SHORT b) {
    return static_cast<SHORT>(static_cast<WORD>(static_cast<WORD>(a) + static_cast<WORD>(b)));
}
constexpr SHORT Sub16(SHORT a, SHORT b) {
    return static_cast<SHORT>(static_cast<WORD>(static_cast<WORD>(a) - static_cast<WORD>(b)));
}
constexpr SHORT Neg16(SHORT a) {
    return Sub16(0, a);
}
constexpr SHORT Mul16(SHORT a, SHORT b) {
    return static_cast<SHORT>(
        static_cast<WORD>(static_cast<DWORD>(static_cast<WORD>(a)) * static_cast<WORD>(b)));
}

// The 16 bits of `v` shifted left by `bits` (below 16), read as signed.
constexpr SHORT Shl16(WORD v, unsigned bits) {
    return static_cast<SHORT>(static_cast<WORD>((DWORD{v} << bits) & 0xFFFFu));
}

// Unsigned: a + b, a - b and a * b in 16 bits.
constexpr WORD AddU16(WORD a, WORD b) {
    return static_cast<WORD>((DWORD{a} + b) & 0xFFFFu);
}
constexpr WORD SubU16(WORD a, WORD b) {
    return static_cast<WORD>((DWORD{a} - b) & 0xFFFFu);
}
constexpr WORD MulU16(WORD a, WORD b) {
    return static_cast<WORD>((DWORD{a} * b) & 0xFFFFu);
}
