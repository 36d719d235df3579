// Resident memory of the test process, for tests of what memory costs.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>

// Resident memory of the process in bytes; 0 when the system does not say.
inline std::uint64_t ResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) {
        return 0;
    }
    unsigned long long total = 0;
    unsigned long long resident = 0;
    const int got = std::fscanf(f, "%llu %llu", &total, &resident);
    std::fclose(f);
    return got == 2 ? resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}
