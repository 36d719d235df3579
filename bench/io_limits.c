/* The limits of File Open and Save: the same read and write pattern as the
 * program's (a 14-byte file header, then the rest in 8192-byte chunks), in
 * plain C with nothing else around it, timed from the open to the close.
 *   io_limits read FILE heap|huge   read into fresh memory from malloc, or
 *                                   mapped and asked for huge pages as the
 *                                   program's image blocks are
 *   io_limits write FILE DEST       write FILE's bytes, already in memory,
 *                                   to DEST (created or truncated)
 * Prints "read_limit memory=... ms=..." or "write_limit ms=...". */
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

enum { kHeader = 14, kChunk = 8192 };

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

static int Chunks(int fd, uint8_t* p, size_t n, int writing) {
    for (size_t at = 0; at < n; at += kChunk) {
        size_t part = n - at < kChunk ? n - at : kChunk;
        if (Full(fd, p + at, part, writing) != 0)
            return -1;
    }
    return 0;
}

static uint8_t* Fresh(size_t n, int huge) {
    if (!huge)
        return malloc(n);
    void* p = mmap(NULL, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return NULL;
    madvise(p, n, MADV_HUGEPAGE);
    return p;
}

static int Read(const char* file, int huge) {
    double t0 = Now();
    int fd = open(file, O_RDONLY);
    uint8_t header[kHeader];
    if (fd < 0 || Full(fd, header, kHeader, 0) != 0)
        return 1;
    uint32_t size = (uint32_t)header[2] | (uint32_t)header[3] << 8 | (uint32_t)header[4] << 16 |
                    (uint32_t)header[5] << 24;
    size_t n = size - kHeader;
    uint8_t* block = Fresh(n, huge);
    if (!block || Chunks(fd, block, n, 0) != 0)
        return 1;
    close(fd);
    double t1 = Now();
    printf("read_limit memory=%s ms=%.3f\n", huge ? "huge" : "heap", t1 - t0);
    return 0;
}

static int Write(const char* file, const char* dest) {
    int in = open(file, O_RDONLY);
    struct stat st;
    if (in < 0 || fstat(in, &st) != 0 || st.st_size < kHeader)
        return 1;
    size_t n = (size_t)st.st_size;
    uint8_t* bytes = Fresh(n, 1);
    if (!bytes || Full(in, bytes, n, 0) != 0)
        return 1;
    close(in);
    double t0 = Now();
    int out = open(dest, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || Full(out, bytes, kHeader, 1) != 0 ||
        Chunks(out, bytes + kHeader, n - kHeader, 1) != 0 || close(out) != 0)
        return 1;
    double t1 = Now();
    printf("write_limit ms=%.3f\n", t1 - t0);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "read") == 0)
        return Read(argv[2], strcmp(argv[3], "huge") == 0);
    if (argc == 4 && strcmp(argv[1], "write") == 0)
        return Write(argv[2], argv[3]);
    fprintf(stderr, "usage: io_limits read FILE heap|huge | io_limits write FILE DEST\n");
    return 2;
}
