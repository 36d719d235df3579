// WinHelp: our help files are HTML pages shown in the help window. The file
// is looked up by name, in any letter case, in the program's data folders.

#include "platform/qt/qt_help_window.h"
#include "platform/user/interposer.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#ifndef PIXMEND_DATADIR
// Turns a help request into a page on screen. WinHelp hands the requested name to FindHelpFile,
// which tries the candidate folders in order; ReadSmallFile then loads the first match whole, and
// the Qt backend shows it. A miss at either step leads to a message in the help window instead,
// and the caller still gets TRUE. File system queries report through error codes and empty
// optionals, while running out of memory is caught in WinHelp alone.
#define PIXMEND_DATADIR "/usr/local/share/pixmend"
#endif

namespace fs = std::filesystem;

namespace {

// Larger files are not help pages.
constexpr std::uintmax_t kMaxHelpBytes = 8u * 1024u * 1024u;

// Changes A to Z only, whatever the locale; bytes of accented or multi-byte characters pass
// unchanged and so must match exactly.
char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::string::size_type i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

std::optional<fs::path> ExecutableFolder() {
    char buffer[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    // Without a readable link the folders relative to the program are left out.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::nullopt;
    return fs::path(std::string(buffer, static_cast<std::size_t>(n))).parent_path();
}

std::vector<fs::path> SearchFolders() {
    std::vector<fs::path> folders;
    // A build tree first (its data folder sits beside or above the program's
    // folder), then the data installed with the program wherever its prefix
    // was moved, then the data folder of the configured prefix, then the
    // working directory.
    if (auto exe = ExecutableFolder()) {
        // Order matters, as FindHelpFile stops at the first match. For a program in /opt/x/bin
        // these three are /opt/x/data, /opt/data and /opt/x/share/pixmend.
        folders.push_back(*exe / ".." / "data");
        folders.push_back(*exe / ".." / ".." / "data");
        folders.push_back(*exe / ".." / "share" / "pixmend");
    }
    folders.emplace_back(PIXMEND_DATADIR);
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (!ec)
        folders.push_back(cwd);
    return folders;
}

bool IsRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::optional<fs::path> FindInFolder(const fs::path& folder, const std::string& name) {
    // The exact spelling wins over names that differ in case, and spares the directory scan.
    if (IsRegularFile(folder / name))
        return folder / name;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return std::nullopt;
    // Directory order is unspecified, so of two names differing only in case either may be
    // returned.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const fs::path& entry = it->path();
        if (SameNameIgnoringCase(entry.filename().string(), name) && IsRegularFile(entry)) {
            return entry;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> FindHelpFile(const std::string& requested) {
    const fs::path asked(requested);
    const std::string name = asked.filename().string();
    if (name.empty())
        return std::nullopt;
    // A request that names a folder is looked up there alone, with no fallback to the data
    // folders.
    if (asked.has_parent_path())
        return FindInFolder(asked.parent_path(), name);
    for (const fs::path& folder : SearchFolders()) {
        if (auto found = FindInFolder(folder, name))
            return found;
    }
    return std::nullopt;
}

std::optional<std::string> ReadSmallFile(const fs::path& path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    // The size is checked before the buffer is allocated.
    if (ec || size > kMaxHelpBytes)
        return std::nullopt;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // Cuts the zero filling when fewer bytes were read than the size promised.
    bytes.resize(got);
    return bytes;
}

std::string Title(const std::string& requested) {
    std::string stem = fs::path(requested).stem().string();
    // "paint.htm" gives "paint Help"; a request without a file name, such as "docs/", is used
    // whole.
    if (stem.empty())
        stem = requested;
    return stem + " Help";
}

}  // namespace

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD) {
    // Comes before the null check, since quitting needs no file name.
    if (command == HELP_QUIT) {
        qtbackend::CloseHelpWindow();
        return TRUE;
    }
    if (!helpFile)
        return FALSE;
    try {
        const std::string requested = helpFile;
        std::string shownPath;
        std::optional<std::string> page;
        if (auto path = FindHelpFile(requested)) {
            page = ReadSmallFile(*path);
            std::error_code ec;
            const fs::path absolute = fs::absolute(*path, ec);
            // The path stays empty unless the page was read, so a file that is found but too large
            // or unreadable also ends in the message below.
            if (page)
                shownPath = (ec ? *path : absolute).lexically_normal().string();
        }
        std::string shownText;
        if (page) {
            const fs::path folder = fs::path(shownPath).parent_path();
            shownText = qtbackend::ShowHelpPage(owner, Title(requested), *page, folder.string());
        } else {
            const std::string message = "The help file " + requested + " could not be found.";
            shownText = qtbackend::ShowHelpMessage(owner, Title(requested), message);
        }
        if (user::Interposer* interposer = user::InstalledInterposer())
            interposer->HelpShown(requested, shownPath, shownText);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}
