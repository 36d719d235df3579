// Disks that fill up, for the tests of writes that fail half-way: a small
// tmpfs that only the test process sees, where the machine allows it (root,
// mount namespaces), and a file-size limit in a child process anywhere.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>

namespace smalldisk {

// Mounts a tmpfs of `bytes` on the existing, empty folder `folder`, in a
// mount namespace of this process's own, so that nothing outside sees it and
// it goes when the process ends. False where that is not allowed.
inline bool MountTmpfs(const std::string& folder, std::size_t bytes) {
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return false;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    return mount("pixmend-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                 options.c_str()) == 0;
}

inline void Unmount(const std::string& folder) {
    umount2(folder.c_str(), MNT_DETACH);
}

// Runs `body` in a child process in which no file may grow past `bytes`
// (SIGXFSZ ignored, so that a write past the limit comes short); true when
// the child ends with status 0. The child ends with `body`'s result.
inline bool InChildWithFileLimit(std::size_t bytes, const std::function<int()>& body) {
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(100);
        }
        _exit(body());
    }
    int status = 0;
    pid_t ended = -1;
    do {
        ended = waitpid(child, &status, 0);
    } while (ended < 0 && errno == EINTR);
    return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace smalldisk
