// Timing summaries and resident-memory figures of this process.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace appbench {

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to);

struct Summary {
    std::size_t count = 0;
    double minMs = 0;
    double medianMs = 0;
    double meanMs = 0;
    double maxMs = 0;
};
Summary Summarise(std::vector<double> samples);

// The "key=value" fields of a summary, for the machine-readable lines.
std::string SummaryFields(const Summary& s);

// Fields of /proc/self/status in kB (VmHWM, VmRSS); 0 when unreadable.
std::uint64_t PeakResidentKb();
std::uint64_t ResidentKb();
// Restarts the peak count from the present resident size (Linux 4.0 and
// later); false when the kernel refuses.
bool ResetPeakResident();

}  // namespace appbench
