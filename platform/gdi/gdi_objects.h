// The objects behind the graphics handles, shared by the files of
// platform/gdi. Stock objects (pens, brushes, the default 1 x 1 bitmap of
// memory contexts, the screen context) are permanent values outside the
// tables.
#pragma once

#include "platform/gdi/device.h"
#include "platform/gdi/handle_table.h"

#include <cstdint>

namespace gdi {

struct Surface;

struct BitmapObject {
    PixelBuffer buffer;
    std::uint8_t* storage = nullptr;  // owned; buffer.pixels points into it
    HDC selectedIn = nullptr;         // the one memory context holding it
    // The planes CreateBitmap was given (4 planes of 1 bit are stored as
    // one plane of 4 bits); GetObject reports the bits per pixel per plane.
    std::uint8_t planes = 1;
};

struct BrushObject {
    COLORREF colour = 0;
    bool hollow = false;
};

struct PenObject {
    COLORREF colour = 0;
    bool null = false;
};

enum class ContextKind : std::uint8_t { Memory, Screen, Surface };

struct ContextObject {
    DeviceContext dc;
    ContextKind kind = ContextKind::Memory;
    Surface* surface = nullptr;
};

namespace detail {
// The tables are constant-initialised, so they are ready before any call.
constinit inline HandleTable<BitmapObject> bitmapTable{ObjectKind::Bitmap};
constinit inline HandleTable<BrushObject> brushTable{ObjectKind::Brush};
constinit inline HandleTable<PenObject> penTable{ObjectKind::Pen};
constinit inline HandleTable<ContextObject> contextTable{ObjectKind::Context};

// Colours of the stock brushes and pens, by GetStockObject index.
inline constexpr int kStockCount = NULL_PEN + 1;
inline constexpr COLORREF kStockColour[kStockCount] = {
    0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000, 0, 0xFFFFFF, 0x000000, 0,
};
// Class background brushes are system colour indexes + 1 cast to a brush.
inline constexpr std::uintptr_t kLastSysColorBrush = 32;

ContextObject* ScreenObject();
BitmapObject* DefaultBitmapObject();
}  // namespace detail

inline HandleTable<BitmapObject>& BitmapTable() {
    return detail::bitmapTable;
}
inline HandleTable<BrushObject>& BrushTable() {
    return detail::brushTable;
}
inline HandleTable<PenObject>& PenTable() {
    return detail::penTable;
}
inline HandleTable<ContextObject>& ContextTable() {
    return detail::contextTable;
}

inline bool SplitHandle(const void* handle, HandleParts* out) {
    return SplitHandleValue(reinterpret_cast<std::uintptr_t>(handle), out);
}

// Null for anything but a live bitmap (the stock default bitmap included).
inline BitmapObject* FindBitmapObject(const void* handle) {
    HandleParts parts;
    if (!SplitHandle(handle, &parts) || parts.kind != ObjectKind::Bitmap)
        return nullptr;
    if (parts.stock) {
        return (parts.index == 0 && parts.generation == 0) ? detail::DefaultBitmapObject()
                                                           : nullptr;
    }
    return detail::bitmapTable.Find(parts);
}
bool IsDefaultBitmap(const void* handle);
HBITMAP DefaultBitmap();

// Null for anything but a live context (the screen context included).
inline ContextObject* FindContextObjectKeepingFill(HDC dc) {
    HandleParts parts;
    if (!SplitHandle(dc, &parts) || parts.kind != ObjectKind::Context)
        return nullptr;
    if (parts.stock) {
        return (parts.index == 0 && parts.generation == 0) ? detail::ScreenObject() : nullptr;
    }
    return detail::contextTable.Find(parts);
}
// The same, after doing a fill put off on the context's target: whatever the
// caller does next sees the pixels as they are meant to be.
inline ContextObject* FindContextObject(HDC dc) {
    ContextObject* c = FindContextObjectKeepingFill(dc);
    if (c)
        FlushPendingFillOf(c->dc.target);
    return c;
}
inline DeviceContext* FindDC(HDC dc) {
    ContextObject* c = FindContextObject(dc);
    return c ? &c->dc : nullptr;
}
HDC ScreenContext();

// The brush or pen a handle stands for (stock ones included; a brush value
// may also be a system colour index + 1). False for a stale or foreign one.
inline bool ResolveBrush(HBRUSH brush, BrushObject* out) {
    std::uintptr_t value = reinterpret_cast<std::uintptr_t>(brush);
    if (value >= 1 && value <= detail::kLastSysColorBrush) {
        out->colour = GetSysColor(static_cast<SHORT>(value - 1));
        out->hollow = false;
        return true;
    }
    HandleParts parts;
    if (!SplitHandleValue(value, &parts) || parts.kind != ObjectKind::Brush)
        return false;
    if (parts.stock) {
        if (parts.generation != 0 || parts.index > static_cast<std::uint32_t>(NULL_BRUSH)) {
            return false;
        }
        out->colour = detail::kStockColour[parts.index];
        out->hollow = parts.index == static_cast<std::uint32_t>(NULL_BRUSH);
        return true;
    }
    const BrushObject* b = detail::brushTable.Find(parts);
    if (!b)
        return false;
    *out = *b;
    return true;
}
bool ResolvePen(HGDIOBJ pen, PenObject* out);

// The context's selected pen and brush, falling back to the defaults when a
// selected one has been deleted meanwhile.
PenObject SelectedPen(const DeviceContext& dc);
BrushObject SelectedBrush(const DeviceContext& dc);

// Sets a context's defaults: no clip, BLACK_PEN, WHITE_BRUSH, BLACKONWHITE.
void ResetContextState(DeviceContext* dc);

// Storage for width x height pixels of a format, in a buffer; false when the
// size is not positive, exceeds 1 GiB or the memory cannot be had. Wide
// storage starts as opaque black, palette storage as index 0; without
// `clear` it starts unset, for callers that write every pixel at once.
// Given back with FreePixels.
bool AllocatePixels(int width, int height, PixelFormat format, PixelBuffer* buffer,
                    std::uint8_t** storage, bool clear = true);
void FreePixels(const PixelBuffer& buffer, std::uint8_t* storage);

// Called by DeleteDC for a context drawing into a surface.
void DetachSurfaceContext(Surface* surface, HDC dc);

}  // namespace gdi
