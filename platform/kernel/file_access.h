// What the file calls offer besides their classic interface in win16.h.
#pragma once

namespace kernel {

// Test interface: the next `count` closes of files made by _lcreat fail as a
// delayed write failure would. The file is closed, a new file that was to
// replace an old one is removed (the old one stays), and _lclose gives
// HFILE_ERROR. 0 ends it.
void FailNextCloses(int count);

}  // namespace kernel
