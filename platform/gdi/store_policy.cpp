// Which stores the drawing calls use: through the cache, or bypassing it for
// destinations too large to stay there.
#include "platform/gdi/device.h"

#include <cstdio>
#include <string>

namespace gdi {

namespace {

// The largest cache size the kernel lists for cpu 0 ("32768K"), or 0.
std::size_t CacheBytesFromSystem() {
    std::size_t best = 0;
    for (int index = 0; index < 16; ++index) {
        const std::string path =
            "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/size";
        std::FILE* f = std::fopen(path.c_str(), "r");
        if (!f)
            break;
        unsigned long long value = 0;
        char unit = 0;
        const int got = std::fscanf(f, "%llu%c", &value, &unit);
        std::fclose(f);
        if (got < 1)
            continue;
        std::size_t bytes = static_cast<std::size_t>(value);
        if (got == 2 && unit == 'K')
            bytes <<= 10;
        if (got == 2 && unit == 'M')
            bytes <<= 20;
        if (bytes > best)
            best = bytes;
    }
    return best;
}

std::size_t threshold = 0;  // 0: the default

}  // namespace

std::size_t LastLevelCacheBytes() {
    static const std::size_t bytes = [] {
        const std::size_t found = CacheBytesFromSystem();
        return found != 0 ? found : std::size_t{8} << 20;
    }();
    return bytes;
}

std::size_t StreamingThreshold() {
    return threshold != 0 ? threshold : LastLevelCacheBytes() / 2u;
}

void SetStreamingThreshold(std::size_t bytes) {
    threshold = bytes;
}

}  // namespace gdi
