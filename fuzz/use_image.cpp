#include "fuzz/use_image.h"

#include "app/command_ids.h"
#include "framework/wrap16.h"
#include "image/dib.h"
#include "image/dib_from_bitmap.h"
#include "image/read_bmp_file.h"
#include "platform/gdi/display.h"
#include "platform/kernel/memory_blocks.h"
#include "view/view_geometry.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

namespace {

// Enough for every picture a small input holds and for pictures one row or
// column long past every 16-bit size, little enough that a header claiming
// a huge one is refused rather than converted for long.
constexpr std::uint64_t kMemoryLimit = std::uint64_t{2} << 20;

// The view's client area, and a part of it as an uncovered strip gives it.
constexpr SHORT kClientWidth = 48;
constexpr SHORT kClientHeight = 36;
constexpr RECT kClient{0, 0, kClientWidth, kClientHeight};
constexpr RECT kStrip{5, 3, 29, 31};

// The last scroll position of an axis: the excess of the displayed extent
// over the client in whole steps, rounded up.
WORD FarPosition(SHORT disp, SHORT client) {
    if (disp <= client) {
        return 0;
    }
    return static_cast<WORD>((static_cast<DWORD>(disp - client) + kViewScrollStep - 1) /
                             kViewScrollStep);
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// The image as the view paints it: the part of `paint` that shows the
// image, stretched from the source rectangle the geometry maps it to, and
// the frame around the displayed image.
void PaintAsView(HDC dc, const BYTE* rows, const BITMAPINFO* info, const BITMAPINFOHEADER& header,
                 WORD mode, WORD hPos, WORD vPos, RECT paint) {
    RECT src = MapRectToSource(mode, header.biWidth, header.biHeight, kClientWidth, kClientHeight,
                               hPos, vPos, &paint);
    if (!IsRectEmpty(&paint)) {
        StretchDIBits(dc, paint.left, paint.top, Sub16(paint.right, paint.left),
                      Sub16(paint.bottom, paint.top), src.left, src.top, Sub16(src.right, src.left),
                      Sub16(src.bottom, src.top), rows, info, DIB_RGB_COLORS, SRCCOPY);
    }
    const RECT disp =
        DisplayRect(mode, header.biWidth, header.biHeight, kClientWidth, kClientHeight);
    const SHORT hOff = Shl16(hPos, 4);
    const SHORT vOff = Shl16(vPos, 4);
    Rectangle(dc, Sub16(Sub16(0, hOff), 1), Sub16(Sub16(0, vOff), 1),
              Sub16(Sub16(disp.right, hOff), -1), Sub16(Sub16(disp.bottom, vOff), -1));
}

void PaintEveryMode(HDC screen, const BYTE* rows, const BITMAPINFO* info,
                    const BITMAPINFOHEADER& header) {
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, kClientWidth, kClientHeight);
    HGDIOBJ kept = SelectObject(dc, surface);
    SetStretchBltMode(dc, COLORONCOLOR);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (WORD mode = IDM_NORMAL; mode <= IDM_FIT; ++mode) {
        const RECT disp =
            DisplayRect(mode, header.biWidth, header.biHeight, kClientWidth, kClientHeight);
        // Fit in window never scrolls.
        const WORD hFar = mode == IDM_FIT ? 0 : FarPosition(disp.right, kClientWidth);
        const WORD vFar = mode == IDM_FIT ? 0 : FarPosition(disp.bottom, kClientHeight);
        PaintAsView(dc, rows, info, header, mode, 0, 0, kClient);
        PaintAsView(dc, rows, info, header, mode, hFar, vFar, kClient);
        PaintAsView(dc, rows, info, header, mode, hFar, vFar, kStrip);
    }
    // The whole image mirrored on either axis and on both, from the last
    // column and row as Change Size places it.
    const SHORT width = Low16(header.biWidth);
    const SHORT height = Low16(header.biHeight);
    for (int mirror = 1; mirror <= 3; ++mirror) {
        const bool horiz = (mirror & 1) != 0;
        const bool vert = (mirror & 2) != 0;
        StretchDIBits(dc, horiz ? kClientWidth - 1 : 0, vert ? kClientHeight - 1 : 0,
                      horiz ? -kClientWidth : kClientWidth, vert ? -kClientHeight : kClientHeight,
                      0, 0, width, height, rows, info, DIB_RGB_COLORS, SRCCOPY);
    }
    SelectObject(dc, kept);
    DeleteObject(surface);
    DeleteDC(dc);
}

// Copy makes a device bitmap of the image; Paste makes a new block of one.
void DeviceBitmaps(HDC screen, const BYTE* block, const BYTE* rows) {
    HBITMAP bitmap =
        CreateDIBitmap(screen, reinterpret_cast<const BITMAPINFOHEADER*>(block), CBM_INIT, rows,
                       reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS);
    if (bitmap == nullptr) {
        return;
    }
    HGLOBAL pasted = DibFromBitmap(nullptr, bitmap);
    if (pasted != nullptr) {
        GlobalFree(pasted);
    }
    DeleteObject(bitmap);
}

// Save writes the file header and the whole block; Open of that file must
// give the block back byte for byte, unless its header is one Open refuses.
void SaveAndOpen(const BYTE* block, DWORD size, const BITMAPINFOHEADER& header) {
    BITMAPFILEHEADER fileHeader{};
    FillBmpFileHeader(&header, size, &fileHeader);
    static MemoryFile file;
    file.Write(&fileHeader, sizeof fileHeader, block, size);
    HGLOBAL opened = nullptr;
    LPCSTR refused = ReadBmpFile(file.Path(), &opened);
    const bool acceptable = size >= 4 && header.biSize > 16;
    if ((refused == nullptr) != acceptable) {
        Fail(refused != nullptr ? refused : "a block Save reports as a writing error opened");
    }
    if (opened == nullptr) {
        return;
    }
    const auto* again = static_cast<const BYTE*>(GlobalLock(opened));
    if (GlobalSize(opened) != size || (size != 0 && std::memcmp(again, block, size) != 0)) {
        Fail("Open of a saved image gave another block");
    }
    GlobalUnlock(opened);
    GlobalFree(opened);
}

}  // namespace

void Prepare() {
    kernel::SetMemoryLimit(kMemoryLimit);
    gdi::SetDisplayBitsPerPixel(24);
}

MemoryFile::MemoryFile() : fd_(memfd_create("pixmend-fuzz", 0)), path_{} {
    if (fd_ < 0) {
        Fail("no memory file");
    }
    std::snprintf(path_, sizeof path_, "/proc/self/fd/%d", fd_);
}

MemoryFile::~MemoryFile() {
    close(fd_);
}

void MemoryFile::Write(const void* first, std::size_t firstBytes, const void* second,
                       std::size_t secondBytes) {
    if (ftruncate(fd_, 0) != 0 ||
        (firstBytes != 0 &&
         pwrite(fd_, first, firstBytes, 0) != static_cast<ssize_t>(firstBytes)) ||
        (secondBytes != 0 && pwrite(fd_, second, secondBytes, static_cast<off_t>(firstBytes)) !=
                                 static_cast<ssize_t>(secondBytes))) {
        Fail("writing the memory file");
    }
}

HGLOBAL BlockOf(const std::uint8_t* bytes, std::size_t count, DWORD size) {
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* block = dib != nullptr ? static_cast<BYTE*>(GlobalLock(dib)) : nullptr;
    if (block == nullptr) {
        if (dib != nullptr) {
            GlobalFree(dib);
        }
        return nullptr;
    }
    const std::size_t copied = count < size ? count : size;
    if (copied != 0) {
        std::memcpy(block, bytes, copied);
    }
    GlobalUnlock(dib);
    return dib;
}

HGLOBAL PackedDibOf(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return nullptr;
    }
    const std::size_t count = size - 4;
    DWORD blockSize = Little(data, 4);
    if (blockSize > count + 0x20000u) {
        blockSize = static_cast<DWORD>(blockSize % (count + 1));
    }
    return BlockOf(data + 4, count, blockSize);
}

void UseImage(HGLOBAL dib) {
    const auto* block = static_cast<const BYTE*>(GlobalLock(dib));
    if (block == nullptr) {
        return;
    }
    const DWORD size = GlobalSize(dib);
    const BITMAPINFOHEADER header = CopyDibHeader(block, size);
    const BYTE* rows = DibRowsIn(block, size, header);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(block);
    for (int bits : kDisplayFormats) {
        gdi::SetDisplayBitsPerPixel(bits);
        HDC screen = GetDC(nullptr);
        PaintEveryMode(screen, rows, info, header);
        DeviceBitmaps(screen, block, rows);
        ReleaseDC(nullptr, screen);
    }
    gdi::SetDisplayBitsPerPixel(24);
    SaveAndOpen(block, size, header);
    GlobalUnlock(dib);
}

DWORD Little(const std::uint8_t* p, std::size_t count) {
    DWORD v = 0;
    for (std::size_t i = 0; i < count; ++i) {
        v |= static_cast<DWORD>(p[i]) << (8 * i);
    }
    return v;
}

}  // namespace fuzz
