// File access over POSIX descriptors: _lopen, _lcreat, _lread, _lwrite,
// _llseek, _lclose. An HFILE is the descriptor itself; only descriptors
// opened here are accepted, so a stale or foreign value cannot touch a
// descriptor that belongs to someone else (the Qt backend, the C library).
//
// Callers move files in small chunks; underneath, regular files are read and
// written a megabyte at a time. A buffered write is accepted only into room
// already reserved on disk, so that a full disk still gives its short count
// at the call that meets it: once no more room can be reserved, every byte
// goes straight to the file.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/kernel/file_access.h"
#include "platform/kernel/replacement_file.h"
#include "platform/win16.h"

namespace {

// HFILE is 16 bits wide; a descriptor above its positive range cannot be
// handed out.
constexpr int kMaxDescriptor = 0x7FFF;

constexpr UINT kCountError = static_cast<UINT>(HFILE_ERROR);
constexpr LONG kSeekError = HFILE_ERROR;

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
constexpr std::size_t kPage = 4096;
// Room is reserved in steps that double from the first to the largest.
constexpr off_t kFirstReserve = off_t{256} << 10;
constexpr off_t kLargestReserve = off_t{16} << 20;

enum class Transfer : std::uint8_t { Direct, BufferedRead, BufferedWrite };

struct PageAlignedDelete {
    void operator()(std::uint8_t* p) const { ::operator delete[](p, std::align_val_t{kPage}); }
};

struct OpenFile {
    Transfer transfer = Transfer::Direct;
    // `capacity` bytes of file data from buffer[start] on; start < kPage.
    std::unique_ptr<std::uint8_t[], PageAlignedDelete> buffer;
    std::size_t capacity = 0;
    std::size_t start = 0;
    // Reading: buffer[start, filled) are the file's bytes up to the
    // descriptor's position, buffer[next, filled) those from the caller's.
    std::size_t next = 0;
    std::size_t filled = 0;
    // Writing: buffer[start, pending) belong at the descriptor's position,
    // which they bring to `position`. [0, reserved) is allocated on disk
    // (and counted in the file's size until the close cuts it to `end`).
    std::size_t pending = 0;
    off_t position = 0;
    off_t end = 0;
    off_t reserved = 0;
    // A write came short or failed: the file is not what was asked for.
    bool failed = false;
    bool created = false;  // by _lcreat
    kernel::ReplacementFile replacement;
};

struct OpenFiles {
    std::mutex mutex;
    std::unique_ptr<OpenFile> open[kMaxDescriptor + 1];
    int closesToFail = 0;
};

// Every call holds the lock for its whole length: files are used by one
// thread at a time, and a handle cannot close under a call that uses it.
OpenFiles& TheFiles() {
    static OpenFiles files;
    return files;
}

OpenFile* Find(OpenFiles& files, HFILE file) {
    if (file < 0) {
        return nullptr;
    }
    return files.open[static_cast<std::size_t>(file)].get();
}

// Takes a freshly opened descriptor: keeps it when it is a regular file or a
// character device and fits an HFILE, else closes it. FIFOs and sockets are
// refused because reading or writing them can block for ever; the open used
// O_NONBLOCK for the same reason, and it is cleared here. A regular file is
// buffered as `transfer` says.
HFILE Adopt(OpenFiles& files, int fd, Transfer transfer, std::unique_ptr<OpenFile> entry) {
    if (fd < 0) {
        return HFILE_ERROR;
    }
    struct stat st {};
    const bool usable =
        fd <= kMaxDescriptor && fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode));
    const int flags = usable ? fcntl(fd, F_GETFL) : -1;
    if (!entry || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        if (entry) {
            entry->replacement.Abandon(fd);
        } else {
            close(fd);
        }
        return HFILE_ERROR;
    }
    if (S_ISREG(st.st_mode) && transfer != Transfer::Direct) {
        // A file read is buffered no larger than it is; one that says it is
        // empty (many of the system's own) is read as it comes.
        const std::size_t capacity =
            transfer == Transfer::BufferedWrite
                ? kBufferBytes
                : static_cast<std::size_t>(std::min<off_t>(st.st_size, off_t{kBufferBytes}));
        if (capacity > 0) {
            entry->buffer.reset(static_cast<std::uint8_t*>(
                ::operator new[](capacity + kPage, std::align_val_t{kPage}, std::nothrow)));
            if (entry->buffer) {
                entry->capacity = capacity;
                entry->transfer = transfer;
            }
        }
    }
    files.open[static_cast<std::size_t>(fd)] = std::move(entry);
    return static_cast<HFILE>(fd);
}

// Where in the buffer a run of file bytes begins, given where the caller's
// memory stands against the file (`callerSkew`: the caller's address less
// the file offset it meets, within a page). A copy whose destination lies 1
// to 63 bytes after its source within a page runs at about half speed on
// some processors; the run is placed so that neither the copy between the
// file's pages and the buffer nor the one between the buffer and the caller
// is such a copy. `fileOffset` is where the run begins in the file.
std::size_t RunStart(off_t fileOffset, std::uintptr_t callerSkew, bool reading) {
    auto slow = [](std::uintptr_t distance) {
        distance &= kPage - 1;
        return distance >= 1 && distance < 64;
    };
    // The buffer against the file: half a page either way suits the
    // system's copy; only the caller's side can then make it slow.
    std::uintptr_t skew = kPage / 2;
    if (reading ? slow(callerSkew - skew) : slow(skew - callerSkew)) {
        skew = kPage / 4;
    }
    return static_cast<std::size_t>((skew + static_cast<std::uintptr_t>(fileOffset)) & (kPage - 1));
}

std::uintptr_t CallerSkew(const void* caller, off_t fileOffset) {
    return reinterpret_cast<std::uintptr_t>(caller) - static_cast<std::uintptr_t>(fileOffset);
}

// Reads into `out` until `count` bytes or the end of the file; -1 on error.
ssize_t ReadFully(int fd, std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = read(fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Writes `count` bytes, or as many as the device takes: a full disk gives a
// short count, and an error before any byte went out gives HFILE_ERROR.
UINT WriteDirect(int fd, const std::uint8_t* bytes, UINT count) {
    UINT done = 0;
    while (done < count) {
        const ssize_t n = write(fd, bytes + done, static_cast<std::size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return done > 0 ? done : kCountError;
        }
        if (n == 0) {
            break;
        }
        done = static_cast<UINT>(done + static_cast<UINT>(n));
    }
    return done;
}

// Writes out the pending bytes; false when they do not all go.
bool Flush(int fd, OpenFile& f) {
    std::size_t done = f.start;
    while (done < f.pending) {
        const ssize_t n = write(fd, f.buffer.get() + done, f.pending - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            f.failed = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (f.replacement.Replacing()) {
        // The close flushes the file to disk: its writing starts now, while
        // the rest is still being copied.
        const off_t at = f.position - static_cast<off_t>(f.pending - f.start);
        sync_file_range(fd, at, static_cast<off_t>(f.pending - f.start), SYNC_FILE_RANGE_WRITE);
    }
    f.start = 0;
    f.pending = 0;
    return true;
}

// Ends buffering: the pending bytes go out and the file is cut to what was
// written (reserving may have made it longer). False when that fails.
bool StopBuffering(int fd, OpenFile& f) {
    if (f.transfer != Transfer::BufferedWrite) {
        return true;
    }
    f.transfer = Transfer::Direct;
    bool ok = Flush(fd, f);
    struct stat st {};
    if (fstat(fd, &st) != 0 || (st.st_size != f.end && ftruncate(fd, f.end) != 0)) {
        f.failed = true;
        ok = false;
    }
    f.reserved = f.end;
    return ok;
}

// Reserves room on disk up to `need`; false when the file system has none
// (or cannot reserve).
bool Reserve(int fd, OpenFile& f, off_t need) {
    while (need > f.reserved) {
        const off_t step = std::clamp(f.reserved, kFirstReserve, kLargestReserve);
        if (fallocate(fd, 0, f.reserved, step) != 0) {
            return false;
        }
        f.reserved += step;
    }
    return true;
}

UINT BufferedWrite(int fd, OpenFile& f, const std::uint8_t* bytes, UINT count) {
    if (f.failed) {
        return kCountError;  // buffered bytes were lost
    }
    if (!Reserve(fd, f, f.position + static_cast<off_t>(count))) {
        if (!StopBuffering(fd, f)) {
            return kCountError;
        }
        const UINT written = WriteDirect(fd, bytes, count);
        f.failed = f.failed || written != count;
        return written;
    }
    UINT done = 0;
    while (done < count) {
        if (f.pending == 0) {
            f.start = RunStart(f.position, CallerSkew(bytes + done, f.position), false);
            f.pending = f.start;
        }
        const std::size_t n =
            std::min<std::size_t>(f.start + f.capacity - f.pending, count - done);
        std::memcpy(f.buffer.get() + f.pending, bytes + done, n);
        f.pending += n;
        f.position += static_cast<off_t>(n);
        f.end = std::max(f.end, f.position);
        done = static_cast<UINT>(done + n);
        if (f.pending == f.start + f.capacity && !Flush(fd, f)) {
            return kCountError;
        }
    }
    return count;
}

UINT BufferedRead(int fd, OpenFile& f, std::uint8_t* out, UINT count) {
    UINT done = 0;
    while (done < count) {
        if (f.next == f.filled) {
            const off_t at = lseek(fd, 0, SEEK_CUR);
            f.start = at < 0 ? 0 : RunStart(at, CallerSkew(out + done, at), true);
            const ssize_t n = ReadFully(fd, f.buffer.get() + f.start, f.capacity);
            f.next = f.start;
            f.filled = f.start;
            if (n < 0) {
                return kCountError;
            }
            if (n == 0) {
                break;
            }
            f.filled += static_cast<std::size_t>(n);
        }
        const std::size_t n = std::min<std::size_t>(f.filled - f.next, count - done);
        std::memcpy(out + done, f.buffer.get() + f.next, n);
        f.next += n;
        done = static_cast<UINT>(done + n);
    }
    return done;
}

// Where the caller stands in the file.
off_t Position(int fd, const OpenFile& f) {
    if (f.transfer == Transfer::BufferedWrite) {
        return f.position;
    }
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0 || f.transfer != Transfer::BufferedRead) {
        return at;
    }
    return at - static_cast<off_t>(f.filled - f.next);
}

}  // namespace

HFILE _lopen(LPCSTR path, SHORT mode) {
    if (path == nullptr) {
        return HFILE_ERROR;
    }
    // The low two bits choose the access; the sharing bits above them have
    // no meaning here.
    int access = 0;
    switch (static_cast<WORD>(mode) & 0x0003u) {
        case OF_READ:
            access = O_RDONLY;
            break;
        case OF_WRITE:
            access = O_WRONLY;
            break;
        case OF_READWRITE:
            access = O_RDWR;
            break;
        default:
            return HFILE_ERROR;
    }
    OpenFiles& files = TheFiles();
    std::lock_guard<std::mutex> guard(files.mutex);
    std::unique_ptr<OpenFile> entry(new (std::nothrow) OpenFile);
    const int fd = open(path, access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Only a file opened for reading alone is read ahead.
    return Adopt(files, fd, access == O_RDONLY ? Transfer::BufferedRead : Transfer::Direct,
                 std::move(entry));
}

HFILE _lcreat(LPCSTR path, SHORT attribute) {
    if (path == nullptr) {
        return HFILE_ERROR;
    }
    // Attribute bit 0 is read-only; hidden and system have no meaning here.
    const mode_t permissions = (attribute & 0x0001) ? 0444 : 0666;
    OpenFiles& files = TheFiles();
    std::lock_guard<std::mutex> guard(files.mutex);
    std::unique_ptr<OpenFile> entry(new (std::nothrow) OpenFile);
    if (!entry) {
        return HFILE_ERROR;
    }
    entry->created = true;
    int fd = -1;
    try {
        fd = entry->replacement.Begin(path, permissions);
    } catch (const std::bad_alloc&) {
        return HFILE_ERROR;
    }
    return Adopt(files, fd, Transfer::BufferedWrite, std::move(entry));
}

// Reads until `count` bytes or the end of the file. The count is 16 bits, so
// a full read of 0xFFFF bytes cannot be told from HFILE_ERROR; callers read
// in smaller chunks.
UINT _lread(HFILE file, void* buffer, UINT count) {
    OpenFiles& files = TheFiles();
    std::lock_guard<std::mutex> guard(files.mutex);
    OpenFile* f = Find(files, file);
    if (f == nullptr || (buffer == nullptr && count > 0)) {
        return kCountError;
    }
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    if (f->transfer == Transfer::BufferedRead) {
        return BufferedRead(file, *f, bytes, count);
    }
    if (f->transfer == Transfer::BufferedWrite) {
        return kCountError;  // opened for writing only
    }
    const ssize_t n = ReadFully(file, bytes, count);
    return n < 0 ? kCountError : static_cast<UINT>(n);
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
    OpenFiles& files = TheFiles();
    std::lock_guard<std::mutex> guard(files.mutex);
    OpenFile* f = Find(files, file);
    if (f == nullptr || (buffer == nullptr && count > 0)) {
        return kCountError;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (f->transfer == Transfer::BufferedWrite) {
        return BufferedWrite(file, *f, bytes, count);
    }
    if (f->transfer == Transfer::BufferedRead) {
        return kCountError;  // opened for reading only
    }
    const UINT written = WriteDirect(file, bytes, count);
    f->failed = f->failed || written != count;
    return written;
}

// Moves to `offset` from the start (0), the current position (1) or the end
// (2); the new position, or HFILE_ERROR when it would lie before the start
// or beyond what a LONG holds (the position is then unchanged).
LONG _llseek(HFILE file, LONG offset, SHORT origin) {
    OpenFiles& files = TheFiles();
    std::lock_guard<std::mutex> guard(files.mutex);
    OpenFile* f = Find(files, file);
    if (f == nullptr) {
        return kSeekError;
    }
    off_t base = 0;
    switch (origin) {
        case 0:
            break;
        case 1:
            base = Position(file, *f);
            break;
        case 2: {
            struct stat st {};
            if (f->transfer == Transfer::BufferedWrite) {
                base = f->end;
            } else if (fstat(file, &st) == 0) {
                base = st.st_size;
            } else {
                base = -1;
            }
            break;
        }
        default:
            return kSeekError;
    }
    if (base < 0) {
        return kSeekError;
    }
    const off_t target = base + offset;
    if (target < 0 || target > 0x7FFFFFFF) {
        return kSeekError;
    }
    if (f->transfer == Transfer::BufferedRead) {
        // Within what is buffered the descriptor stays where it is.
        const off_t at = lseek(file, 0, SEEK_CUR);
        const off_t first = at - static_cast<off_t>(f->filled - f->start);
        if (at >= 0 && target >= first && target <= at) {
            f->next = f->start + static_cast<std::size_t>(target - first);
            return static_cast<LONG>(target);
        }
        f->next = f->start;
        f->filled = f->start;
    } else if (f->transfer == Transfer::BufferedWrite) {
        if (!Flush(file, *f)) {
            return kSeekError;
        }
    }
    if (lseek(file, target, SEEK_SET) < 0) {
        return kSeekError;
    }
    f->position = target;
    return static_cast<LONG>(target);
}

// 0 once the file is closed with everything written; HFILE_ERROR when the
// last of it cannot be written, flushed or put in place. A new file whose
// writing failed at any point is removed, and the file it was to replace
// stays as it was.
HFILE _lclose(HFILE file) {
    OpenFiles& files = TheFiles();
    std::lock_guard<std::mutex> guard(files.mutex);
    if (Find(files, file) == nullptr) {
        return HFILE_ERROR;
    }
    std::unique_ptr<OpenFile> f = std::move(files.open[static_cast<std::size_t>(file)]);
    bool flushed = StopBuffering(file, *f);
    if (f->created && files.closesToFail > 0) {
        --files.closesToFail;
        f->failed = true;
        flushed = false;
    }
    if (f->replacement.Replacing()) {
        // A file that was not wholly written never takes the old one's place.
        if (f->failed) {
            f->replacement.Abandon(file);
            return HFILE_ERROR;
        }
        return f->replacement.Commit(file) ? 0 : HFILE_ERROR;
    }
    // On Linux the descriptor is gone even when close reports EINTR; any
    // other error (a delayed write failure) is reported.
    if (close(file) < 0 && errno != EINTR) {
        return HFILE_ERROR;
    }
    return flushed ? 0 : HFILE_ERROR;
}

namespace kernel {

void FailNextCloses(int count) {
    OpenFiles& files = TheFiles();
    std::lock_guard<std::mutex> guard(files.mutex);
    files.closesToFail = count > 0 ? count : 0;
}

}  // namespace kernel
