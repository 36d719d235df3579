#include "platform/kernel/replacement_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>

namespace kernel {

namespace {

constexpr int kWriteFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// A descriptor closed when it goes out of scope, unless released.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

struct FreeDeleter {
    void operator()(char* p) const { free(p); }
};

// The classic way: created with `mode` less the umask, or truncated.
int OpenInPlace(const char* path, mode_t mode) {
    return open(path, kWriteFlags | O_CREAT | O_TRUNC, mode);
}

bool IsLink(const char* path) {
    struct stat st {};
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

std::uint64_t Entropy() {
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) {
        return bits;
    }
    static std::atomic<std::uint64_t> counter{0};
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return (++counter * 0x9E3779B97F4A7C15u) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(getpid()) << 32);
}

// Creates a new file in `folder`, named after `name` as a hidden file with a
// random suffix (".NAME.x1y2z3"). -1 with errno when none can be made.
int CreateBeside(int folder, const std::string& name, mode_t mode, std::string* created) {
    // A name of the longest length leaves room for the dot and the suffix.
    constexpr std::size_t kLongestBase = 240;
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string base = "." + name.substr(0, kLongestBase) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t bits = Entropy();
        std::string candidate = base;
        for (int i = 0; i < 6; ++i) {
            candidate += kDigits[bits % 36];
            bits /= 36;
        }
        const int fd = openat(folder, candidate.c_str(), kWriteFlags | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            *created = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Gives the new file the old one's owner and mode bits; false when the
// owner cannot be kept.
bool Inherit(int fd, const struct stat& old) {
    struct stat now {};
    if (fstat(fd, &now) != 0) {
        return false;
    }
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    return fchmod(fd, old.st_mode & 07777) == 0;
}

// A flush that the file system cannot make (a special file, a file system
// without it) is no failure.
bool Flushed(int result) {
    return result == 0 || errno == EINVAL || errno == EROFS;
}

// Closes `fd` on a thread of its own, or here when none can be started.
void CloseLater(int fd) {
    try {
        std::thread([fd] { close(fd); }).detach();
    } catch (const std::system_error&) {
        close(fd);
    }
}

}  // namespace

ReplacementFile::~ReplacementFile() {
    Forget();
}

int ReplacementFile::Begin(const char* path, mode_t newFileMode) {
    Forget();
    struct stat old {};
    bool exists = false;
    if (stat(path, &old) != 0) {
        // A link that leads nowhere is followed, as before: it stays a link.
        if (errno != ENOENT || IsLink(path)) {
            return OpenInPlace(path, newFileMode);
        }
    } else {
        // What cannot be written as it is gives the same refusal in place.
        if (!S_ISREG(old.st_mode) || old.st_nlink != 1 ||
            faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) {
            return OpenInPlace(path, newFileMode);
        }
        exists = true;
    }

    // A symbolic link's final target is replaced, so that the link stays.
    std::string target = path;
    if (exists && IsLink(path)) {
        std::unique_ptr<char, FreeDeleter> real(realpath(path, nullptr));
        if (!real) {
            return OpenInPlace(path, newFileMode);
        }
        target = real.get();
    }
    const std::string::size_type slash = target.rfind('/');
    const std::string folderPath = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : target.substr(0, slash);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) {
        return OpenInPlace(path, newFileMode);
    }

    // A folder that cannot be read still takes the new file; it is only not
    // flushed.
    int folderFd = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        folderFd = open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    Descriptor folder(folderFd);
    if (folder.Get() < 0) {
        return exists ? OpenInPlace(path, newFileMode) : -1;
    }
    std::string temp;
    // The old file's mode bits are set once its owner is.
    Descriptor file(CreateBeside(folder.Get(), name, exists ? 0600 : newFileMode, &temp));
    if (file.Get() < 0) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM || error == EROFS)) {
            return OpenInPlace(path, newFileMode);
        }
        errno = error;
        return -1;
    }
    if (exists && !Inherit(file.Get(), old)) {
        close(file.Release());
        unlinkat(folder.Get(), temp.c_str(), 0);
        return OpenInPlace(path, newFileMode);
    }
    temp_ = std::move(temp);
    target_ = std::move(name);
    folder_ = folder.Release();
    return file.Release();
}

bool ReplacementFile::Commit(int fd) {
    if (!Replacing()) {
        return close(fd) == 0 || errno == EINTR;
    }
    bool ok = Flushed(fdatasync(fd));
    // On Linux the descriptor is gone even when close reports EINTR.
    ok = (close(fd) == 0 || errno == EINTR) && ok;
    // The old file, held open, is let go of after the rename, away from the
    // caller: giving back the pages and blocks of a large file takes as long
    // as writing a good part of it.
    const int old = ok ? openat(folder_, target_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (ok) {
        ok = renameat(folder_, temp_.c_str(), folder_, target_.c_str()) == 0;
    }
    if (old >= 0) {
        CloseLater(old);
    }
    if (!ok) {
        unlinkat(folder_, temp_.c_str(), 0);
        Forget();
        return false;
    }
    // The rename lasts once the folder is on disk; a folder opened only as a
    // path cannot be flushed.
    const int result = fsync(folder_);
    ok = Flushed(result) || errno == EBADF;
    Forget();
    return ok;
}

void ReplacementFile::Abandon(int fd) {
    close(fd);
    if (!Replacing()) {
        return;
    }
    unlinkat(folder_, temp_.c_str(), 0);
    Forget();
}

void ReplacementFile::Forget() {
    if (folder_ >= 0) {
        close(folder_);
    }
    folder_ = -1;
    temp_.clear();
    target_.clear();
}

}  // namespace kernel
