/* The limits of File Open and Save: what the system can do at best with the
 * bytes of a file, in plain C with nothing else around it.
 *   io_limits write FILE DEST [sync]  FILE's bytes, already in memory, to
 *                                     DEST (created or truncated) in one
 *                                     write, flushed to the disk with sync
 *   io_limits touch FILE              FILE mapped and one byte of each of
 *                                     its pages read: the pages brought in
 *                                     with no copy at all
 * Prints "write_limit ms=..." or "touch_limit ms=...", timed from the open
 * to the close. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* Reads or writes exactly n bytes; 0 on success. */
static int Full(int fd, uint8_t* p, size_t n, int writing) {
    while (n > 0) {
        ssize_t got = writing ? write(fd, p, n) : read(fd, p, n);
        if (got <= 0)
            return -1;
        p += got;
        n -= (size_t)got;
    }
    return 0;
}

static int Write(const char* file, const char* dest, int flush) {
    int in = open(file, O_RDONLY);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0)
        return 1;
    size_t n = (size_t)st.st_size;
    uint8_t* bytes = malloc(n ? n : 1);
    if (!bytes || Full(in, bytes, n, 0) != 0)
        return 1;
    close(in);
    double t0 = Now();
    int out = open(dest, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || Full(out, bytes, n, 1) != 0 || (flush && fsync(out) != 0) || close(out) != 0)
        return 1;
    double t1 = Now();
    printf("write_limit ms=%.3f\n", t1 - t0);
    free(bytes);
    return 0;
}

static int Touch(const char* file) {
    double t0 = Now();
    int fd = open(file, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0)
        return 1;
    size_t n = (size_t)st.st_size;
    const volatile uint8_t* p = mmap(NULL, n, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED)
        return 1;
    unsigned sum = 0;
    for (size_t at = 0; at < n; at += 4096)
        sum += p[at];
    munmap((void*)p, n);
    close(fd);
    double t1 = Now();
    printf("touch_limit ms=%.3f sum=%u\n", t1 - t0, sum);
    return 0;
}

int main(int argc, char** argv) {
    if ((argc == 4 || argc == 5) && strcmp(argv[1], "write") == 0)
        return Write(argv[2], argv[3], argc == 5 && strcmp(argv[4], "sync") == 0);
    if (argc == 3 && strcmp(argv[1], "touch") == 0)
        return Touch(argv[2]);
    fprintf(stderr, "usage: io_limits write FILE DEST [sync] | io_limits touch FILE\n");
    return 2;
}
