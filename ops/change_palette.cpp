#include "ops/change_palette.h"

#include "app/dib_window.h"
#include "framework/application.h"
#include "framework/message_params.h"
#include "framework/wrap16.h"
#include "image/dib.h"
#include "view/dib_view.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr SHORT kGrid = 120;
constexpr SHORT kSolidColors = 121;

// The colour table being edited: the entries present in the image's block,
// in a working copy that Ok writes back.
SHORT paletteCount = 0;
// Points to memory only while ChangePalette runs, which locks and frees the block behind it.
RGBQUAD* paletteWork = nullptr;

// The grid of the running dialog.
SHORT cellWidth = 0;
SHORT cellHeight = 0;
SHORT gridColumns = 0;
SHORT selectedCell = 0;
SHORT redrawCell = -1;  // repainted plain at the next partial draw
HWND hGrid = nullptr;

// The colour chooser's custom colours, kept for the whole run.
COLORREF customColors[16] = {};

COLORREF ColorOf(const RGBQUAD& entry) {
    return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

// RGBQUAD stores blue first while COLORREF has red in its low byte, so the channels are moved one
// by one.
void SetColor(RGBQUAD* entry, COLORREF color) {
    *entry = RGBQUAD{GetBValue(color), GetGValue(color), GetRValue(color), 0};
}

void LayOutGrid() {
    RECT client{};
    GetClientRect(hGrid, &client);
    SHORT rows;
    switch (paletteCount) {
        case 2:
            gridColumns = 2;
            rows = 1;
            break;
        case 16:
            gridColumns = 8;
            rows = 2;
            break;
        case 256:
            gridColumns = 32;
            rows = 8;
            break;
        default:
            gridColumns = 32;
            // The added row takes the remainder: 100 entries give 100 / 32 + 1 = 4 rows, the last
            // holding 4 cells. It also keeps the divisor below from being 0 for an empty table.
            rows = static_cast<SHORT>(paletteCount / 32 + 1);
            break;
    }
    // Whole pixels only: a client width of 330 with 32 columns gives cells 10 wide and leaves 10
    // pixels unused at the right.
    cellWidth = static_cast<SHORT>(client.right / gridColumns);
    cellHeight = static_cast<SHORT>(client.bottom / rows);
}

// With 32 columns, index 37 is column 5 of row 1; cells of 10 by 12 pixels then give left 50, top
// 12, right 60, bottom 24.
RECT CellRect(SHORT index) {
    const SHORT column = static_cast<SHORT>(index % gridColumns);
    const SHORT row = static_cast<SHORT>(index / gridColumns);
    return RECT{static_cast<SHORT>(column * cellWidth), static_cast<SHORT>(row * cellHeight),
                static_cast<SHORT>((column + 1) * cellWidth),
                static_cast<SHORT>((row + 1) * cellHeight)};
}

void DrawGrid(const DRAWITEMSTRUCT& item) {
    // Cells under a pixel wide or high are not drawn (thousands of colours).
    if (cellWidth <= 0 || cellHeight <= 0) {
        return;
    }
    HDC dc = item.hDC;
    HGDIOBJ entryPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    for (SHORT i = 0; i < paletteCount; ++i) {
        const RECT cell = CellRect(i);
        // A full draw paints every cell; any other action repaints just the cell that lost the
        // selection, which removes its frame.
        if (item.itemAction == ODA_DRAWENTIRE || i == redrawCell) {
            HBRUSH brush = CreateSolidBrush(ColorOf(paletteWork[i]));
            HGDIOBJ entryBrush = SelectObject(dc, brush);
            Rectangle(dc, cell.left, cell.top, cell.right, cell.bottom);
            // The brush must leave the device context before it can be deleted.
            SelectObject(dc, entryBrush);
            DeleteObject(brush);
            if (i == redrawCell) {
                redrawCell = -1;
            }
        }
        if (i == selectedCell) {
            // A black frame just inside the outline and a white one inside it.
            SelectObject(dc, GetStockObject(WHITE_PEN));
            // The empty brush keeps the cell's colour visible inside both frames.
            HGDIOBJ entryBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, static_cast<SHORT>(cell.left + 2), static_cast<SHORT>(cell.top + 2),
                      static_cast<SHORT>(cell.right - 2), static_cast<SHORT>(cell.bottom - 2));
            // This pen also stays selected for the outlines of the cells that follow.
            SelectObject(dc, GetStockObject(BLACK_PEN));
            Rectangle(dc, static_cast<SHORT>(cell.left + 1), static_cast<SHORT>(cell.top + 1),
                      static_cast<SHORT>(cell.right - 1), static_cast<SHORT>(cell.bottom - 1));
            SelectObject(dc, entryBrush);
        }
    }
    SelectObject(dc, entryPen);
}

// The cell under the position of the message being handled; -1 for a place
// that holds none.
SHORT CellAtMessagePos() {
    const DWORD pos = GetMessagePos();
    POINT p{static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
    ScreenToClient(hGrid, &p);
    if (p.x < 0 || p.y < 0 || cellWidth <= 0 || cellHeight <= 0) {
        return -1;
    }
    const SHORT column = static_cast<SHORT>(p.x / cellWidth);
    const SHORT row = static_cast<SHORT>(p.y / cellHeight);
    if (column >= gridColumns) {
        return -1;
    }
    const SHORT index = Low16(column + row * gridColumns);
    return index < 0 || index >= paletteCount ? SHORT{-1} : index;
}

void Select(SHORT index) {
    if (index != selectedCell) {
        redrawCell = selectedCell;
        selectedCell = index;
    }
}

void ChooseSelected(HWND dialog) {
    CHOOSECOLOR cc{};
    cc.lStructSize = 32;
    cc.hwndOwner = dialog;
    cc.rgbResult = ColorOf(paletteWork[selectedCell]);
    cc.lpCustColors = customColors;
    cc.Flags = CC_RGBINIT;
    if (ChooseColor(&cc)) {
        SetColor(&paletteWork[selectedCell], cc.rgbResult);
    }
}

void ClickGrid(HWND dialog) {
    const SHORT index = CellAtMessagePos();
    if (index < 0) {
        return;
    }
    if (index != selectedCell) {
        Select(index);
        return;
    }
    ChooseSelected(dialog);
}

// The grid takes clicks only where its cells are drawn; the keys follow.
bool GridUsable() {
    return paletteCount > 0 && cellWidth > 0 && cellHeight > 0;
}

// The cell a key moves the selection to: Left and Right step through the
// entries, Up and Down by a row, Home and End to the first and the last
// entry, Page Up and Page Down to the top and the bottom row of the column.
// A move that leaves the entries changes nothing.
SHORT CellAfterKey(WORD key) {
    const LONG at = selectedCell;
    const LONG columns = gridColumns;
    const LONG last = paletteCount - 1;
    LONG to = at;
    switch (key) {
        case VK_LEFT:
            to = at - 1;
            break;
        case VK_RIGHT:
            to = at + 1;
            break;
        case VK_UP:
            to = at - columns;
            break;
        case VK_DOWN:
            to = at + columns;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = last;
            break;
        case VK_PRIOR:
            to = at % columns;
            break;
        case VK_NEXT:
            to = at + (last - at) / columns * columns;
            break;
        default:
            return -1;
    }
    return to < 0 || to > last ? selectedCell : static_cast<SHORT>(to);
}

// "Entry 4 of 16: red 255, green 0, blue 0", for entry index 3.
LRESULT EntryText(WPARAM index, char* out) {
    if (index >= static_cast<WORD>(paletteCount)) {
        return LB_ERR;
    }
    const RGBQUAD& e = paletteWork[index];
    return std::snprintf(out, 256, "Entry %u of %d: red %u, green %u, blue %u",
                         static_cast<unsigned>(index) + 1u, paletteCount,
                         static_cast<unsigned>(e.rgbRed), static_cast<unsigned>(e.rgbGreen),
                         static_cast<unsigned>(e.rgbBlue));
}

// The grid button's own procedure, which the grid procedure passes on to.
WNDPROC gridButtonProc = nullptr;

// The grid from the keyboard: the arrows and the other moving keys select a
// cell, Enter and Space open the chooser on the selected one, as a second
// click does. It answers the list-box queries with its entries.
LRESULT GRIDPROC(HWND grid, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | (wParam == VK_RETURN ? DLGC_WANTMESSAGE : 0);
        case WM_KEYDOWN:
            if (!GridUsable()) {
                return 0;
            }
            if (wParam == VK_RETURN || wParam == VK_SPACE) {
                const HWND dialog = GetParent(grid);
                ChooseSelected(dialog);
                InvalidateRect(hGrid, nullptr, FALSE);
                return 0;
            }
            if (const SHORT to = CellAfterKey(wParam); to >= 0) {
                Select(to);
                InvalidateRect(hGrid, nullptr, FALSE);
            }
            return 0;
        case WM_KEYUP:
        case WM_CHAR:
            return 0;
        case LB_GETCOUNT:
            return GridUsable() ? paletteCount : 0;
        case LB_GETCURSEL:
            return GridUsable() ? selectedCell : LB_ERR;
        case LB_GETTEXT:
            return EntryText(wParam, PointerFromLParam<char>(lParam));
        case LB_GETITEMRECT:
            if (wParam >= static_cast<WORD>(paletteCount)) {
                return LB_ERR;
            }
            *PointerFromLParam<RECT>(lParam) = CellRect(static_cast<SHORT>(wParam));
            return 0;
        default:
            return CallWindowProc(gridButtonProc, grid, message, wParam, lParam);
    }
}

// Replaces each colour by the nearest one the screen shows without dithering. Only the working
// copy changes, so Cancel still drops the result.
void SnapToSolidColors() {
    HDC screen = GetDC(nullptr);
    for (SHORT i = 0; i < paletteCount; ++i) {
        SetColor(&paletteWork[i], GetNearestColor(screen, ColorOf(paletteWork[i])));
    }
    ReleaseDC(nullptr, screen);
}

// Ok: the working copy goes back into the image's table, as far as the
// block holds it now.
void StoreTable(DibWindow& w, DWORD tableBytes) {
    auto* block = static_cast<BYTE*>(GlobalLock(w.hDib));
    if (block == nullptr) {
        return;
    }
    const DWORD blockSize = GlobalSize(w.hDib);
    const BITMAPINFOHEADER header = CopyDibHeader(block, blockSize);
    const DWORD room = DibColorsInBlock(header, blockSize) * 4u;
    std::memcpy(block + (header.biSize & 0xFFFFu), paletteWork, tableBytes < room ? tableBytes : room);
    GlobalUnlock(w.hDib);
    w.saved = 0;
    if (w.view != nullptr) {
        w.view->Invalidate(nullptr);
    }
}

}  // namespace

BOOL PALETTEDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            hGrid = GetDlgItem(dialog, kGrid);
            LayOutGrid();
            selectedCell = 0;
            redrawCell = -1;
            gridButtonProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(hGrid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GRIDPROC)));
            return TRUE;
        case WM_DRAWITEM:
            DrawGrid(*PointerFromLParam<const DRAWITEMSTRUCT>(lParam));
            return TRUE;
        case WM_CLOSE:
            EndDialog(dialog, 0);
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    return TRUE;
                case kGrid:
                    ClickGrid(dialog);
                    InvalidateRect(hGrid, nullptr, FALSE);
                    return TRUE;
                case kSolidColors:
                    SnapToSolidColors();
                    InvalidateRect(hGrid, nullptr, FALSE);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

void ChangePalette(DibWindow* window) {
    DibWindow& w = *window;
    auto* block = static_cast<BYTE*>(GlobalLock(w.hDib));
    if (block == nullptr) {
        return;
    }
    const DWORD blockSize = GlobalSize(w.hDib);
    const BITMAPINFOHEADER header = CopyDibHeader(block, blockSize);
    if (DibNumColors(header) == 0) {
        GlobalUnlock(w.hDib);
        w.Warn("This is a True Color Bitmap\nThere is no palette to change");
        return;
    }
    // Only the entries that lie in the block are edited; a header that
    // announces more is not followed past the block's end.
    paletteCount = static_cast<SHORT>(DibColorsInBlock(header, blockSize));
    const DWORD tableBytes = static_cast<DWORD>(paletteCount) * 4u;
    HGLOBAL work = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, tableBytes);
    if (work == nullptr) {
        GlobalUnlock(w.hDib);
        w.Warn("Out of memory");
        return;
    }
    paletteWork = static_cast<RGBQUAD*>(GlobalLock(work));
    std::memcpy(paletteWork, block + (header.biSize & 0xFFFFu), tableBytes);
    // No pointer into the image outlives the dialog's loop: the block is
    // unlocked while it runs and locked again to take the edit.
    GlobalUnlock(w.hDib);

    FARPROC proc = MakeProcInstance(reinterpret_cast<FARPROC>(&PALETTEDLGPROC), theApp->hInstance);
    const SHORT result =
        DialogBox(theApp->hInstance, "PaletteDlg", w.hwnd, reinterpret_cast<DLGPROC>(proc));
    if (result != 0 && result != -1 && w.KeepColorTable()) {
        StoreTable(w, tableBytes);
    }
    FreeProcInstance(proc);
    GlobalUnlock(work);
    GlobalFree(work);
    paletteWork = nullptr;
}
