#include "tests/support/WriteKillExpectations.h"

#include <initializer_list>

// A raster export killed at random instants (tools/write_kill): the bitmap and its side files are
// the old export or the new one, once the next export has put back a switch the kill left half
// done. write_kill_runner runs a few hundred of these.
TEST(RasterExportKill, EveryKilledExportLeavesTheOldOrTheNewFiles) { ExpectKilledWritesLeaveOldOrNew("raster-export", 30); }

// Every export and the project file, stopped at each of their file-system calls and on a disk
// that fills part-way: the old files byte for byte, or the new ones whole. A suite a kind of
// writer, so that they run side by side.
void ExpectEveryCallFaultLeavesOldOrNew(std::initializer_list<const char *> _modes)
{
  for (const char *mode : _modes) {
    SCOPED_TRACE(mode);
    ExpectEveryCallFaultLeavesOldOrNew(mode);
  }
}

TEST(PictureExportCallFaults, LeaveTheOldOrTheNewFiles)
{
  ExpectEveryCallFaultLeavesOldOrNew({"picture-export-bmp", "picture-export-png", "picture-export-jpeg"});
}

// The old projection files go with the switch of an export without a system.
TEST(PictureExportWithoutSystemCallFaults, LeaveTheOldOrTheNewFiles)
{
  ExpectEveryCallFaultLeavesOldOrNew({"picture-export-png-without-system"});
}

TEST(GridExportCallFaults, LeaveTheOldOrTheNewFiles)
{
  ExpectEveryCallFaultLeavesOldOrNew({"grid-export-flt", "grid-export-grd"});
}

TEST(ProjectSaveCallFaults, LeaveTheOldOrTheNewFile) { ExpectEveryCallFaultLeavesOldOrNew({"project-save"}); }

// A picture opened while another process exports it, the export standing still before each of
// its file-system calls: the opening reads the old files or the new ones whole and leaves the
// export's own files alone, and the export ends with the new files whole.
TEST(PictureExportOpenedMidWrite, TheOpenerAndTheWriterFindWholeFiles)
{
  ExpectEveryOpeningMidWriteFindsAWholeSet("picture-export-png");
}
