// The platform interface: a small Windows-style C API (memory blocks, files,
// graphics, windows, dialogs, clipboard) written for this program.
// Integer widths follow the classic 16-bit interface: WORD, SHORT, UINT and
// BOOL are 16 bits, DWORD and LONG 32 bits. Handles are typed opaque pointers;
// a stale or foreign handle makes a call fail, never crash. Nothing throws.
// Threads: every call belongs to the GUI thread (the one that starts the
// program), except PostMessage, which any thread may call.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Basic types

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using SHORT = std::int16_t;
using INT16 = std::int16_t;
using UINT = std::uint16_t;
using BOOL = std::int16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WPARAM = std::uint16_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
using COLORREF = std::uint32_t;
using ATOM = std::uint16_t;
// Window words and object references are pointer-sized on this platform.
using WORD_PTR = std::uintptr_t;
using LPSTR = char*;
using LPCSTR = const char*;
using HFILE = std::int16_t;

// Test a BOOL against FALSE rather than TRUE: the type is a 16-bit integer, and calls such as
// EnableMenuItem can return -1 as well as 0 and 1.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Handles: tokens of distinct pointer types, never dereferenced. HGDIOBJ
// stands for any graphics object, so that every object handle converts to
// it implicitly and back with static_cast; no handle type derives from
// another, because converting a token between classes of a hierarchy is
// undefined.
using HGDIOBJ = void*;
struct HBITMAP__ {
    int unused;
};
struct HBRUSH__ {
    int unused;
};
struct HPEN__ {
    int unused;
};
struct HWND__ {
    int unused;
};
struct HDC__ {
    int unused;
};
struct HMENU__ {
    int unused;
};
struct HACCEL__ {
    int unused;
};
struct HICON__ {
    int unused;
};
struct HCURSOR__ {
    int unused;
};
struct HINSTANCE__ {
    int unused;
};
struct HGLOBAL__ {
    int unused;
};
struct HDROP__ {
    int unused;
};
using HBITMAP = HBITMAP__*;
using HBRUSH = HBRUSH__*;
using HPEN = HPEN__*;
using HWND = HWND__*;
using HDC = HDC__*;
using HMENU = HMENU__*;
using HACCEL = HACCEL__*;
using HICON = HICON__*;
using HCURSOR = HCURSOR__*;
using HINSTANCE = HINSTANCE__*;
using HGLOBAL = HGLOBAL__*;
// A list of dropped files: a 16-bit token, because WM_DROPFILES carries it
// in wParam.
using HDROP = HDROP__*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using FARPROC = void (*)();

// Taking a DWORD lets a negative LPARAM be split too, since the conversion keeps its bits. LOWORD
// of 0x00C80140 is 0x0140, or 320.
constexpr WORD LOWORD(DWORD v) {
    return static_cast<WORD>(v & 0xFFFFu);
}
// The half comes back unsigned. Cast it to SHORT when it holds a coordinate, or -10 reads as
// 65526.
constexpr WORD HIWORD(DWORD v) {
    return static_cast<WORD>((v >> 16) & 0xFFFFu);
}
constexpr LONG MAKELONG(WORD lo, WORD hi) {
    // The high word is widened to an unsigned 32-bit value before the shift; shifted as a plain
    // int, a word of 0x8000 or more would run into the sign bit. MAKELONG(320, 200) is 0x00C80140.
    return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
    return MAKELONG(lo, hi);
}

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    // Red lies in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x563412. The top byte stays 0, so no
    // mixed colour can equal CLR_INVALID.
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
// The three getters ignore the top byte, so CLR_INVALID splits into plain white. Compare with
// CLR_INVALID before taking a colour apart.
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

// ---------------------------------------------------------------------------
// Structures

struct RECT {
    // The window code treats right and bottom as exclusive, so the width is right - left and a
    // rectangle with left equal to right is empty. Coordinates end at 32767.
    SHORT left, top, right, bottom;
};
using LPRECT = RECT*;

struct POINT {
    SHORT x, y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    // Too narrow for a handle or a pointer; 65535 is the largest value it carries.
    WPARAM wParam;
    // 32 bits wide, so on a 64-bit build an ordinary pointer does not fit. ApplyMinMax shows the
    // way round this: it sends its structure through a LowCopy.
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height comes before width and y before x, the reverse of CreateWindow's arguments. Fill
    // these by name, because a positional initialiser in the usual order would swap them without
    // an error.
    SHORT cy, cx, y, x;
    // Signed, while the WS_ constants are unsigned: a style with WS_POPUP is negative here.
    // Convert to DWORD before comparing or shifting.
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// RegisterClass copies the class name and the values it keeps, so the structure and its name
// string may be local variables of the caller.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    SHORT cbClsExtra;
    SHORT cbWndExtra;  // classic units: 2 bytes hold one window word
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;  // a brush, or a system colour index + 1
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// ApplyMinMax fills in the screen size as the maximum and 1 by 1 as the minimum before it asks, so
// a procedure that ignores the message leaves usable values.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    // A DWORD, so on a 64-bit build it can hold a number or an index but not a pointer.
    DWORD itemData;
};

// The compiler puts a padding byte after fVirt, which makes an entry 6 bytes long although its
// members add up to 5. Tightly packed records must be read member by member.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    // Counts the characters of the buffer behind lpstrFile, terminator included. The caller owns
    // that buffer.
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    UINT nFileOffset;
    UINT nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    // Typed as a window handle here, unlike the HINSTANCE of the same name in OPENFILENAME, so an
    // instance handle does not compile in this place.
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;  // 16 entries
    DWORD Flags;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};

// Bitmap structures follow the BMP file format's little-endian layout.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // In the BMP format a positive height means that the bottom row is stored first, a negative
    // one that the top row is. Take the absolute value before computing sizes.
    LONG biHeight;
    WORD biPlanes;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits need 15 bytes and take up 16.
    WORD biBitCount;
    DWORD biCompression;
    // May be 0 for uncompressed images, in which case the size has to be computed from the row
    // length and the height.
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
// Guards the layout for code that copies the header to or from a file as a block: 12 bytes up to
// biHeight, 4 for the two WORDs and 24 for the six last members.
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Blue comes first, whereas COLORREF and PALETTEENTRY start with red. Convert member by member; a
// block copy would swap red and blue.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a table of any length that follows the header. Allocate for the real number of
    // colours: 16 of them need 40 + 16 * 4 = 104 bytes, 256 need 1064.
    RGBQUAD bmiColors[1];
};

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Counted from the start of the file, so it covers both headers and the colour table.
    DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
constexpr WORD BMP_FILE_TYPE = 0x4D42;  // bfType: the bytes "BM"

struct BITMAP {
    SHORT bmType;
    SHORT bmWidth;
    SHORT bmHeight;
    // The distance between rows in bytes, padding included; step through the rows with this and
    // not with a value worked out from bmWidth.
    SHORT bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void* bmBits;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// ---------------------------------------------------------------------------
// Constants: memory and files

constexpr UINT GMEM_FIXED = 0x0000;
// GMEM_FIXED is 0, so a fixed block is recognised by this bit being clear. The flags combine:
// moveable and zeroed is 0x0042.
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;

// As an unsigned count this reads 0xFFFF, which is also what _lread and _lwrite give on error.
// Transfer fewer than 65535 bytes at a time so that a full count cannot be taken for a failure.
constexpr HFILE HFILE_ERROR = -1;
constexpr SHORT OF_READ = 0x0000;
constexpr SHORT OF_WRITE = 0x0001;
// The modes are numbers, not bits: OF_READ is 0, and OF_READ | OF_WRITE gives OF_WRITE instead of
// this value.
constexpr SHORT OF_READWRITE = 0x0002;

// ---------------------------------------------------------------------------
// Constants: graphics

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
// Colour masks stand between the 40-byte header and the pixels, and they must be counted when the
// start of the pixels is computed.
constexpr DWORD BI_BITFIELDS = 3;
constexpr DWORD BI_JPEG = 4;
constexpr DWORD BI_PNG = 5;

constexpr UINT DIB_RGB_COLORS = 0;
// Asks CreateDIBitmap to fill the new bitmap from the given bits; without it they are not used.
constexpr DWORD CBM_INIT = 0x04;
constexpr DWORD SRCCOPY = 0x00CC0020;

constexpr SHORT BLACKONWHITE = 1;
constexpr SHORT WHITEONBLACK = 2;
constexpr SHORT COLORONCOLOR = 3;

// GetDeviceCaps indexes
constexpr SHORT HORZRES = 8;
constexpr SHORT VERTRES = 10;
constexpr SHORT BITSPIXEL = 12;
// The colour depth is planes times bits per pixel, so read both: 4 planes of 1 bit are 16 colours.
constexpr SHORT PLANES = 14;
constexpr SHORT NUMCOLORS = 24;
constexpr SHORT SIZEPALETTE = 104;

// Stock objects
constexpr SHORT WHITE_BRUSH = 0;
constexpr SHORT LTGRAY_BRUSH = 1;
constexpr SHORT GRAY_BRUSH = 2;
constexpr SHORT DKGRAY_BRUSH = 3;
constexpr SHORT BLACK_BRUSH = 4;
constexpr SHORT NULL_BRUSH = 5;
// The same index under a second name, so a switch cannot have a case for both.
constexpr SHORT HOLLOW_BRUSH = NULL_BRUSH;
constexpr SHORT WHITE_PEN = 6;
constexpr SHORT BLACK_PEN = 7;
constexpr SHORT NULL_PEN = 8;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// System colours (GetSysColor, class background brushes as index + 1)
constexpr SHORT COLOR_SCROLLBAR = 0;
// Class brushes hold the index plus one because index 0 is itself a colour: stored plain,
// COLOR_SCROLLBAR could not be told from a null brush.
constexpr SHORT COLOR_BACKGROUND = 1;
constexpr SHORT COLOR_ACTIVECAPTION = 2;
constexpr SHORT COLOR_INACTIVECAPTION = 3;
constexpr SHORT COLOR_MENU = 4;
constexpr SHORT COLOR_WINDOW = 5;
constexpr SHORT COLOR_WINDOWFRAME = 6;
constexpr SHORT COLOR_MENUTEXT = 7;
constexpr SHORT COLOR_WINDOWTEXT = 8;
constexpr SHORT COLOR_BTNFACE = 15;

// ---------------------------------------------------------------------------
// Constants: windows and messages

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
// A wheel turned with Ctrl held (the plain wheel scrolls the window under the
// mouse by itself): sent to the window under the mouse, whose default
// handling passes it to its parent. wParam is the turn, signed, WHEEL_DELTA a
// notch, positive away from the user; the low word of lParam holds the keys
// (MK_CONTROL, MK_SHIFT). Where the mouse is comes from GetMessagePos.
constexpr UINT WM_MOUSEWHEEL = 0x020A;
// Files dropped on a window that takes them (DragAcceptFiles): wParam is the
// HDROP, which the window reads with DragQueryFile and releases with
// DragFinish (default handling releases it).
constexpr UINT WM_DROPFILES = 0x0233;
// Numbers from here on belong to each window class, so the same number means different things to
// different windows.
constexpr UINT WM_USER = 0x0400;

constexpr WORD MK_SHIFT = 0x0004;
constexpr WORD MK_CONTROL = 0x0008;
constexpr SHORT WHEEL_DELTA = 120;

// Window styles
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
// The bit that splits the window code in two: with it, positions count from the parent's client
// area and the parent link is used; without it, positions are screen coordinates and the owner
// link is used.
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER and WS_DLGFRAME together. Test for a caption by comparing the masked style
// with WS_CAPTION; a plain nonzero test also accepts a window with just a border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. Which one is meant depends
// on whether the window is a control or has a caption.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Comes to 0x00CF0000. WS_OVERLAPPED adds nothing to it and cannot be tested for, being 0.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD DS_MODALFRAME = 0x80;

// Control styles (low word of the style)
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
// Button types are numbers in the low four bits. Mask with 0xF and compare: testing this bit alone
// would also match 0x3, 0x7 and 0xB.
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_OWNERDRAW = 0xB;
constexpr DWORD ES_LEFT = 0x0;
constexpr DWORD ES_CENTER = 0x1;
constexpr DWORD ES_RIGHT = 0x2;
// A real flag, free to join an alignment: centred and multiline is 0x5.
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
// Contains the bits of SS_CENTER and SS_RIGHT, so static types too must be compared whole.
constexpr DWORD SS_SIMPLE = 0xB;

// Class styles
constexpr UINT CS_VREDRAW = 0x0001;
// Horizontal means the width: ClientSizeChanged invalidates the whole client area when the width
// changes and this is set, and CS_VREDRAW does the same for the height.
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

// As a SHORT this is -32768. Compare against the constant, because a SHORT never equals the int
// 0x8000.
constexpr SHORT CW_USEDEFAULT = static_cast<SHORT>(0x8000);

// ShowWindow
constexpr SHORT SW_HIDE = 0;
constexpr SHORT SW_SHOWNORMAL = 1;
constexpr SHORT SW_SHOWMINIMIZED = 2;
constexpr SHORT SW_SHOWMAXIMIZED = 3;
// Makes a hidden window appear while the active window and the focus stay where they are.
constexpr SHORT SW_SHOWNOACTIVATE = 4;
constexpr SHORT SW_SHOW = 5;
constexpr SHORT SW_MINIMIZE = 6;
constexpr SHORT SW_RESTORE = 9;

// WM_SIZE wParam
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Scroll bars
constexpr SHORT SB_HORZ = 0;
// SB_HORZ and SB_VERT index the bars and barShown arrays of a Window, so they must remain 0 and 1.
constexpr SHORT SB_VERT = 1;
constexpr SHORT SB_CTL = 2;
constexpr SHORT SB_BOTH = 3;
constexpr WPARAM SB_LINEUP = 0;
// The horizontal names repeat the vertical values, so one switch can serve both bars; giving it a
// case for each name would not compile.
constexpr WPARAM SB_LINELEFT = 0;
constexpr WPARAM SB_LINEDOWN = 1;
constexpr WPARAM SB_LINERIGHT = 1;
constexpr WPARAM SB_PAGEUP = 2;
constexpr WPARAM SB_PAGELEFT = 2;
constexpr WPARAM SB_PAGEDOWN = 3;
constexpr WPARAM SB_PAGERIGHT = 3;
constexpr WPARAM SB_THUMBPOSITION = 4;
constexpr WPARAM SB_THUMBTRACK = 5;
constexpr WPARAM SB_TOP = 6;
constexpr WPARAM SB_LEFT = 6;
constexpr WPARAM SB_BOTTOM = 7;
constexpr WPARAM SB_RIGHT = 7;
constexpr WPARAM SB_ENDSCROLL = 8;

// System metrics
constexpr SHORT SM_CXSCREEN = 0;
constexpr SHORT SM_CYSCREEN = 1;
constexpr SHORT SM_CXVSCROLL = 2;
constexpr SHORT SM_CYHSCROLL = 3;
constexpr SHORT SM_CYCAPTION = 4;
constexpr SHORT SM_CXBORDER = 5;
constexpr SHORT SM_CYBORDER = 6;
constexpr SHORT SM_CYMENU = 15;

// Menus
constexpr UINT MF_BYCOMMAND = 0x0000;
// MF_BYCOMMAND is 0, so an id is taken as a command unless this bit is given. MF_ENABLED,
// MF_UNCHECKED and MF_STRING are 0 as well and show only as the absence of the other flags.
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_END = 0x0080;  // last item of a resource menu level

// Accelerator flags
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
// Flags combine in ACCEL::fVirt: Ctrl+Shift with a virtual key is 0x01 | 0x08 | 0x04 = 0x0D.
constexpr BYTE FALT = 0x10;

// Message boxes
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
// Equals MB_ICONHAND and MB_ICONQUESTION together, so an icon must be masked and compared, not
// tested bit by bit.
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
// Splits a style into its parts: MB_YESNO | MB_ICONQUESTION is 0x24, which gives 4 with this mask
// and 0x20 with MB_ICONMASK.
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONMASK = 0x00F0;

constexpr SHORT IDOK = 1;
constexpr SHORT IDCANCEL = 2;
constexpr SHORT IDABORT = 3;
constexpr SHORT IDRETRY = 4;
constexpr SHORT IDIGNORE = 5;
constexpr SHORT IDYES = 6;
constexpr SHORT IDNO = 7;

// Buttons and dialogs
constexpr WORD BN_CLICKED = 0;
constexpr WORD EN_CHANGE = 0x0300;
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;
constexpr UINT BM_GETSTATE = WM_USER + 2;
constexpr UINT BM_SETSTATE = WM_USER + 3;
constexpr UINT BM_SETSTYLE = WM_USER + 4;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
// The list-box queries, answered by any control that shows a list of entries
// (the window system reads them to tell a screen reader the entries).
constexpr UINT LB_GETCURSEL = WM_USER + 9;
constexpr UINT LB_GETTEXT = WM_USER + 10;  // lParam: a buffer of 256 characters
constexpr UINT LB_GETCOUNT = WM_USER + 12;
constexpr UINT LB_GETITEMRECT = WM_USER + 25;  // lParam: the RECT to fill
constexpr LRESULT LB_ERR = -1;

// WM_GETDLGCODE results: the keys a control takes from the dialog manager.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;  // the key given in wParam
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;

// Owner drawing
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
// States combine: a pressed button that has the focus is 0x0011.
constexpr UINT ODS_FOCUS = 0x0010;

// Message queue
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Virtual keys
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
// The keypad's plus and minus, and the main keys of plus (also "=") and minus.
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_OEM_PLUS = 0xBB;
constexpr WORD VK_OEM_MINUS = 0xBD;
constexpr WORD VK_F1 = 0x70;
// Function keys are numbered in a row, so F10 is 0x70 + 9.
constexpr WORD VK_F10 = 0x79;
constexpr WORD VK_F12 = 0x7B;
// Letters and digits use their upper-case ASCII codes ('A' .. 'Z', '0' .. '9').

// Clipboard formats
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;

// Common dialogs
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
// Usually given together with OFN_PATHMUSTEXIST, which makes 0x1800.
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;

// Help
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTENTS = 0x0003;

// Predefined resources, named by small integers cast to a string pointer.
inline LPCSTR MAKEINTRESOURCE(WORD id) {
    // Going through uintptr_t widens the id without a sign, so the result stays within the range
    // that IS_INTRESOURCE accepts.
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(LPCSTR p) {
    // Null passes this test as well, being 0. Code that must tell a missing name from a numbered
    // one has to check for null first.
    return reinterpret_cast<std::uintptr_t>(p) <= 0xFFFFu;
}
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
// The same number as IDC_ARROW; whether it means an icon or a cursor follows from the call it is
// given to.
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// ---------------------------------------------------------------------------
// Calls. C linkage is not used: this is a C++ interface with classic names.

// Kernel: memory blocks
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
void* GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
DWORD GlobalSize(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);  // null on success, the handle on failure
// The largest block GlobalAlloc grants now (minFree is not used: nothing is
// compacted).
DWORD GlobalCompact(DWORD minFree);

// Kernel: files
HFILE _lopen(LPCSTR path, SHORT mode);
HFILE _lcreat(LPCSTR path, SHORT attribute);
UINT _lread(HFILE file, void* buffer, UINT count);         // HFILE_ERROR as UINT on error
UINT _lwrite(HFILE file, const void* buffer, UINT count);  // HFILE_ERROR as UINT on error
LONG _llseek(HFILE file, LONG offset, SHORT origin);       // 0 start, 1 current, 2 end
HFILE _lclose(HFILE file);                                 // 0, or HFILE_ERROR

// Kernel: procedure instances (identity on this platform)
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);

// Rectangles. SetRect is defined here: the per-pixel loops call it for every
// pixel.
inline void SetRect(RECT* r, SHORT left, SHORT top, SHORT right, SHORT bottom) {
    // A null target is ignored. The edges are stored as given, without putting left and right in
    // order.
    if (r)
        *r = RECT{left, top, right, bottom};
}
void SetRectEmpty(RECT* r);
void CopyRect(RECT* dst, const RECT* src);
void OffsetRect(RECT* r, SHORT dx, SHORT dy);
void InflateRect(RECT* r, SHORT dx, SHORT dy);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* r);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* r, POINT p);

// GDI: contexts
HDC CreateCompatibleDC(HDC dc);  // null: compatible with the display
BOOL DeleteDC(HDC dc);
HDC GetDC(HWND window);  // null window: the screen
SHORT ReleaseDC(HWND window, HDC dc);
SHORT GetDeviceCaps(HDC dc, SHORT index);
// Returns the object that was selected before. Keep it and select it back before deleting your own
// object or the context.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetStockObject(SHORT index);
BOOL DeleteObject(HGDIOBJ object);
SHORT GetObject(HGDIOBJ object, SHORT bytes, void* out);
SHORT SetStretchBltMode(HDC dc, SHORT mode);
SHORT GetStretchBltMode(HDC dc);
COLORREF GetSysColor(SHORT index);

// GDI: bitmaps and DIBs
HBITMAP CreateBitmap(SHORT width, SHORT height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, SHORT width, SHORT height);
SHORT SetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, const void* bits,
                const BITMAPINFO* info, UINT usage);
SHORT GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits,
                BITMAPINFO* info, UINT usage);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
SHORT StretchDIBits(HDC dc, SHORT xDest, SHORT yDest, SHORT wDest, SHORT hDest, SHORT xSrc,
                    SHORT ySrc, SHORT wSrc, SHORT hSrc, const void* bits, const BITMAPINFO* info,
                    UINT usage, DWORD rop);
BOOL BitBlt(HDC dst, SHORT x, SHORT y, SHORT w, SHORT h, HDC src, SHORT xSrc, SHORT ySrc,
            DWORD rop);

// GDI: the layout of a packed DIB (one block: a BITMAPINFOHEADER, the colour
// table, the bottom-up rows) and of the BMP file that carries one. The table
// and the rows are placed in 16-bit arithmetic, so the rows begin within the
// block's first 64 KB. A null header gives 0 and fills no file header.
// Colour-table entries: the low 16 bits of biClrUsed when the header reaches
// past offset 32 (where biClrUsed begins) and biClrUsed is nonzero; else, below
// 24 bits per pixel, 1 << biBitCount within 16 bits (16 to 23 bits give 0);
// else 0.
WORD PackedDibColors(const BITMAPINFOHEADER* header);
// Offset of the first row from the block's start: the low 16 bits of biSize
// plus 4 bytes an entry, and the three masks after a 40-byte BI_BITFIELDS
// header, modulo 65536.
WORD PackedDibRowsOffset(const BITMAPINFOHEADER* header);
// Bytes of a row: width x bitCount bits (the width sign-extended, 32-bit
// two's-complement arithmetic) rounded up to whole 32-bit words.
DWORD PackedDibRowStride(LONG width, WORD bitCount);
// The file header before a packed DIB of `dibBytes` bytes that begins with
// `header`: BMP_FILE_TYPE, bfSize = dibBytes + 14, bfOffBits = 14 + all 32
// bits of biSize + the table and masks as PackedDibRowsOffset counts them,
// each sum modulo 2^32.
void FillBmpFileHeader(const BITMAPINFOHEADER* header, DWORD dibBytes, BITMAPFILEHEADER* out);

// GDI: colours, brushes, pens, drawing
COLORREF GetPixel(HDC dc, SHORT x, SHORT y);
COLORREF SetPixel(HDC dc, SHORT x, SHORT y, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HPEN CreatePen(SHORT style, SHORT width, COLORREF colour);
SHORT FillRect(HDC dc, const RECT* r, HBRUSH brush);
BOOL Rectangle(HDC dc, SHORT left, SHORT top, SHORT right, SHORT bottom);
COLORREF GetNearestColor(HDC dc, COLORREF colour);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* out);

// Window classes and windows
ATOM RegisterClass(const WNDCLASS* wc);
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, SHORT x, SHORT y, SHORT width,
                  SHORT height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL ShowWindow(HWND window, SHORT cmdShow);
BOOL MoveWindow(HWND window, SHORT x, SHORT y, SHORT width, SHORT height, BOOL repaint);
void GetClientRect(HWND window, RECT* r);
void GetWindowRect(HWND window, RECT* r);
void SetWindowText(HWND window, LPCSTR text);
SHORT GetWindowText(HWND window, LPSTR buffer, SHORT max);
WORD_PTR GetWindowWord(HWND window, SHORT index);
WORD_PTR SetWindowWord(HWND window, SHORT index, WORD_PTR value);
// Subclassing: GWLP_WNDPROC replaces the window procedure and returns the old
// one, which the new one passes what it leaves to through CallWindowProc.
constexpr SHORT GWLP_WNDPROC = -4;
using LONG_PTR = std::intptr_t;
LONG_PTR GetWindowLongPtr(HWND window, SHORT index);
LONG_PTR SetWindowLongPtr(HWND window, SHORT index, LONG_PTR value);
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What a screen reader says a window shows, beyond its text (null or "" for
// nothing).
void SetWindowDescription(HWND window, LPCSTR text);
BOOL EnableWindow(HWND window, BOOL enable);  // the previous disabled state
BOOL IsWindowEnabled(HWND window);
BOOL IsWindowVisible(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();
HWND GetParent(HWND window);
SHORT GetSystemMetrics(SHORT index);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void ScreenToClient(HWND window, POINT* p);
void ClientToScreen(HWND window, POINT* p);

// Message queue
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT flags);
// From any thread. From another thread the window cannot be checked at once:
// a message for a window that is gone then reaches no procedure.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(SHORT exitCode);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL TranslateMessage(const MSG* msg);
LONG DispatchMessage(const MSG* msg);
DWORD GetMessagePos();  // x in the low word, y in the high word, screen coordinates
// VK_SHIFT, VK_CONTROL or VK_MENU as of the key message last read from the
// queue: negative (high bit set) while the key is down, 0 otherwise.
SHORT GetKeyState(SHORT virtualKey);

// Painting
void InvalidateRect(HWND window, const RECT* r, BOOL erase);
void ValidateRect(HWND window, const RECT* r);
HDC BeginPaint(HWND window, PAINTSTRUCT* ps);
void EndPaint(HWND window, const PAINTSTRUCT* ps);
void ScrollWindow(HWND window, SHORT dx, SHORT dy, const RECT* scroll, const RECT* clip);

// Scroll bars
SHORT SetScrollPos(HWND window, SHORT bar, SHORT pos, BOOL redraw);
SHORT GetScrollPos(HWND window, SHORT bar);
void SetScrollRange(HWND window, SHORT bar, SHORT min, SHORT max, BOOL redraw);
void GetScrollRange(HWND window, SHORT bar, SHORT* min, SHORT* max);

// Resources, menus, accelerators, cursors and icons
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HMENU GetMenu(HWND window);
HMENU GetSubMenu(HMENU menu, SHORT position);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags);  // the previous state, or -1
DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags);  // the previous state, or -1
UINT GetMenuState(HMENU menu, UINT id, UINT flags);    // MF_ flags, or 0xFFFF
BOOL DrawMenuBar(HWND window);
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
SHORT TranslateAccelerator(HWND window, HACCEL accel, const MSG* msg);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);

// Message boxes and dialogs
SHORT MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
SHORT DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
void EndDialog(HWND dialog, SHORT result);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetDlgItem(HWND dialog, SHORT id);
SHORT GetDlgCtrlID(HWND control);
// A negative number is passed as its 16-bit pattern with isSigned set: -5 goes in as 0xFFFB.
void SetDlgItemInt(HWND dialog, SHORT id, UINT value, BOOL isSigned);
// Use translated to tell a real 0 from text that is no number.
UINT GetDlgItemInt(HWND dialog, SHORT id, BOOL* translated, BOOL isSigned);
void SetDlgItemText(HWND dialog, SHORT id, LPCSTR text);
SHORT GetDlgItemText(HWND dialog, SHORT id, LPSTR buffer, SHORT max);
void CheckDlgButton(HWND dialog, SHORT id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, SHORT id);
void CheckRadioButton(HWND dialog, SHORT first, SHORT last, SHORT check);
LONG SendDlgItemMessage(HWND dialog, SHORT id, UINT message, WPARAM wParam, LPARAM lParam);

// Clipboard
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
BOOL IsClipboardFormatAvailable(UINT format);
// The clipboard carries a memory block (CF_DIB) or a bitmap (CF_BITMAP); the
// handle is passed and returned as a generic pointer-sized value.
using HANDLE = void*;
HANDLE GetClipboardData(UINT format);
HANDLE SetClipboardData(UINT format, HANDLE data);

// Common dialogs
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
// The first file of a drop taken as GetOpenFileName takes the user's choice:
// the same checks with the same refusals (shown over hwndOwner), then the
// path in lpstrFile and the file title in lpstrFileTitle. FALSE when the
// drop holds no file or the file is refused.
BOOL GetDroppedFileName(HDROP drop, OPENFILENAME* ofn);
BOOL ChooseColor(CHOOSECOLOR* cc);

// Dropped files. A window takes drops once it has called DragAcceptFiles;
// a drop lists the regular files dragged onto it (folders and what is not a
// local file are left out). DragQueryFile with index 0xFFFF gives the count;
// with a null buffer, the length of a path without its terminating zero;
// otherwise it copies at most size - 1 bytes and a zero, and gives their count.
void DragAcceptFiles(HWND window, BOOL accept);
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
void DragFinish(HDROP drop);

// Help
BOOL WinHelp(HWND window, LPCSTR helpFile, UINT command, DWORD data);

// The program's entry point, defined by the program and called by the runtime.
SHORT WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, SHORT cmdShow);
