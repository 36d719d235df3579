// Shared by the tests of the black-and-white conversions: answers to the
// "MonoDlg" dialog, following a running dither, and reading the one-bit
// image they leave in the block.
#pragma once

#include "ops_harness.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace harness {

constexpr SHORT kThresholdEdit = 131;
constexpr char kTooLarge[] = "This bitmap is too large to convert";
constexpr SHORT kDitheringBox = 130;

// What the user does in "MonoDlg": types the threshold, checks Dithering
// when asked, then presses Ok (or Cancel). Other dialogs are left alone.
// `beforeOk` runs just before the button is pressed.
struct MonoAnswer {
    MonoAnswer(std::string typed = "128", bool withDither = false, bool pressOk = true)
        : threshold(std::move(typed)), dither(withDither), ok(pressOk) {}
    std::string threshold;
    bool dither;
    bool ok;
    std::function<void()> beforeOk;
};

inline void Answer(HWND d, const MonoAnswer& answer) {
    SetDlgItemText(d, kThresholdEdit, answer.threshold.c_str());
    if (answer.dither)
        automation::ClickButton(d, kDitheringBox);
    if (answer.beforeOk)
        answer.beforeOk();
    automation::ClickButton(d, answer.ok ? IDOK : IDCANCEL);
}

// Answers every "MonoDlg"; the names of all dialogs shown go to `shown`.
inline void AnswerMono(const MonoAnswer& answer, std::vector<std::string>* shown = nullptr) {
    automation::OnDialog([answer, shown](HWND d, const std::string& name) {
        if (shown != nullptr)
            shown->push_back(name);
        if (name == "MonoDlg")
            Answer(d, answer);
    });
}

// Follows a running dither: `onRow` runs each time the progress dialog's
// percentage is set, just before the pump of that row, with the row counted
// from 0 and the text shown. It may post input but not destroy windows.
constexpr SHORT kPercentText = 140;
inline void OnDitherRow(std::function<void(HWND dialog, int row, const std::string& text)> onRow) {
    auto row = std::make_shared<int>(0);
    automation::OnWindowText([row, onRow](HWND window, const std::string& text) {
        HWND dialog = GetParent(window);
        if (GetDlgCtrlID(window) != kPercentText ||
            automation::WindowText(dialog) != "Dithering in progress") {
            return;
        }
        onRow(dialog, (*row)++, text);
    });
}

// Paints a red corner into the view without invalidating it: the corner
// stays red until something repaints the view.
constexpr COLORREF kSmudge = RGB(255, 0, 0);
inline void Smudge(DibWindow& w) {
    HDC dc = GetDC(w.view->hwnd);
    HBRUSH red = CreateSolidBrush(kSmudge);
    RECT corner{0, 0, 4, 4};
    FillRect(dc, &corner, red);
    DeleteObject(red);
    ReleaseDC(w.view->hwnd, dc);
}
inline bool Smudged(DibWindow& w) {
    std::vector<std::uint32_t> px;
    return automation::ReadClientPixels(w.view->hwnd, RECT{0, 0, 1, 1}, px) && px.size() == 1 &&
           px[0] == 0xFF0000u;
}

inline void ChooseMono(DibWindow& w) {
    EXPECT_TRUE(automation::ChooseMenuCommand(w.hwnd, IDM_MONO));
}

// A DIB whose header gives the sizes, with one row of one pixel in its
// block: enough for Open, which does not compare the two.
inline Bytes SizedDib(LONG width, LONG height, WORD bits) {
    Bytes dib = MakeDib(1, 1, bits, bits == 24 ? std::vector<DWORD>{} : std::vector<DWORD>{0, 1},
                        [](LONG, LONG) { return 0u; });
    Put32(dib, 4, static_cast<DWORD>(width));
    Put32(dib, 8, static_cast<DWORD>(height));
    return dib;
}

// The one-bit image a conversion leaves: the 40-byte header with only size,
// width, height, planes and bit count set, black and white, then the rows.
inline void ExpectMonoLayout(const Bytes& block, LONG width, LONG height) {
    ASSERT_GE(block.size(), 48u);
    Bytes header(40, 0);
    Put32(header, 0, 40);
    Put32(header, 4, static_cast<DWORD>(width));
    Put32(header, 8, static_cast<DWORD>(height));
    Put16(header, 12, 1);
    Put16(header, 14, 1);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 40), header);
    const Bytes table{0, 0, 0, 0, 255, 255, 255, 0};
    EXPECT_EQ(Bytes(block.begin() + 40, block.begin() + 48), table);
    EXPECT_EQ(block.size(), 48u + DibRowBytes(width, 1) * static_cast<DWORD>(height));
}

// The bits of a one-bit image, row by row from the top; empty when the block
// is too short.
inline std::vector<std::vector<int>> MonoBits(const Bytes& block, LONG width, LONG height) {
    const DWORD row = DibRowBytes(width, 1);
    if (block.size() < 48u + row * static_cast<DWORD>(height))
        return {};
    std::vector<std::vector<int>> bits(static_cast<std::size_t>(height));
    for (LONG y = 0; y < height; ++y) {
        const BYTE* r = block.data() + 48 + row * static_cast<DWORD>(height - 1 - y);
        for (LONG x = 0; x < width; ++x)
            bits[static_cast<std::size_t>(y)].push_back((r[x / 8] >> (7 - x % 8)) & 1);
    }
    return bits;
}

// A row of one-bit pixels as a string of '0' and '1'.
inline std::string BitString(const std::vector<int>& row) {
    std::string s;
    for (int b : row)
        s += b ? '1' : '0';
    return s;
}

}  // namespace harness
