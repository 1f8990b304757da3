#include "tests/support/WriteKillExpectations.h"

// A raster export killed at random instants (tools/write_kill): the bitmap and its side files are
// the old export or the new one, once the next export has put back a switch the kill left half
// done. write_kill_runner runs a few hundred of these.
TEST(RasterExportKill, EveryKilledExportLeavesTheOldOrTheNewFiles) { ExpectKilledWritesLeaveOldOrNew("raster-export", 30); }
