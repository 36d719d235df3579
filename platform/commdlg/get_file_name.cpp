// GetOpenFileName and GetSaveFileName. The dialog (real, or a test's
// handler) proposes a path; every proposal goes through the same checks
// (length, folder, existence, replacing) and a refused one is reported and
// asked for again.

#include "platform/qt/qt_file_dialog.h"
#include "platform/user/interposer.h"
#include "platform/user/modal_loop.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A filter list longer than this is taken as unterminated.
constexpr std::size_t kMaxFilterBytes = 4096;

using Filter = qtbackend::FileDialogRequest::Filter;

// Returns `max` when no zero lies within the first `max` bytes, which callers read as
// "unterminated"; nothing past them is looked at.
std::size_t BoundedLength(const char* s, std::size_t max) {
    const void* end = std::memchr(s, '\0', max);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - s) : max;
}

// Splits at semicolons and trims spaces, so "*.bmp; *.dib" gives "*.bmp" and "*.dib". Empty
// pieces, as after a trailing semicolon, are dropped.
std::vector<std::string> SplitPatterns(const std::string& patterns) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    while (start <= patterns.size()) {
        std::string::size_type end = patterns.find(';', start);
        if (end == std::string::npos)
            end = patterns.size();
        std::string p = patterns.substr(start, end - start);
        // For a piece of spaces only, the search returns npos and the erase empties the string.
        // The next line then finds nothing, and npos + 1 wraps to 0, which is harmless on an empty
        // string.
        p.erase(0, p.find_first_not_of(' '));
        p.erase(p.find_last_not_of(' ') + 1);
        if (!p.empty())
            out.push_back(std::move(p));
        start = end + 1;
    }
    return out;
}

// Pairs of zero-terminated strings (description, patterns), ended by an
// empty string.
std::vector<Filter> ParseFilters(LPCSTR list) {
    std::vector<Filter> filters;
    if (!list)
        return filters;
    // For "Bitmaps", "*.bmp;*.dib" and the closing empty string, the description takes 7 bytes and
    // its zero, so the patterns start at 8; they take 11 and a zero, so the next pair would start
    // at 20, where length 0 ends the list.
    std::size_t at = 0;
    while (at < kMaxFilterBytes) {
        const std::size_t descLen = BoundedLength(list + at, kMaxFilterBytes - at);
        // A string with no zero before the limit makes the sum equal kMaxFilterBytes. That pair is
        // dropped, while the complete pairs before it are kept.
        if (descLen == 0 || at + descLen >= kMaxFilterBytes)
            break;
        std::string description(list + at, descLen);
        at += descLen + 1;
        if (at >= kMaxFilterBytes)
            break;
        const std::size_t patLen = BoundedLength(list + at, kMaxFilterBytes - at);
        if (at + patLen >= kMaxFilterBytes)
            break;
        filters.push_back(
            Filter{std::move(description), SplitPatterns(std::string(list + at, patLen))});
        at += patLen + 1;
    }
    return filters;
}

bool HasWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

std::string CurrentFolder() {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    return ec ? std::string("/") : cwd.string();
}

// An error while looking, such as a denied access, counts as "not a folder".
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The folder and name a dialog starts from, for a path as given. A folder
// that does not exist cannot be shown: the nearest one above it that does is,
// and the name keeps the rest of the path, so that taking the name as it
// stands names the same file again (and meets the same refusal).
void SplitStart(const std::string& path, LPCSTR initialDir, std::string& folder,
                std::string& name) {
    // The initial folder matters only for a path without a slash, or for a relative one whose
    // folders are all missing.
    const std::string start =
        (initialDir && *initialDir) ? std::string(initialDir) : CurrentFolder();
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = start;
        name = path;
    } else {
        folder = slash == 0 ? std::string("/") : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
    // Each round moves the last part of the folder to the front of the name. If only "/a" exists,
    // "/a/b/c.bmp" starts as "/a/b" and "c.bmp" and ends as "/a" and "b/c.bmp".
    while (!IsFolder(folder)) {
        const std::string::size_type up = folder.rfind('/');
        if (up == std::string::npos) {
            // A relative path all of whose folders are missing.
            name = folder + "/" + name;
            folder = start;
            break;
        }
        // Without this stop the loop would stay at "/" forever, adding to the name each time.
        if (up == 0 && folder.size() == 1)
            break;  // not even the root
        name = folder.substr(up + 1) + "/" + name;
        folder = up == 0 ? std::string("/") : folder.substr(0, up);
    }
    // A start such as "*.bmp" is a pattern rather than a file to propose, so the name field begins
    // empty.
    if (HasWildcard(name))
        name.clear();
}

// What one call carries through its rounds. `ofn` is the caller's structure, not a copy, so it
// must outlive this; the caption heads the dialog and its message boxes alike.
struct Dialog {
    OPENFILENAME* ofn;
    bool save;
    std::string caption;
    std::vector<Filter> filters;
};

SHORT Tell(const Dialog& d, const std::string& text, UINT style) {
    return MessageBox(d.ofn->hwndOwner, text.c_str(), d.caption.c_str(), style);
}

// The answer of whoever stands in for the user, if anyone does.
user::Interposer::PathAnswer StandIn(const Dialog& d, const std::string& start) {
    user::Interposer* interposer = user::InstalledInterposer();
    if (!interposer)
        return nullptr;
    std::string filter;
    if (!d.filters.empty() && !d.filters.front().patterns.empty())
        filter = d.filters.front().patterns.front();
    return interposer->FileDialogOpens(d.save, d.ofn->hwndOwner, start, filter, d.ofn->Flags);
}

std::optional<std::string> AskStandIn(const Dialog& d,
                                      const user::Interposer::PathAnswer& answerer) {
    std::optional<std::string> answer;
    bool asked = false;
    user::RunModalLoop(d.ofn->hwndOwner, [&]() {
        // Asked once at most, however often the loop tests its condition. If the loop ends before
        // the first test, the answer stays empty and counts as a cancel.
        if (!asked) {
            asked = true;
            answer = answerer();
        }
        return true;
    });
    return answer;
}

std::optional<std::string> AskUser(const Dialog& d, const std::string& start) {
    qtbackend::FileDialogRequest request;
    request.owner = d.ofn->hwndOwner;
    request.save = d.save;
    request.title = d.caption;
    SplitStart(start, d.ofn->lpstrInitialDir, request.directory, request.fileName);
    request.filters = d.filters;
    // nFilterIndex counts from 1 and the request from 0: 3 becomes 2, while 0 and 1 both select
    // the first filter.
    request.filterIndex = d.ofn->nFilterIndex > 0 ? d.ofn->nFilterIndex - 1u : 0u;
    bool closed = false;
    auto dialog = qtbackend::QtFileDialog::Open(request, [&closed]() {
        closed = true;
        // Wakes a loop that is waiting for a message, so that it notices `closed`.
        PostMessage(nullptr, WM_NULL, 0, 0);
    });
    if (!dialog)
        return std::nullopt;
    user::RunModalLoop(d.ofn->hwndOwner, [&]() { return closed || dialog->Finished(); });
    if (!dialog->Finished())
        dialog->Cancel();  // the loop ended on WM_QUIT
    return dialog->Choice();
}

// The result contains at least one slash, which Acceptable and Deliver rely on when they search
// for the last one. In the root folder "a.bmp" becomes "/a.bmp", without a doubled slash.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/')
        return path;
    const std::string folder = CurrentFolder();
    return folder == "/" ? "/" + path : folder + "/" + path;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Reports why `path` cannot be taken, or returns true when it can.
bool Acceptable(const Dialog& d, const std::string& path) {
    // The first failed check decides the message, so a missing folder is reported before a missing
    // file. For "/a.bmp" the slash is at 0 and the folder must be spelled out as "/", since the
    // part before the slash is empty.
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    // The buffer holds the path and its terminating zero.
    if (path.size() >= d.ofn->nMaxFile) {
        Tell(d, path + "\nThe path is too long.\nChoose a shorter name or folder.",
             MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The name is empty when the path ends in a slash.
    if (name.empty() || HasWildcard(name) || IsFolder(path)) {
        Tell(d, path + "\nThe file name is not valid.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if ((d.ofn->Flags & OFN_PATHMUSTEXIST) && !IsFolder(folder)) {
        Tell(d, folder + "\nThe folder does not exist.\nCheck the path and try again.",
             MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const bool exists = Exists(path);
    if (!d.save && (d.ofn->Flags & OFN_FILEMUSTEXIST) && !exists) {
        Tell(d, name + "\nFile not found.\nCheck the file name and try again.",
             MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (d.save && (d.ofn->Flags & OFN_OVERWRITEPROMPT) && exists) {
        // Answering No is a refusal like the others: the dialog comes back with the same path.
        return Tell(d, name + " already exists.\nDo you want to replace it?",
                    MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    }
    return true;
}

// Larger offsets stay at 65535 instead of wrapping round to a small, misleading one.
UINT Offset16(std::size_t offset) {
    return static_cast<UINT>(std::min<std::size_t>(offset, 0xFFFFu));
}

void Deliver(OPENFILENAME* ofn, const std::string& path) {
    // The path must have passed Acceptable, so that it and its zero fit into lpstrFile.
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    const std::size_t nameAt = path.rfind('/') + 1;
    const std::string name = path.substr(nameAt);
    // The dot is sought in the name alone, so that one in a folder's name is not taken for an
    // extension. For "/img/cat.bmp" the name starts at 5 and the extension at 5 + 3 + 1 = 9;
    // without a dot the extension offset points at the terminating zero.
    const std::string::size_type dot = name.rfind('.');
    ofn->nFileOffset = Offset16(nameAt);
    ofn->nFileExtension = Offset16(dot == std::string::npos ? path.size() : nameAt + dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        // One byte is kept for the zero. If the cut falls inside a two-byte first letter, it moves
        // back to 0 and the title is empty.
        std::size_t cut = std::min<std::size_t>(name.size(), ofn->nMaxFileTitle - 1u);
        // Back up to the start of a UTF-8 character.
        while (cut > 0 && cut < name.size() &&
               (static_cast<unsigned char>(name[cut]) & 0xC0u) == 0x80u) {
            --cut;
        }
        std::memcpy(ofn->lpstrFileTitle, name.data(), cut);
        ofn->lpstrFileTitle[cut] = '\0';
    }
}

Dialog DialogFor(OPENFILENAME* ofn, bool save) {
    Dialog d{ofn, save, std::string(), ParseFilters(ofn->lpstrFilter)};
    // A null title and an empty one both select the default caption.
    d.caption = (ofn->lpstrTitle && *ofn->lpstrTitle) ? std::string(ofn->lpstrTitle)
                : save                                ? std::string("Save As")
                                                      : std::string("Open");
    return d;
}

// Asks until a path is accepted or the user cancels. Only Deliver writes to the caller's
// structure, so after a cancel the buffer still holds the path it came with.
BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0)
        return FALSE;
    if (ofn->hwndOwner && !IsWindow(ofn->hwndOwner))
        return FALSE;
    try {
        Dialog d = DialogFor(ofn, save);
        // The buffer's text may lack a zero, so its length is limited by nMaxFile.
        std::string start(ofn->lpstrFile, BoundedLength(ofn->lpstrFile, ofn->nMaxFile));
        for (;;) {
            // The interposer is consulted anew in each round, with the refused path as its start.
            const user::Interposer::PathAnswer answerer = StandIn(d, start);
            const std::optional<std::string> choice =
                answerer ? AskStandIn(d, answerer) : AskUser(d, start);
            if (!choice)
                return FALSE;
            const std::string path = Absolute(*choice);
            if (Acceptable(d, path)) {
                Deliver(ofn, path);
                return TRUE;
            }
            start = path;
        }
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) {
    return RunFileDialog(ofn, false);
}

BOOL GetSaveFileName(OPENFILENAME* ofn) {
    return RunFileDialog(ofn, true);
}

// Puts the first dropped file through the checks of an open dialog without showing one. A refused
// file is reported and ends the call with FALSE, as there is no dialog to return to.
BOOL GetDroppedFileName(HDROP drop, OPENFILENAME* ofn) {
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0)
        return FALSE;
    if (ofn->hwndOwner && !IsWindow(ofn->hwndOwner))
        return FALSE;
    // Asked without a buffer, DragQueryFile returns the length without the terminating zero, hence
    // the extra byte below.
    const UINT length = DragQueryFile(drop, 0, nullptr, 0);
    if (length == 0)
        return FALSE;
    try {
        std::vector<char> dropped(static_cast<std::size_t>(length) + 1u, '\0');
        DragQueryFile(drop, 0, dropped.data(), static_cast<UINT>(dropped.size()));
        const Dialog d = DialogFor(ofn, false);
        const std::string path = Absolute(std::string(dropped.data()));
        if (!Acceptable(d, path))
            return FALSE;
        Deliver(ofn, path);
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}
