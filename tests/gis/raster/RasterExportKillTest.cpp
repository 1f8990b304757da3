#include "tests/support/WriteKillExpectations.h"

// A raster export killed at random instants (tools/write_kill): the bitmap and its side files are
// the old export or the new one, once the next export has put back a switch the kill left half
// done. write_kill_runner runs a few hundred of these.
TEST(RasterExportKill, EveryKilledExportLeavesTheOldOrTheNewFiles) { ExpectKilledWritesLeaveOldOrNew("raster-export", 30); }

// Every export and the project file, stopped at each of their file-system calls and on a disk
// that fills part-way: the old files byte for byte, or the new ones whole.
TEST(RasterExportKill, EveryCallFaultLeavesTheOldOrTheNewFiles)
{
  for (const char *mode : {"picture-export-bmp", "picture-export-png",
                           "picture-export-png-without-system", "grid-export-flt", "grid-export-grd", "project-save"}) {
    SCOPED_TRACE(mode);
    ExpectEveryCallFaultLeavesOldOrNew(mode);
  }
}
