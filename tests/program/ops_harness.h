// Shared by the tests of the image operations: a fixture that puts the
// display format and the memory limit back after each test, the step that
// runs a command whose dialog a test answers, and reading pixels and colour
// tables out of a packed DIB.
#pragma once

#include "program_harness.h"

#include "platform/gdi/display.h"
#include "platform/kernel/memory_blocks.h"

#include <string>

namespace harness {

class OpsTest : public ProgramTest {
  protected:
    void TearDown() override {
        ProgramTest::TearDown();
        gdi::SetDisplayBitsPerPixel(24);
        kernel::SetMemoryLimit(0);
    }
};

// Chooses `command` from the menu; `answer` drives the dialog named
// `dialogName` once it is up, and must close it. A fatal failure inside
// `answer` cancels the dialog, so that the test ends rather than waits.
inline Step CommandWithDialog(WORD command, const std::string& dialogName,
                              std::function<void(HWND dialog, DibWindow& w)> answer) {
    return [command, dialogName, answer](DibWindow& w) {
        DibWindow* window = &w;
        automation::OnDialog([dialogName, answer, window](HWND d, const std::string& name) {
            EXPECT_EQ(name, dialogName);
            answer(d, *window);
            if (::testing::Test::HasFatalFailure() && IsWindow(d))
                EndDialog(d, 0);
        });
        EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, command));
    };
}

inline WORD Get16(const Bytes& b, std::size_t at) {
    return static_cast<WORD>(b[at] | (b[at + 1] << 8));
}

// Colour-table entry i of a DIB with a 40-byte header, as 0x00RRGGBB.
inline DWORD TableColor(const Bytes& dib, std::size_t i) {
    const std::size_t at = 40 + 4 * i;
    return (static_cast<DWORD>(dib[at + 2]) << 16) | (static_cast<DWORD>(dib[at + 1]) << 8) |
           dib[at];
}

// Pixel (x, y) of a DIB with a 40-byte header, y counted from the top, as
// 0x00RRGGBB; 1, 4 and 8 bits through the colour table, 16 bits as 5-5-5.
inline DWORD DibPixel(const Bytes& dib, LONG x, LONG y) {
    const auto width = static_cast<LONG>(Get32(dib, 4));
    const auto height = static_cast<LONG>(Get32(dib, 8));
    const WORD bits = Get16(dib, 14);
    const BITMAPINFOHEADER header = CopyDibHeader(dib.data(), static_cast<DWORD>(dib.size()));
    const std::size_t rows = DibBits(header);
    const BYTE* row = dib.data() + rows + DibRowBytes(width, bits) * (height - 1 - y);
    const auto ux = static_cast<std::size_t>(x);
    switch (bits) {
        case 1:
            return TableColor(dib, (row[ux / 8] >> (7 - ux % 8)) & 1u);
        case 4:
            return TableColor(dib, (row[ux / 2] >> (ux % 2 != 0 ? 0 : 4)) & 0xFu);
        case 8:
            return TableColor(dib, row[ux]);
        case 16: {
            const WORD v = static_cast<WORD>(row[2 * ux] | (row[2 * ux + 1] << 8));
            auto expand = [](DWORD f) { return (f << 3) | (f >> 2); };
            return (expand((v >> 10) & 0x1Fu) << 16) | (expand((v >> 5) & 0x1Fu) << 8) |
                   expand(v & 0x1Fu);
        }
        case 24:
            return (static_cast<DWORD>(row[3 * ux + 2]) << 16) |
                   (static_cast<DWORD>(row[3 * ux + 1]) << 8) | row[3 * ux];
        default:
            return (static_cast<DWORD>(row[4 * ux + 2]) << 16) |
                   (static_cast<DWORD>(row[4 * ux + 1]) << 8) | row[4 * ux];
    }
}

inline COLORREF ColorRefOf(DWORD rgb) {
    return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

inline DWORD RgbOf(COLORREF c) {
    return (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) |
           GetBValue(c);
}

// The colour the display shows for `rgb` (0x00RRGGBB), the same way.
inline DWORD ShownColor(DWORD rgb) {
    HDC screen = GetDC(nullptr);
    const COLORREF nearest = GetNearestColor(screen, ColorRefOf(rgb));
    ReleaseDC(nullptr, screen);
    return RgbOf(nearest);
}

}  // namespace harness
