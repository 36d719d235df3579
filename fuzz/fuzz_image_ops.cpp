// Each image operation on a packed DIB in a block whose size the input
// chooses, as the operation goes on once its dialog has been answered. The
// input is the answers (width and height, 2 bytes each; a byte of mirror
// flags, stretch mode and display format; the threshold), then the block as
// the packed DIB target takes it: its size (4 bytes) and its bytes.
#include "framework/wrap16.h"
#include "fuzz/use_image.h"
#include "image/dib.h"
#include "image/duplicate_block.h"
#include "ops/change_size.h"
#include "ops/convert_to_mono.h"
#include "ops/dither_to_mono.h"
#include "ops/invert_colors.h"
#include "ops/mono_dib.h"
#include "platform/gdi/display.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The dither works every pixel through four calls: only this many pixels,
// and the last row, are worked.
constexpr LONG kDitheredPixels = 4096;

// Shrinking by AND or OR visits, for each new pixel, every old pixel under
// it: about the larger of the old and new widths times the larger of the
// old and new heights, which a few bytes of RLE codes can claim by the
// billion. Beyond this many the stretch drops pixels instead, which costs
// what it writes.
constexpr std::int64_t kCombinedPixels = std::int64_t{1} << 20;

struct Answers {
    SHORT width;  // 1 to 32767, as the Change Size dialog accepts them
    SHORT height;
    bool mirrorHoriz;
    bool mirrorVert;
    SHORT stretchMode;  // BLACKONWHITE, WHITEONBLACK or COLORONCOLOR
    SHORT threshold;    // 0 to 255
    int displayBits;
};

SHORT DialogSize(DWORD v) {
    const auto size = static_cast<SHORT>(v & 0x7FFFu);
    return size == 0 ? SHORT{1} : size;
}

Answers AnswersOf(const std::uint8_t* p) {
    Answers a{};
    a.width = DialogSize(fuzz::Little(p, 2));
    a.height = DialogSize(fuzz::Little(p + 2, 2));
    a.mirrorHoriz = (p[4] & 1u) != 0;
    a.mirrorVert = (p[4] & 2u) != 0;
    a.stretchMode = static_cast<SHORT>(BLACKONWHITE + ((p[4] >> 2) & 3u) % 3u);
    a.displayBits = fuzz::kDisplayFormats[(p[4] >> 4) % 6u];
    a.threshold = p[5];
    return a;
}

struct Locked {
    explicit Locked(HGLOBAL h)
        : handle(h),
          block(static_cast<BYTE*>(GlobalLock(h))),
          size(GlobalSize(h)),
          header(CopyDibHeader(block, size)) {}
    ~Locked() {
        if (block != nullptr)
            GlobalUnlock(handle);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    HGLOBAL handle;
    BYTE* block;
    DWORD size;
    BITMAPINFOHEADER header;
};

// An operation that writes its result into a new block: the image becomes
// that block and the old one is freed, as the program's history would let it
// go.
template <typename Operation>
void ReplaceWith(HGLOBAL& dib, Operation operation) {
    HGLOBAL changed = dib;
    if (operation(&changed) && changed != dib) {
        GlobalFree(dib);
        dib = changed;
    }
}

// Change Size as its dialog's answers ask.
void ChangeSizeCalls(HGLOBAL& dib, const Answers& a) {
    SHORT mode = a.stretchMode;
    {
        Locked old(dib);
        const std::int64_t wide =
            std::max<std::int64_t>(std::abs(std::int64_t{Low16(old.header.biWidth)}), a.width);
        const std::int64_t tall =
            std::max<std::int64_t>(std::abs(std::int64_t{Low16(old.header.biHeight)}), a.height);
        if (wide * tall > kCombinedPixels) {
            mode = COLORONCOLOR;
        }
    }
    ReplaceWith(dib, [&](HGLOBAL* changed) {
        return StretchDib(changed, a.width, a.height, a.mirrorHoriz ? 1 : 0, a.mirrorVert ? 1 : 0,
                          mode);
    });
}

// The palette editor: a working copy of the entries present, each snapped
// to the nearest solid colour and one set from the colour chooser, copied
// back over the table.
void PaletteCalls(HGLOBAL& dib, const Answers& a) {
    Locked image(dib);
    if (DibNumColors(image.header) == 0) {
        return;
    }
    const WORD count = DibColorsInBlock(image.header, image.size);
    HGLOBAL work = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4u * count);
    auto* entries = work != nullptr ? static_cast<RGBQUAD*>(GlobalLock(work)) : nullptr;
    if (entries == nullptr) {
        if (work != nullptr)
            GlobalFree(work);
        return;
    }
    BYTE* table = image.block + (image.header.biSize & 0xFFFFu);
    std::memcpy(entries, table, 4u * count);
    HDC screen = GetDC(nullptr);
    for (WORD i = 0; i < count; ++i) {
        const COLORREF nearest = GetNearestColor(
            screen, RGB(entries[i].rgbRed, entries[i].rgbGreen, entries[i].rgbBlue));
        entries[i] = RGBQUAD{GetBValue(nearest), GetGValue(nearest), GetRValue(nearest), 0};
    }
    ReleaseDC(nullptr, screen);
    if (count > 0) {
        const BYTE v = static_cast<BYTE>(a.threshold);
        entries[a.threshold % count] = RGBQUAD{v, static_cast<BYTE>(~v), v, 0};
    }
    std::memcpy(table, entries, 4u * count);
    GlobalUnlock(work);
    GlobalFree(work);
}

void InvertCalls(HGLOBAL& dib) {
    Locked image(dib);
    if (DibNumColors(image.header) != 0) {
        InvertColorTable(image.block, image.size);
    }
}

// Monochromatic by threshold, for the images the command converts.
void ThresholdCalls(HGLOBAL& dib, const Answers& a) {
    bool converts = false;
    {
        Locked image(dib);
        converts = DibNumColors(image.header) != 0 && FitsDeviceBitmaps(image.header);
    }
    if (converts) {
        ReplaceWith(dib, [&](HGLOBAL* changed) { return ThresholdDib(changed, a.threshold); });
    }
}

// Dithered monochrome: the image set into a bitmap of the display's format,
// its pixels worked one by one onto a one-bit bitmap, read back into the
// resized block.
void DitherCalls(HGLOBAL& dib) {
    HDC screen = GetDC(nullptr);
    HDC colourDC = CreateCompatibleDC(screen);
    HDC monoDC = CreateCompatibleDC(screen);
    HBITMAP colour = nullptr;
    HBITMAP mono = nullptr;
    MonoLayout layout{};
    {
        Locked image(dib);
        if (FitsDeviceBitmaps(image.header)) {
            const SHORT width = Low16(image.header.biWidth);
            const SHORT height = Low16(image.header.biHeight);
            colour = CreateBitmap(width, height, static_cast<UINT>(GetDeviceCaps(colourDC, PLANES)),
                                  static_cast<UINT>(GetDeviceCaps(colourDC, BITSPIXEL)), nullptr);
            if (colour != nullptr) {
                SetDIBits(screen, colour, 0, static_cast<WORD>(height),
                          DibRowsIn(image.block, image.size, image.header),
                          reinterpret_cast<const BITMAPINFO*>(image.block), DIB_RGB_COLORS);
                mono = CreateBitmap(width, height, 1, 1, nullptr);
            }
            layout = MonoLayoutOf(image.header.biWidth, image.header.biHeight);
        }
    }
    if (mono != nullptr) {
        HGDIOBJ keptColour = SelectObject(colourDC, colour);
        HGDIOBJ keptMono = SelectObject(monoDC, mono);
        const LONG width = layout.header.biWidth;
        const LONG height = layout.header.biHeight;
        const LONG rows = width > 0 ? kDitheredPixels / width + 1 : 1;
        for (LONG row = 0; row < height && row < rows; ++row) {
            DitherRow(colourDC, monoDC, row, width);
        }
        if (height > rows) {
            DitherRow(colourDC, monoDC, height - 1, width);
        }
        SelectObject(colourDC, keptColour);
        SelectObject(monoDC, keptMono);
        ReplaceWith(
            dib, [&](HGLOBAL* changed) { return StoreMonoImage(changed, monoDC, mono, layout); });
    }
    if (mono != nullptr)
        DeleteObject(mono);
    if (colour != nullptr)
        DeleteObject(colour);
    DeleteDC(monoDC);
    DeleteDC(colourDC);
    ReleaseDC(nullptr, screen);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kAnswers = 6;
    if (size < kAnswers + 4) {
        return 0;
    }
    const Answers answers = AnswersOf(data);
    HGLOBAL image = fuzz::PackedDibOf(data + kAnswers, size - kAnswers);
    if (image == nullptr) {
        return 0;
    }
    gdi::SetDisplayBitsPerPixel(answers.displayBits);
    // Each operation works on the image as it came.
    for (int op = 0; op < 4; ++op) {
        HGLOBAL dib = DuplicateBlock(image);
        if (dib == nullptr) {
            continue;
        }
        switch (op) {
            case 0:
                ChangeSizeCalls(dib, answers);
                break;
            case 1:
                PaletteCalls(dib, answers);
                InvertCalls(dib);
                break;
            case 2:
                ThresholdCalls(dib, answers);
                break;
            default:
                DitherCalls(dib);
                break;
        }
        GlobalFree(dib);
    }
    gdi::SetDisplayBitsPerPixel(24);
    GlobalFree(image);
    return 0;
}
