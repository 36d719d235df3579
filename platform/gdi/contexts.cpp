// Device contexts: memory contexts, the screen context, window contexts
// through the window system, and the per-context settings and queries.
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/surface.h"

namespace gdi {

namespace {

// Creates, finds and deletes device contexts and answers queries about them. Memory contexts are
// entries of the shared context table and start with the default bitmap selected; window contexts
// come from two hooks that SetWindowDCProvider installs, and until then GetDC gives null for a
// window. Settings and queries look the handle up first and return 0, or CLR_INVALID for a colour,
// when nothing is found. Colour answers follow the context's own pixel format, which
// CreateCompatibleDC copies from the context it is given or takes from the display.
WindowDCGetter windowDCGetter = nullptr;
WindowDCReleaser windowDCReleaser = nullptr;

constexpr SHORT kScreenWidth = 1920;
constexpr SHORT kScreenHeight = 1080;

// The system palette the display reports: its own for palette formats, the
// 256-colour one for the wide formats.
const std::uint32_t* SystemPalette(PixelFormat format, std::uint32_t* count) {
    // Replaced before both the count and the lookup, so that the count matches the table returned.
    if (IsWide(format))
        format = PixelFormat::Pal8;
    *count = format == PixelFormat::Mono1 ? 2u : format == PixelFormat::Pal4 ? 16u : 256u;
    return PaletteArgb(format);
}

}  // namespace

void SetWindowDCProvider(WindowDCGetter get, WindowDCReleaser release) {
    windowDCGetter = get;
    windowDCReleaser = release;
}

}  // namespace gdi

using namespace gdi;

HDC CreateCompatibleDC(HDC dc) {
    PixelFormat format = DisplayFormat();
    if (dc) {
        DeviceContext* like = LookupDC(dc);
        if (!like)
            return nullptr;
        // Copied out before Allocate, so nothing below depends on `like`; a stale handle has
        // already returned without taking a table entry.
        format = like->format;
    }
    const auto [value, c] = ContextTable().Allocate();
    if (!value)
        return nullptr;
    ResetContextState(&c->dc);
    c->kind = ContextKind::Memory;
    c->surface = nullptr;
    c->dc.format = format;
    // Handle and pixel buffer are set as a pair: drawing goes through `target`, while DeleteDC
    // goes by `bitmap`.
    c->dc.bitmap = DefaultBitmap();
    c->dc.target = LookupBitmap(DefaultBitmap());
    return reinterpret_cast<HDC>(value);
}

BOOL DeleteDC(HDC dc) {
    const std::uintptr_t value = HandleValue(dc);
    ContextObject* c = ContextTable().Find(value);
    if (!c)
        return FALSE;
    // The default bitmap is skipped because every new memory context starts with it, so it belongs
    // to no single one.
    if (c->kind == ContextKind::Memory && !IsDefaultBitmap(c->dc.bitmap)) {
        // The selected bitmap lives on, selected nowhere.
        if (BitmapObject* b = FindBitmapObject(c->dc.bitmap))
            b->selectedIn = nullptr;
    }
    if (c->kind == ContextKind::Surface && c->surface)
        DetachSurfaceContext(c->surface, dc);
    // Released last, since the steps above still read the entry through `c`.
    ContextTable().Release(value);
    return TRUE;
}

HDC GetDC(HWND window) {
    if (!window)
        return ScreenContext();
    return windowDCGetter ? windowDCGetter(window) : nullptr;
}

SHORT ReleaseDC(HWND window, HDC dc) {
    // The screen context is not given up here, whatever window is passed; the call just reports
    // success.
    if (dc == ScreenContext())
        return 1;
    if (window && windowDCReleaser)
        return windowDCReleaser(window, dc);
    return 0;
}

SHORT GetDeviceCaps(HDC dc, SHORT index) {
    DeviceContext* c = LookupDC(dc);
    if (!c)
        return 0;
    int bits = BitsOf(c->format);
    switch (index) {
        case HORZRES:
            return kScreenWidth;
        case VERTRES:
            return kScreenHeight;
        case BITSPIXEL:
            return static_cast<SHORT>(bits);
        case PLANES:
            return 1;
        case NUMCOLORS:
            // Palette devices report the colours they always show (20 static
            // colours at 8 bits); wide devices report -1.
            switch (c->format) {
                case PixelFormat::Mono1:
                    return 2;
                case PixelFormat::Pal4:
                    return 16;
                case PixelFormat::Pal8:
                    return 20;
                default:
                    return -1;
            }
        case SIZEPALETTE:
            // 2, 16 or 256 entries, so an 8-bit context answers 256 here but 20 for NUMCOLORS.
            return IsWide(c->format) ? 0 : static_cast<SHORT>(1 << bits);
        default:
            return 0;
    }
}

SHORT SetStretchBltMode(HDC dc, SHORT mode) {
    DeviceContext* c = LookupDC(dc);
    if (!c)
        return 0;
    SHORT previous = c->stretchMode;
    // A mode outside the range changes nothing, yet the previous mode is still returned; 0 means a
    // bad handle.
    if (mode >= BLACKONWHITE && mode <= COLORONCOLOR)
        c->stretchMode = mode;
    return previous;
}

SHORT GetStretchBltMode(HDC dc) {
    DeviceContext* c = LookupDC(dc);
    return c ? c->stretchMode : 0;
}

COLORREF GetNearestColor(HDC dc, COLORREF colour) {
    DeviceContext* c = LookupDC(dc);
    if (!c)
        return CLR_INVALID;
    // The round trip gives what the format can hold: in Rgb16 a channel of 0x64 comes back as 0x60
    // | 0x03 = 0x63.
    return DecodeColor(c->format, EncodeColor(c->format, colour & 0xFFFFFFu));
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* out) {
    DeviceContext* c = LookupDC(dc);
    if (!c || !out)
        return 0;
    std::uint32_t size = 0;
    const std::uint32_t* palette = SystemPalette(c->format, &size);
    if (start >= size)
        return 0;
    // Cannot wrap, as start < size here. With 256 entries, start 250 and count 10, n is 6.
    std::uint32_t n = size - start;
    if (count < n)
        n = count;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t argb = palette[start + i];
        out[i] = PALETTEENTRY{static_cast<BYTE>((argb >> 16) & 0xFFu),
                              static_cast<BYTE>((argb >> 8) & 0xFFu),
                              static_cast<BYTE>(argb & 0xFFu), 0};
    }
    return static_cast<UINT>(n);
}
