// The ways StretchDIBits draws the rows of a call, chosen once per call from
// the scale, the mirroring, the stretch mode and the formats, so that tests
// and benchmarks can say which one they ran.
#pragma once

#include <cstdint>

namespace gdi {

enum class StretchPath : std::uint8_t {
    None,        // nothing was drawn
    Combine,     // shrinking with BLACKONWHITE or WHITEONBLACK: boxes ANDed or ORed
    Copy,        // 1:1 along x, not mirrored: a span of each row
    Zoom,        // whole-number zoom along x: converted columns repeated
    Words,       // mirrored or enlarging: converted columns picked
    Halve,       // exactly 2:1 along x into wide storage: every other pixel
    GatherWide,  // other scales into wide storage: columns by byte offset
    Gather,      // any other: columns one by one
};

const char* StretchPathName(StretchPath path);

// The path of the last StretchDIBits call that drew (or None when it drew
// nothing).
StretchPath LastStretchPath();

}  // namespace gdi
