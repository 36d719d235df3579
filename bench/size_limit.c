/* The limit of Change Size: a plain C nearest-neighbour kernel that writes
 * the same output as the command (the bottom-up 24-bit rows of the new
 * size, sampled as the stretch samples them) into fresh memory asked for
 * huge pages, as the program's blocks are. The source rows are read first
 * and not timed.
 *   size_limit FILE WIDTH HEIGHT   FILE a 24-bit uncompressed BMP
 * Prints "size_limit ms=..." from taking the memory to the last row. */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static uint32_t Get32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: size_limit FILE WIDTH HEIGHT\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "rb");
    if (!f)
        return 1;
    fseek(f, 0, SEEK_END);
    long length = ftell(f);
    fseek(f, 0, SEEK_SET);
    /* Room for the 4-byte load of the last pixel. */
    uint8_t* file = calloc((size_t)length + 4u, 1);
    if (!file || fread(file, 1, (size_t)length, f) != (size_t)length)
        return 1;
    fclose(f);
    const uint32_t bits = Get32(file + 10);
    const int32_t sw = (int32_t)Get32(file + 18), sh = (int32_t)Get32(file + 22);
    const int32_t dw = atoi(argv[2]), dh = atoi(argv[3]);
    if (file[28] != 24 || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return 1;
    const size_t srcStride = ((size_t)sw * 3u + 3u) & ~(size_t)3u;
    const size_t dstStride = ((size_t)dw * 3u + 3u) & ~(size_t)3u;
    const uint8_t* src = file + bits;
    uint32_t* cols = malloc((size_t)dw * sizeof *cols);
    if (!cols)
        return 1;
    for (int32_t x = 0; x < dw; ++x)
        cols[x] = (uint32_t)((int64_t)x * sw / dw) * 3u;

    double t0 = Now();
    const size_t bytes = 40 + dstStride * (size_t)dh;
    uint8_t* out = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (out == MAP_FAILED)
        return 1;
    madvise(out, bytes, MADV_HUGEPAGE);
    uint8_t* rows = out + 40;
    /* Destination row y from the top shows source row y * sh / dh from the
     * top; both are stored bottom-up. A row that shows the same source row
     * as the one before is a copy of it. Pixels move as 4-byte words, each
     * fourth byte overwritten by the next pixel; the last one byte by byte. */
    int32_t previous = -1;
    const uint8_t* before = NULL;
    for (int32_t y = 0; y < dh; ++y) {
        const int32_t sy = (int32_t)((int64_t)y * sh / dh);
        uint8_t* d = rows + (size_t)(dh - 1 - y) * dstStride;
        if (sy == previous) {
            memcpy(d, before, (size_t)dw * 3u);
            continue;
        }
        const uint8_t* s = src + (size_t)(sh - 1 - sy) * srcStride;
        for (int32_t x = 0; x + 1 < dw; ++x) {
            uint32_t v;
            memcpy(&v, s + cols[x], 4);
            memcpy(d + 3 * x, &v, 4);
        }
        memcpy(d + 3 * (dw - 1), s + cols[dw - 1], 3);
        previous = sy;
        before = d;
    }
    double t1 = Now();
    printf("size_limit ms=%.3f check=%u\n", t1 - t0, rows[dstStride / 2]);
    munmap(out, bytes);
    return 0;
}
