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
    std::uint8_t* storage = nullptr;  // owned; the buffer's pixels lie in it
    HDC selectedIn = nullptr;         // the one memory context holding it
    // The planes CreateBitmap was given (4 planes of 1 bit are stored as
    // one plane of 4 bits); GetObject reports the bits per pixel per plane.
    std::uint8_t planes = 1;
};

// A brush CreateSolidBrush made: its colour, and the colour's brightness as
// a one-bit target's pattern weighs it (DitherWeight), worked out once for
// the brush's every pixel.
struct SolidBrushObject {
    COLORREF colour = 0;
    std::uint32_t weight = 0;
};

// What a brush handle stands for: a colour, or nothing (NULL_BRUSH).
struct BrushObject {
    COLORREF colour = 0;
    bool hollow = false;
};

struct PenObject {
    COLORREF colour = 0;
    bool null = false;
};

enum class ContextKind : std::uint8_t { Memory, Screen, Surface };

// What GetPixel and FillRect read of a context to reach its target's pixels
// at once: the rows of the target while the context draws on them plainly
// (no clip, origin at the target's corner, no fill put off). It holds while
// its key is the current key of its kind (WidePixelViewKey for 32-bit
// storage, MonoPixelViewKey for one-bit storage); whatever changes a
// context's target, clip or origin, or a buffer's pixels, size or put-off
// fill, calls StalePixelViews first, and the calls' general paths make the
// view again.
struct PixelView {
    std::uint64_t key = 0;  // 0: no view
    std::uint8_t* pixels = nullptr;
    std::uint32_t stride = 0;
    std::uint16_t width = 0;  // at most 32767, so that a negative coordinate
    std::uint16_t height = 0; // read as 16 unsigned bits lies outside
};

struct ContextObject {
    PixelView view;  // first, in the line of the slot's handle
    DeviceContext dc;
    Surface* surface = nullptr;
    ContextKind kind = ContextKind::Memory;
};

namespace detail {
// The tables are constant-initialised, so they are ready before any call.
constinit inline HandleTable<BitmapObject, ObjectKind::Bitmap> bitmapTable;
constinit inline HandleTable<SolidBrushObject, ObjectKind::Brush> brushTable;
constinit inline HandleTable<PenObject, ObjectKind::Pen> penTable;
constinit inline HandleTable<ContextObject, ObjectKind::Context> contextTable;

// The current keys of pixel views: both step on whenever views go stale.
struct PixelViewKeys {
    std::uint64_t wide = 1;
    std::uint64_t mono = 2;
};
constinit inline PixelViewKeys pixelViewKeys;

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

inline auto& BitmapTable() {
    return detail::bitmapTable;
}
inline auto& BrushTable() {
    return detail::brushTable;
}
inline auto& PenTable() {
    return detail::penTable;
}
inline auto& ContextTable() {
    return detail::contextTable;
}

inline std::uint64_t WidePixelViewKey() {
    return detail::pixelViewKeys.wide;
}
inline std::uint64_t MonoPixelViewKey() {
    return detail::pixelViewKeys.mono;
}
// Every context's pixel view stops holding.
inline void StalePixelViews() {
    detail::pixelViewKeys.wide += 2;
    detail::pixelViewKeys.mono += 2;
}
// Makes the context's view for its target as it stands, or none.
void RefreshPixelView(ContextObject& c);

// A handle as the value it carries: a reinterpret_cast, never a conversion
// between class pointers.
inline std::uintptr_t HandleValue(const void* handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}
inline bool SplitHandle(const void* handle, HandleParts* out) {
    return SplitHandleValue(HandleValue(handle), out);
}

// The values of the permanent objects: the default bitmap of memory contexts
// and the screen context.
inline constexpr std::uintptr_t kDefaultBitmapValue =
    MakeHandleValue(ObjectKind::Bitmap, true, 0, 0);
inline constexpr std::uintptr_t kScreenValue = MakeHandleValue(ObjectKind::Context, true, 0, 0);

// Null for anything but a live bitmap (the stock default bitmap included).
inline BitmapObject* FindBitmapObject(const void* handle) {
    const std::uintptr_t value = HandleValue(handle);
    if (BitmapObject* b = detail::bitmapTable.Find(value))
        return b;
    return value == kDefaultBitmapValue ? detail::DefaultBitmapObject() : nullptr;
}
bool IsDefaultBitmap(const void* handle);
HBITMAP DefaultBitmap();

// Null for anything but a live context (the screen context included).
inline ContextObject* FindContextObject(HDC dc) {
    const std::uintptr_t value = HandleValue(dc);
    if (ContextObject* c = detail::contextTable.Find(value))
        return c;
    return value == kScreenValue ? detail::ScreenObject() : nullptr;
}
inline DeviceContext* FindDC(HDC dc) {
    ContextObject* c = FindContextObject(dc);
    return c ? &c->dc : nullptr;
}
HDC ScreenContext();

// The brush or pen a handle stands for (stock ones included; a brush value
// may also be a system colour index + 1). False for a stale or foreign one.
bool ResolveOtherBrush(std::uintptr_t value, BrushObject* out);
inline bool ResolveBrush(const void* brush, BrushObject* out) {
    const std::uintptr_t value = HandleValue(brush);
    if (const SolidBrushObject* b = detail::brushTable.Find(value)) {
        *out = BrushObject{b->colour, false};
        return true;
    }
    return ResolveOtherBrush(value, out);
}
bool ResolvePen(const void* pen, PenObject* out);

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
