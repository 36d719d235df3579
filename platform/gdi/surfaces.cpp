// Surfaces for the window system: backing stores in the display format and
// the contexts that draw into them.
#include "platform/gdi/surface.h"

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace gdi {

// Keeps pixel buffers in the display format and lends them to device contexts. A context made here
// holds a pointer to the surface's own buffer, and the surface keeps a list of those contexts'
// handles. Resizing therefore replaces the buffer's contents in place, while destroying clears the
// pointers in the contexts still listed before the pixels go. Scrolling and conversion to ARGB
// work on the buffer directly, after clipping the caller's rectangle to it.
struct Surface {
    PixelBuffer buffer;
    std::uint8_t* storage = nullptr;
    std::vector<HDC> contexts;  // live contexts drawing into it
};

namespace {

// Surface coordinates stay within the 16-bit range of rectangles.
constexpr int kMaxSide = 32767;

std::uint32_t White(PixelFormat format) {
    return EncodeColor(format, 0xFFFFFFu);
}

// Fresh pixels whose every value the caller sets: each one is written once.
bool NewPixels(int width, int height, PixelFormat format, PixelBuffer* buf,
               std::uint8_t** storage) {
    // Sides are later cast to SHORT for fill and clip rectangles; 32768 would turn into -32768
    // there.
    if (width > kMaxSide || height > kMaxSide)
        return false;
    return AllocatePixels(width, height, format, buf, storage, false);
}

// False when the rectangle and the surface share no pixel, so callers can return before doing any
// row arithmetic.
bool ClipToSurface(const Surface& s, const RECT& r, RECT* out) {
    RECT bounds{0, 0, static_cast<SHORT>(s.buffer.width), static_cast<SHORT>(s.buffer.height)};
    return IntersectRect(out, &r, &bounds) != FALSE;
}

}  // namespace

Surface* CreateSurface(int width, int height) {
    Surface* s = new (std::nothrow) Surface;
    if (!s)
        return nullptr;
    if (!NewPixels(width, height, DisplayFormat(), &s->buffer, &s->storage)) {
        delete s;
        return nullptr;
    }
    FillPixels(s->buffer, RECT{0, 0, static_cast<SHORT>(width), static_cast<SHORT>(height)},
               White(s->buffer.format));
    return s;
}

bool ResizeSurface(Surface* surface, int width, int height) {
    if (!surface)
        return false;
    PixelBuffer fresh;
    std::uint8_t* storage = nullptr;
    // The new pixels are obtained before the old ones are touched, so a failure leaves the surface
    // as it was. The surface's own format is kept, because contexts copied it when they were
    // created.
    if (!NewPixels(width, height, surface->buffer.format, &fresh, &storage))
        return false;
    // One pass over the new pixels: what both sizes share is copied, the
    // rest is white.
    const PixelBuffer& old = surface->buffer;
    const int rows = std::min(old.height, fresh.height);
    const int kept = std::min(old.width, fresh.width);
    const std::uint32_t white = White(fresh.format);
    for (int y = 0; y < fresh.height; ++y) {
        // Going from 100 x 50 to 120 x 40, each of the 40 rows copies 100 pixels and whitens
        // columns 100 to 119. A row below the old height starts at 0 and is white throughout; when
        // the width shrinks, the white rectangle is empty.
        const int from = y < rows ? kept : 0;
        if (from > 0) {
            std::memcpy(fresh.Row(y), old.Row(y),
                        static_cast<std::size_t>(from) *
                            static_cast<std::size_t>(StorageBytes(old.format)));
        }
        FillPixels(fresh,
                   RECT{static_cast<SHORT>(from), static_cast<SHORT>(y),
                        static_cast<SHORT>(fresh.width), static_cast<SHORT>(y + 1)},
                   white);
    }
    StalePixelViews();
    // `old` refers to surface->buffer itself, so this must come before the assignment below, after
    // which it would describe the new pixels.
    FreePixels(old, surface->storage);
    surface->storage = storage;
    // In place, so that contexts keep pointing at the surface's buffer.
    surface->buffer = fresh;
    return true;
}

void DestroySurface(Surface* surface) {
    if (!surface)
        return;
    StalePixelViews();
    // The handles may outlive the surface: their contexts stay in the table, but without a target.
    for (HDC dc : surface->contexts) {
        if (ContextObject* c = FindContextObject(dc)) {
            c->dc.target = nullptr;
            c->surface = nullptr;
        }
    }
    FreePixels(surface->buffer, surface->storage);
    delete surface;
}

int SurfaceWidth(const Surface* surface) {
    return surface ? surface->buffer.width : 0;
}
int SurfaceHeight(const Surface* surface) {
    return surface ? surface->buffer.height : 0;
}

HDC CreateSurfaceDC(Surface* surface, POINT origin, const RECT* clip, int clipCount) {
    if (!surface || clipCount < 0 || (clipCount > 0 && !clip))
        return nullptr;
    const auto [value, c] = ContextTable().Allocate();
    if (!value)
        return nullptr;
    HDC dc = reinterpret_cast<HDC>(value);
    ResetContextState(&c->dc);
    c->kind = ContextKind::Surface;
    c->surface = surface;
    c->dc.format = surface->buffer.format;
    c->dc.target = &surface->buffer;
    c->dc.origin = origin;
    c->dc.bitmap = nullptr;
    try {
        // ToTargetRect works from the context, so its target and origin are set before this loop.
        for (int i = 0; i < clipCount; ++i) {
            RECT part;
            if (ToTargetRect(c->dc, clip[i].left, clip[i].top, clip[i].right, clip[i].bottom,
                             &part)) {
                c->dc.clip.push_back(part);
            }
        }
        // Clip rectangles that all fall outside leave nothing to draw on; an
        // empty list would mean the whole surface.
        if (clipCount > 0 && c->dc.clip.empty())
            c->dc.clip.push_back(RECT{0, 0, 0, 0});
        // Registered last: if an allocation throws, the surface's list does not hold the handle,
        // and only the table entry has to be given back.
        surface->contexts.push_back(dc);
    } catch (const std::bad_alloc&) {
        ContextTable().Release(value);
        return nullptr;
    }
    return dc;
}

void ReleaseSurfaceDC(HDC dc) {
    DeleteDC(dc);
}

// Takes a handle off the surface's list, so that DestroySurface no longer looks it up. The surface
// must not be null; a handle that is not listed changes nothing.
void DetachSurfaceContext(Surface* surface, HDC dc) {
    auto& list = surface->contexts;
    list.erase(std::remove(list.begin(), list.end(), dc), list.end());
}

void ScrollSurface(Surface* surface, const RECT& area, int dx, int dy) {
    if (!surface)
        return;
    RECT a;
    if (!ClipToSurface(*surface, area, &a))
        return;
    // The destination is the area shifted and cut to itself. With columns 10 to 110 and dx = 30 it
    // is 40 to 110, read from 10 to 80. A shift as large as the area leaves nothing to move.
    std::int32_t l = std::max<std::int32_t>(a.left, a.left + dx);
    std::int32_t r = std::min<std::int32_t>(a.right, a.right + dx);
    std::int32_t t = std::max<std::int32_t>(a.top, a.top + dy);
    std::int32_t b = std::min<std::int32_t>(a.bottom, a.bottom + dy);
    if (r <= l || b <= t)
        return;
    const PixelBuffer& buf = surface->buffer;
    std::size_t px = static_cast<std::size_t>(StorageBytes(buf.format));
    std::size_t bytes = static_cast<std::size_t>(r - l) * px;
    // `y` is the destination row. With dy = 0 source and destination overlap within one row, hence
    // memmove.
    auto move = [&](std::int32_t y) {
        std::memmove(buf.Row(y) + static_cast<std::size_t>(l) * px,
                     buf.Row(y - dy) + static_cast<std::size_t>(l - dx) * px, bytes);
    };
    // Moving down, rows go from the bottom up, so that each source row is read before it is
    // overwritten; moving up needs the opposite order.
    if (dy > 0) {
        for (std::int32_t y = b - 1; y >= t; --y)
            move(y);
    } else {
        for (std::int32_t y = t; y < b; ++y)
            move(y);
    }
}

void SurfaceToArgb(const Surface* surface, const RECT& area, std::uint32_t* out,
                   std::ptrdiff_t outStride) {
    if (!surface || !out)
        return;
    RECT a;
    if (!ClipToSurface(*surface, area, &a))
        return;
    const PixelBuffer& buf = surface->buffer;
    const std::uint32_t* palette = PaletteArgb(buf.format);
    for (int y = a.top; y < a.bottom; ++y) {
        // Offsets count from the unclipped area: with area.left = -5 the first pixel written in a
        // row is its sixth place.
        std::uint32_t* dst =
            out + static_cast<std::ptrdiff_t>(y - area.top) * outStride + (a.left - area.left);
        for (int x = a.left; x < a.right; ++x) {
            std::uint32_t v = ReadStored(buf, x, y);
            std::uint32_t argb;
            if (!palette) {
                argb = v | 0xFF000000u;
            } else {
                // Only the format's index bits select a palette entry: at most 1, 15 or 255.
                std::uint32_t mask = buf.format == PixelFormat::Mono1  ? 1u
                                     : buf.format == PixelFormat::Pal4 ? 0xFu
                                                                       : 0xFFu;
                argb = palette[v & mask];
            }
            dst[x - a.left] = argb;
        }
    }
}

const std::uint32_t* SurfaceArgbPixels(const Surface* surface, std::ptrdiff_t* stride) {
    if (!surface || !IsWide(surface->buffer.format))
        return nullptr;
    if (stride)
        *stride = static_cast<std::ptrdiff_t>(surface->buffer.stride);
    // The pixels still belong to the surface; ResizeSurface and DestroySurface free them, so the
    // pointer must be fetched again after a resize.
    return reinterpret_cast<const std::uint32_t*>(surface->buffer.Pixels());
}

}  // namespace gdi
