// The handle tables, the stock objects, and the calls that work on any kind
// of object: GetStockObject, SelectObject, DeleteObject, GetObject.
#include "platform/gdi/gdi_objects.h"

#include "platform/gdi/display.h"

#include <cstddef>
#include <cstring>

namespace gdi {

namespace {

auto& bitmaps = detail::bitmapTable;
auto& brushes = detail::brushTable;
auto& pens = detail::penTable;

using detail::kStockColour;
using detail::kStockCount;

// The default bitmap of every memory context. It may sit in any number of
// contexts at once, so its one pixel is shared scratch.
std::uint8_t defaultPixel = 0;
// Its storage pointer stays null because the pixel is a static, not memory to be given back.
BitmapObject defaultBitmap{PixelBuffer(1, 1, PixelFormat::Mono1, 1, &defaultPixel), nullptr,
                           nullptr};

ContextObject screen{{}, {}, nullptr, ContextKind::Screen};
bool screenReady = false;

// The stock flag keeps these values apart from table handles, which are made without it, so a
// table's Find misses them and the resolvers below decode them instead.
constexpr std::uintptr_t StockValue(ObjectKind kind, std::uint32_t index) {
    return MakeHandleValue(kind, true, index, 0);
}

bool IsStockPenIndex(std::uint32_t i) {
    return i >= static_cast<std::uint32_t>(WHITE_PEN) && i <= static_cast<std::uint32_t>(NULL_PEN);
}

}  // namespace

namespace detail {

BitmapObject* DefaultBitmapObject() {
    return &defaultBitmap;
}

// The defaults are set once, so a pen or brush selected into the screen context lasts from call to
// call, while format and target are set again on each lookup.
ContextObject* ScreenObject() {
    if (!screenReady) {
        ResetContextState(&screen.dc);
        screenReady = true;
    }
    // The screen follows the display format; it has no pixels to draw on.
    screen.dc.format = DisplayFormat();
    screen.dc.target = nullptr;
    return &screen;
}

}  // namespace detail

HBITMAP DefaultBitmap() {
    return reinterpret_cast<HBITMAP>(kDefaultBitmapValue);
}

bool IsDefaultBitmap(const void* handle) {
    return HandleValue(handle) == kDefaultBitmapValue;
}

HDC ScreenContext() {
    return reinterpret_cast<HDC>(kScreenValue);
}

// Reached when the brush table does not know the value. Small integers cannot be mistaken for
// handles, which carry a tag in their top byte; value 1 means system colour 0. On failure `out` is
// left unwritten.
bool ResolveOtherBrush(std::uintptr_t value, BrushObject* out) {
    if (value >= 1 && value <= detail::kLastSysColorBrush) {
        out->colour = GetSysColor(static_cast<SHORT>(value - 1));
        out->hollow = false;
        return true;
    }
    HandleParts parts;
    // The index limit also keeps the read of kStockColour below inside the array, since a tagged
    // value can carry any 24-bit index.
    if (!SplitHandleValue(value, &parts) || parts.kind != ObjectKind::Brush || !parts.stock ||
        parts.generation != 0 || parts.index > static_cast<std::uint32_t>(NULL_BRUSH)) {
        return false;
    }
    out->colour = kStockColour[parts.index];
    out->hollow = parts.index == static_cast<std::uint32_t>(NULL_BRUSH);
    return true;
}

bool ResolvePen(const void* pen, PenObject* out) {
    if (const PenObject* p = pens.Find(HandleValue(pen))) {
        *out = *p;
        return true;
    }
    HandleParts parts;
    if (!SplitHandle(pen, &parts) || parts.kind != ObjectKind::Pen || !parts.stock ||
        parts.generation != 0 || !IsStockPenIndex(parts.index)) {
        return false;
    }
    out->colour = kStockColour[parts.index];
    out->null = parts.index == static_cast<std::uint32_t>(NULL_PEN);
    return true;
}

// A context keeps the pen's handle, not its colour, and DeleteObject does not check whether a pen
// is selected. The handle is therefore resolved at each use, with solid black as the fallback.
PenObject SelectedPen(const DeviceContext& dc) {
    PenObject pen;
    if (!ResolvePen(dc.pen, &pen))
        pen = PenObject{0, false};
    return pen;
}

BrushObject SelectedBrush(const DeviceContext& dc) {
    BrushObject brush;
    if (!ResolveBrush(dc.brush, &brush))
        brush = BrushObject{0xFFFFFF, false};
    return brush;
}

// Views are made stale first because the origin and clip they rely on change here. The target and
// the selected bitmap are left as they are.
void ResetContextState(DeviceContext* dc) {
    StalePixelViews();
    dc->origin = POINT{0, 0};
    dc->clip.clear();
    dc->stretchMode = BLACKONWHITE;
    dc->pen = GetStockObject(BLACK_PEN);
    dc->brush = GetStockObject(WHITE_BRUSH);
}

void RefreshPixelView(ContextObject& c) {
    PixelView& v = c.view;
    // Cleared before the tests, so that each early return leaves key 0 and no pointer to old
    // pixels.
    v = PixelView{};
    const DeviceContext& dc = c.dc;
    const PixelBuffer* t = dc.target;
    // A view carries no clip, origin or put-off fill, so a context with one of these has to use
    // the general path. The size limits keep the values within the view's narrower fields.
    if (!t || !dc.clip.empty() || dc.origin.x != 0 || dc.origin.y != 0 ||
        !t->pending.parts.empty() || t->width > 32767 || t->height > 32767 ||
        t->stride > 0xFFFFFFFFu) {
        return;
    }
    if (t->format == PixelFormat::Mono1) {
        v.key = MonoPixelViewKey();
    } else if (IsWide(t->format)) {
        v.key = WidePixelViewKey();
    } else {
        return;
    }
    v.pixels = t->Pixels();
    v.stride = static_cast<std::uint32_t>(t->stride);
    v.width = static_cast<std::uint16_t>(t->width);
    v.height = static_cast<std::uint16_t>(t->height);
}

// The caller can change clip, origin or target through the returned pointer, so views are dropped
// beforehand. A view made after this call does not notice a later change through the same pointer;
// look the context up again before making one.
DeviceContext* LookupDC(HDC dc) {
    StalePixelViews();
    ContextObject* c = FindContextObject(dc);
    return c ? &c->dc : nullptr;
}

// Views are dropped for the same reason as in LookupDC: the buffer can be changed through the
// pointer.
PixelBuffer* LookupBitmap(HBITMAP bitmap) {
    StalePixelViews();
    BitmapObject* b = FindBitmapObject(bitmap);
    return b ? &b->buffer : nullptr;
}

}  // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(SHORT index) {
    if (index < 0 || index >= kStockCount)
        return nullptr;
    // Brushes and pens share one run of indexes with the pens last, so a single comparison gives
    // the kind. Index 7 becomes a pen value whose low byte is 0x7B: index 7, stock flag 8 plus
    // kind 3.
    ObjectKind kind = index >= WHITE_PEN ? ObjectKind::Pen : ObjectKind::Brush;
    return reinterpret_cast<HGDIOBJ>(StockValue(kind, static_cast<std::uint32_t>(index)));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    ContextObject* c = FindContextObject(dc);
    HandleParts parts;
    // A system colour index + 1 has no tag and is refused here, although ResolveBrush would accept
    // it.
    if (!c || !SplitHandle(object, &parts))
        return nullptr;
    switch (parts.kind) {
        case ObjectKind::Brush: {
            BrushObject b;
            // Resolved only to check that the handle is live; the colour is looked up again when
            // something is drawn.
            if (!ResolveBrush(object, &b))
                return nullptr;
            HGDIOBJ previous = c->dc.brush;
            c->dc.brush = object;
            return previous;
        }
        case ObjectKind::Pen: {
            PenObject p;
            if (!ResolvePen(object, &p))
                return nullptr;
            HGDIOBJ previous = c->dc.pen;
            c->dc.pen = object;
            return previous;
        }
        case ObjectKind::Bitmap: {
            if (c->kind != ContextKind::Memory)
                return nullptr;
            BitmapObject* b = FindBitmapObject(object);
            if (!b)
                return nullptr;
            HGDIOBJ previous = c->dc.bitmap;
            // This must come before the selectedIn test, which would otherwise refuse a bitmap
            // already held by this very context.
            if (previous == object)
                return previous;
            bool isDefault = IsDefaultBitmap(object);
            if (!isDefault && b->selectedIn)
                return nullptr;  // in another context
            // The old bitmap is freed for other contexts only after every refusal is past, so a
            // failed call changes nothing. The default bitmap is never marked, which lets many
            // contexts hold it at once.
            if (BitmapObject* old = FindBitmapObject(previous)) {
                if (!IsDefaultBitmap(previous))
                    old->selectedIn = nullptr;
            }
            if (!isDefault)
                b->selectedIn = dc;
            // The keys step on before the new view is made; in the other order that view would be
            // stale at once.
            StalePixelViews();
            c->dc.bitmap = object;
            c->dc.target = &b->buffer;
            RefreshPixelView(*c);
            return previous;
        }
        default:
            return nullptr;
    }
}

namespace {

// DeleteObject of anything but a solid brush.
[[gnu::noinline]] BOOL DeleteOtherObject(HGDIOBJ object) {
    const std::uintptr_t value = HandleValue(object);
    HandleParts parts;
    if (!SplitHandleValue(value, &parts))
        return FALSE;
    // Deleting a stock object that exists reports success but frees nothing.
    if (parts.stock) {
        // Stock objects are permanent.
        if (parts.kind == ObjectKind::Bitmap)
            return IsDefaultBitmap(object) ? TRUE : FALSE;
        if (parts.kind == ObjectKind::Brush) {
            BrushObject b;
            return ResolveBrush(object, &b) ? TRUE : FALSE;
        }
        if (parts.kind == ObjectKind::Pen) {
            PenObject p;
            return ResolvePen(object, &p) ? TRUE : FALSE;
        }
        return FALSE;
    }
    switch (parts.kind) {
        case ObjectKind::Brush:
            // ReleaseNear has already turned this value down, so only the slots after the first
            // 256 remain to be tried.
            return brushes.ReleaseFar(value) ? TRUE : FALSE;
        case ObjectKind::Pen:
            return pens.Release(value) ? TRUE : FALSE;
        case ObjectKind::Bitmap: {
            BitmapObject* b = bitmaps.Find(value);
            // A context holding the bitmap has its target pointing at this buffer, so the bitmap
            // must be selected out before it can be deleted.
            if (!b || b->selectedIn)
                return FALSE;
            // The pixels go first, because Release gives up the slot that holds their pointer.
            FreePixels(b->buffer, b->storage);
            bitmaps.Release(value);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

// The kind is part of the value compared, so a pen, bitmap or context handle cannot match a brush
// slot and goes on to the general path.
BOOL DeleteObject(HGDIOBJ object) {
    // Solid brushes first: the per-pixel loops make and delete one a pixel.
    return brushes.ReleaseNear(HandleValue(object)) ? TRUE : DeleteOtherObject(object);
}

SHORT GetObject(HGDIOBJ object, SHORT bytes, void* out) {
    // Brushes and pens have no description here.
    BitmapObject* b = FindBitmapObject(object);
    if (!b || !out)
        return 0;
    // A caller with a buffer for the classic 14-byte layout gets the fields it
    // has room for; room for less than the fields up to bmBitsPixel is refused.
    constexpr int kFieldBytes = static_cast<int>(offsetof(BITMAP, bmBitsPixel) + 1);
    if (bytes < kFieldBytes)
        return 0;
    const PixelBuffer& buf = b->buffer;
    int bits = BitsOf(buf.format);
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = static_cast<SHORT>(buf.width);
    bm.bmHeight = static_cast<SHORT>(buf.height);
    // Rows are reported in whole 16-bit words, whatever the buffer's own stride: 17 pixels of 1
    // bit take 2 words, so 4 bytes, and 3 pixels of 24 bits take 5 words, so 10 bytes.
    std::uint32_t widthBytes =
        ((static_cast<std::uint32_t>(buf.width) * static_cast<std::uint32_t>(bits) + 15u) / 16u) *
        2u;
    // Only the low 16 bits are reported: 20000 pixels of 32 bits need 80000 bytes and give 14464.
    bm.bmWidthBytes = static_cast<SHORT>(static_cast<std::uint16_t>(widthBytes & 0xFFFFu));
    bm.bmPlanes = b->planes;
    // A bitmap made as 4 planes of 1 bit is stored with 4 bits per pixel, and 4 / 4 reports 1
    // again.
    bm.bmBitsPixel = static_cast<BYTE>(bits / b->planes);
    bm.bmBits = nullptr;
    // The copy stops at the smaller of the caller's room and the structure, and the result is the
    // number of bytes written.
    std::size_t n = static_cast<std::size_t>(bytes) < sizeof(BITMAP)
                        ? static_cast<std::size_t>(bytes)
                        : sizeof(BITMAP);
    std::memcpy(out, &bm, n);
    return static_cast<SHORT>(n);
}
