// File access over POSIX descriptors: _lopen, _lcreat, _lread, _lwrite,
// _lclose. An HFILE is the descriptor itself; only descriptors opened here
// are accepted, so a stale or foreign value cannot touch a descriptor that
// belongs to someone else (the Qt backend, the C library).
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bitset>
#include <mutex>

#include "platform/win16.h"

namespace {

// HFILE is 16 bits wide; a descriptor above its positive range cannot be
// handed out.
constexpr int kMaxDescriptor = 0x7FFF;

constexpr UINT kCountError = static_cast<UINT>(HFILE_ERROR);

struct OpenFiles {
    std::mutex mutex;
    std::bitset<kMaxDescriptor + 1> open;
};

OpenFiles& TheFiles() {
    static OpenFiles files;
    return files;
}

bool IsOurs(HFILE file) {
    if (file < 0) {
        return false;
    }
    OpenFiles& f = TheFiles();
    std::lock_guard<std::mutex> guard(f.mutex);
    return f.open.test(static_cast<std::size_t>(file));
}

// Takes a freshly opened descriptor: keeps it when it is a regular file or a
// character device and fits an HFILE, else closes it. FIFOs and sockets are
// refused because reading or writing them can block for ever; the open used
// O_NONBLOCK for the same reason, and it is cleared here.
HFILE Adopt(int fd) {
    if (fd < 0) {
        return HFILE_ERROR;
    }
    struct stat st {};
    const bool usable =
        fd <= kMaxDescriptor && fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISCHR(st.st_mode));
    const int flags = usable ? fcntl(fd, F_GETFL) : -1;
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        close(fd);
        return HFILE_ERROR;
    }
    OpenFiles& f = TheFiles();
    std::lock_guard<std::mutex> guard(f.mutex);
    f.open.set(static_cast<std::size_t>(fd));
    return static_cast<HFILE>(fd);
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
    return Adopt(open(path, access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
}

HFILE _lcreat(LPCSTR path, SHORT attribute) {
    if (path == nullptr) {
        return HFILE_ERROR;
    }
    // Attribute bit 0 is read-only; hidden and system have no meaning here.
    const mode_t permissions = (attribute & 0x0001) ? 0444 : 0666;
    return Adopt(
        open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, permissions));
}

// Reads until `count` bytes or the end of the file. The count is 16 bits, so
// a full read of 0xFFFF bytes cannot be told from HFILE_ERROR; callers read
// in smaller chunks.
UINT _lread(HFILE file, void* buffer, UINT count) {
    if (!IsOurs(file) || (buffer == nullptr && count > 0)) {
        return kCountError;
    }
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = read(file, bytes + done, static_cast<std::size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return kCountError;
        }
        if (n == 0) {
            break;
        }
        done = static_cast<UINT>(done + static_cast<UINT>(n));
    }
    return done;
}

// Writes `count` bytes, or as many as the device takes: a full disk gives a
// short count, and an error before any byte went out gives HFILE_ERROR.
UINT _lwrite(HFILE file, const void* buffer, UINT count) {
    if (!IsOurs(file) || (buffer == nullptr && count > 0)) {
        return kCountError;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t n = write(file, bytes + done, static_cast<std::size_t>(count - done));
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

HFILE _lclose(HFILE file) {
    if (!IsOurs(file)) {
        return HFILE_ERROR;
    }
    {
        OpenFiles& f = TheFiles();
        std::lock_guard<std::mutex> guard(f.mutex);
        f.open.reset(static_cast<std::size_t>(file));
    }
    // On Linux the descriptor is gone even when close reports EINTR; any
    // other error (a delayed write failure) is reported.
    if (close(file) < 0 && errno != EINTR) {
        return HFILE_ERROR;
    }
    return 0;
}
