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

HandleTable<BitmapObject>& BitmapTable();
HandleTable<BrushObject>& BrushTable();
HandleTable<PenObject>& PenTable();
HandleTable<ContextObject>& ContextTable();

inline bool SplitHandle(const void* handle, HandleParts* out) {
    return SplitHandleValue(reinterpret_cast<std::uintptr_t>(handle), out);
}

// Null for anything but a live bitmap (the stock default bitmap included).
BitmapObject* FindBitmapObject(const void* handle);
bool IsDefaultBitmap(const void* handle);
HBITMAP DefaultBitmap();
// Null for anything but a live context (the screen context included).
ContextObject* FindContextObject(HDC dc);
HDC ScreenContext();

// The brush or pen a handle stands for (stock ones included; a brush value
// may also be a system colour index + 1). False for a stale or foreign one.
bool ResolveBrush(HBRUSH brush, BrushObject* out);
bool ResolvePen(HGDIOBJ pen, PenObject* out);

// The context's selected pen and brush, falling back to the defaults when a
// selected one has been deleted meanwhile.
PenObject SelectedPen(const DeviceContext& dc);
BrushObject SelectedBrush(const DeviceContext& dc);

// Sets a context's defaults: no clip, BLACK_PEN, WHITE_BRUSH, BLACKONWHITE.
void ResetContextState(DeviceContext* dc);

// Storage for width x height pixels of a format, in a buffer; false when the
// size is not positive, exceeds 1 GiB or the memory cannot be had. Wide
// storage starts as opaque black, palette storage as index 0.
bool AllocatePixels(int width, int height, PixelFormat format, PixelBuffer* buffer,
                    std::uint8_t** storage);

// Called by DeleteDC for a context drawing into a surface.
void DetachSurfaceContext(Surface* surface, HDC dc);

}  // namespace gdi
