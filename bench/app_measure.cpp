/*
 * Turns raw timing samples into summaries and key=value text, and reads or resets this process's
 * memory figures through /proc. Samples are doubles in milliseconds from a steady clock, so a
 * change of the system time does not disturb them.
 */
#include "bench/app_measure.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>

namespace appbench {

namespace {

// The colon must follow the name directly, so a name that merely begins another field's name does
// not match.
std::uint64_t StatusFieldKb(const std::string& name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() &&
            line[name.size()] == ':') {
            std::istringstream fields(line.substr(name.size() + 1));
            std::uint64_t kb = 0;
            fields >> kb;
            return kb;
        }
    }
    return 0;
}

}  // namespace

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Works on its own copy, so sorting leaves the caller's order alone; no samples give all zeros.
Summary Summarise(std::vector<double> samples) {
    Summary s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    s.count = samples.size();
    s.minMs = samples.front();
    s.maxMs = samples.back();
    const std::size_t mid = samples.size() / 2;
    // For 1, 2, 4 and 10 this gives (2 + 4) / 2 = 3.
    s.medianMs = samples.size() % 2 != 0 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
    s.meanMs =
        std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    return s;
}

std::string SummaryFields(const Summary& s) {
    char text[160];
    std::snprintf(text, sizeof text, "n=%zu min_ms=%.3f median_ms=%.3f mean_ms=%.3f max_ms=%.3f",
                  s.count, s.minMs, s.medianMs, s.meanMs, s.maxMs);
    return text;
}

std::uint64_t PeakResidentKb() {
    return StatusFieldKb("VmHWM");
}

std::uint64_t ResidentKb() {
    return StatusFieldKb("VmRSS");
}

bool ResetPeakResident() {
    std::ofstream out("/proc/self/clear_refs");
    if (!out)
        return false;
    out << "5";
    // The buffered text reaches the kernel only here, so a refusal shows in the stream afterwards.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace appbench
