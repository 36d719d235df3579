/*
 * Turns an icon drawn as text into palette indices at compile time and registers it under a name.
 * Each character of the drawing goes through Nibble, Pixels collects the results in one flat
 * array, and the icon record points at that array and at the palette.
 */
#include "resources/main_icon.h"

#include "platform/resources.h"

#include <array>

namespace {

// The classic 16 colours, in RGBQUAD order (blue, green, red).
constexpr RGBQUAD kPalette[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

// A framed landscape under a magnifying glass; one hex digit per pixel
// (palette index), top row first.
constexpr const char* kRows[32] = {
    "77777777777777777777777777777777", "77777777777777777777777777777777",
    "77000000000000000000000000007777", "770FFFFFFFFFFFFFFFFFFFFFFFF07777",
    "770F8888888888888888888888F07777", "770F8EEEEEEEEEEEEEEEEEEEE8F08887",
    "770F8EEEEEEEEEEEEEEEEEEEE8F08887", "770F8EEEEEEEEEEEEEEEEEEEE8F08887",
    "770F8EEEEEEEEEEEEBBBBEEEE8F08887", "770F8EEEEEEEEEEEBBBBBBEEE8F08887",
    "770F8EEEEEEEEEEEBBBBBBEEE8F08887", "770F8EEEEEEEEEEEBBBBBBEEE8F08887",
    "770F8EEEEEEEEEEEBBBBBBEEE8F08887", "770F8EEEEEEEEEEEEBBBBEEEE8F08887",
    "770F8EEEEEEEEEEEEEEEEEEEE8F08887", "770F8EEEEEEEEEEEEEEEEEEEE8F08887",
    "770F8EEEEEEAAAAAAAAEEEEEE8F08887", "770F8EEEEAAAAAAAAAAAAEEEE8F08887",
    "770F8EEAAAAAAAAAAAAA444444F08887", "770F8AAAAAAAAAAAA2A444AA44408887",
    "770F8AAAAAAAA222224422AAA8448887", "770F8AAAAAA2222222442222A8448887",
    "770F8AAAA22222222242222228F48887", "770F8AAAA22222222242222228F48887",
    "770F8AAAA22222222244222228448887", "770F8888888888888844888888448887",
    "770FFFFFFFFFFFFFFFF444FF44408887", "77000000000000000000444444011887",
    "77777888888888888888888888811187", "77777888888888888888888888881117",
    "77777888888888888888888888888111", "77777777777777777777777777777717",
};

// Accepts 0-9 and upper-case A-F only: 'B' gives 66 - 65 + 10 = 11, but 'a' would give 42, past
// the 16 palette entries.
constexpr BYTE Nibble(char c) {
    return static_cast<BYTE>(c <= '9' ? c - '0' : c - 'A' + 10);
}

// Flattens the rows top first, so pixel (x, y) lands at y * 32 + x; row 3, column 3 holds 'F' and
// becomes out[99] = 15. Each row needs 32 digits, because the loops never check a string's length.
constexpr std::array<BYTE, 32 * 32> Pixels() {
    std::array<BYTE, 32 * 32> out{};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            out[static_cast<std::size_t>(y * 32 + x)] = Nibble(kRows[y][x]);
        }
    }
    return out;
}

// A named constant rather than a temporary, since kMainIcon keeps a pointer into it.
constexpr std::array<BYTE, 32 * 32> kPixels = Pixels();
constexpr resources::Icon kMainIcon = {32, 32, kPalette, kPixels.data()};

}  // namespace

void RegisterMainIcon() {
    resources::RegisterIcon("MainIcon", &kMainIcon);
}
