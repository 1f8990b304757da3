#include "tests/support/WriteKillExpectations.h"

// A shapefile save killed at random instants (tools/write_kill): every reopen finds the old or the
// new data complete. tools' write_kill_runner runs a few hundred of these.
TEST(ShapefileSaveKill, EveryKilledSaveLeavesTheOldOrTheNewDataComplete)
{
  ExpectKilledWritesLeaveOldOrNew("shapefile-save", 40);
}
