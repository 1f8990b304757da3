#include "tests/support/WriteKillExpectations.h"

// An import into an SQLite layer killed at random instants (tools/write_kill): the reopened layer
// holds the old content or the new one. write_kill_runner runs a few hundred of these.
TEST(SqliteImportKill, EveryKilledImportLeavesTheOldOrTheNewLayer) { ExpectKilledWritesLeaveOldOrNew("sqlite-import", 30); }

// The same import stopped at each file-system call of the database engine (its journal's writes,
// syncs, truncations and removals) and on a disk that fills part-way: the reopened layer holds the
// old content or the new one, and a full disk that ends the import leaves the old one.
TEST(SqliteImportCallFaults, LeaveTheOldOrTheNewLayer) { ExpectEveryCallFaultLeavesOldOrNew("sqlite-import"); }

// An import over a layer whose fields take their user names from the name map, of other fields
// that need the map too, stopped at each file-system call and on a disk that fills part-way: the
// layer opened afresh has the old fields with their names, or the imported ones with theirs.
TEST(SqliteImportCallFaults, OverNamedFieldsLeavesTheOldOrTheNewNames) { ExpectEveryCallFaultLeavesOldOrNew("sqlite-import-named"); }

// A field added and filled, and a field deleted, saved over a layer whose fields take their user
// names from the name map, stopped at each file-system call and on a disk that fills part-way:
// the layer opened afresh has the old fields, names and values, or the changed ones whole.
TEST(SqliteFieldChangeCallFaults, AnAddedFieldLeavesTheOldOrTheNewLayer)
{
  ExpectEveryCallFaultLeavesOldOrNew("sqlite-field-add");
}

TEST(SqliteFieldChangeCallFaults, ADeletedFieldLeavesTheOldOrTheNewLayer)
{
  ExpectEveryCallFaultLeavesOldOrNew("sqlite-field-delete");
}
