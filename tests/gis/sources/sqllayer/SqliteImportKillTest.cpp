#include "tests/support/WriteKillExpectations.h"

// An import into an SQLite layer killed at random instants (tools/write_kill): the reopened layer
// holds the old content or the new one. write_kill_runner runs a few hundred of these.
TEST(SqliteImportKill, EveryKilledImportLeavesTheOldOrTheNewLayer) { ExpectKilledWritesLeaveOldOrNew("sqlite-import", 30); }
