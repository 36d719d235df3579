/*
 * Fills one struct that the caller owns; its OPENFILENAME points into the struct's own buffers, so
 * the struct must stay where it is while the dialog runs.
 */
#include "image/bmp_file_dialog.h"

#include "app/dib_window.h"
#include "framework/application.h"

#include <cstring>

namespace {

constexpr char kFilter[] = "Bitmap files (*.BMP)\0*.BMP\0";  // the literal adds the last zero
constexpr std::size_t kNameChars = 32;
constexpr DWORD kMaxFile = 80;
constexpr DWORD kMaxFileTitle = 12;

}  // namespace

void PrepareBmpFileDialog(BmpFileDialog& dialog, const DibWindow& window, DWORD flags) {
    std::memset(&dialog, 0, sizeof dialog);
    std::size_t n = std::strlen(theApp->name);
    if (n > kNameChars) {
        n = kNameChars;
    }
    std::memcpy(dialog.title, theApp->name, n);
    // The fourth byte is the closing zero, so the title is a proper string before the dialog adds
    // anything.
    std::memcpy(dialog.title + n, " : ", 4);
    std::memcpy(dialog.file, window.fileName, sizeof dialog.file);
    dialog.file[sizeof dialog.file - 1] = '\0';

    OPENFILENAME& ofn = dialog.ofn;
    ofn.lStructSize = 72;
    ofn.hwndOwner = window.hwnd;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = dialog.file;
    ofn.nMaxFile = kMaxFile;
    // The file title follows the separator: at most 32 + 3 + 12 = 47 of the 48 bytes are used.
    ofn.lpstrFileTitle = dialog.title + n + 3;
    ofn.nMaxFileTitle = kMaxFileTitle;
    ofn.Flags = flags;
}
