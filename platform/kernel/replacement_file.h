// How _lcreat writes a path: an existing regular file with one link is
// replaced only once the new one is complete (written to a new file in the
// same folder, flushed, renamed over it, the folder flushed), so that a
// failure half-way leaves the old file as it was. A new file goes the same
// way. A file with several links, anything that is not a regular file, and a
// folder where no new file can be made are written in place.
#pragma once

#include <sys/types.h>

#include <string>

namespace kernel {

class ReplacementFile {
  public:
    ReplacementFile() = default;
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // A descriptor open for writing on an empty file: the new file beside
    // `path` (Replacing() is then true), or `path` itself, created with
    // `newFileMode` less the umask or truncated. -1 with errno set when
    // neither can be had; the old file is then untouched. May throw
    // std::bad_alloc, with nothing left behind.
    int Begin(const char* path, mode_t newFileMode);

    bool Replacing() const { return folder_ >= 0; }

    // Flushes the new file `fd` to disk, closes it, renames it over the
    // target and flushes the folder. False when any step fails: the new file
    // is then removed, and the old one is untouched unless only the folder's
    // flush failed after the rename.
    bool Commit(int fd);

    // Closes `fd` and removes the new file; the target is untouched.
    void Abandon(int fd);

  private:
    void Forget();

    int folder_ = -1;     // the target's folder, while replacing
    std::string temp_;    // the new file's name in it
    std::string target_;  // the name it replaces
};

}  // namespace kernel
