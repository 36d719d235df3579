// Another program's clipboard content, as Paste reads it: the bytes offered
// under one picture type (the first input byte chooses it). A BMP file comes
// in as CF_DIB, which goes through everything the program does with its
// image and is then offered back to other programs as Copy DIB does; any
// picture Qt reads comes in as CF_BITMAP through the clipboard's checks of
// its announced size and becomes a block as Paste makes it.
#include "fuzz/use_image.h"
#include "image/dib_from_bitmap.h"
#include "image/duplicate_block.h"
#include "platform/testing/automation.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kTypes[] = {"image/bmp",  "image/png",      "image/gif",
                              "image/jpeg", "image/x-ms-bmp", "application/x-qt-image"};

// What another program gets when it asks for the program's content.
void ReadBack() {
    for (const char* type : {"image/bmp", "image/png"}) {
        automation::DesktopClipboardBytes(type);
    }
}

void CopyDib(HGLOBAL dib) {
    if (!OpenClipboard(nullptr)) {
        return;
    }
    EmptyClipboard();
    HGLOBAL copy = DuplicateBlock(dib);
    if (copy != nullptr && SetClipboardData(CF_DIB, copy) == nullptr) {
        GlobalFree(copy);
    }
    CloseClipboard();
    ReadBack();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static char name[] = "fuzz-paste";
    static char* argv[] = {name, nullptr};
    automation::InitRuntime(1, argv);
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const char* type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    automation::PutForeignClipboard({{type, std::vector<std::uint8_t>(data + 1, data + size)}});
    if (!OpenClipboard(nullptr)) {
        std::abort();
    }
    HGLOBAL pasted = nullptr;
    if (IsClipboardFormatAvailable(CF_DIB)) {
        if (auto* dib = static_cast<HGLOBAL>(GetClipboardData(CF_DIB))) {
            pasted = DuplicateBlock(dib);
        }
    }
    HGLOBAL fromPicture = nullptr;
    if (IsClipboardFormatAvailable(CF_BITMAP)) {
        if (auto* bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
            fromPicture = DibFromBitmap(nullptr, bitmap);
        }
    }
    CloseClipboard();
    if (pasted != nullptr) {
        fuzz::UseImage(pasted);
        CopyDib(pasted);
        GlobalFree(pasted);
    }
    if (fromPicture != nullptr) {
        GlobalFree(fromPicture);
    }
    return 0;
}
