#include "tests/support/WriteKillExpectations.h"

// A pixel store exported over the store of the same name, stopped at each file-system call of the
// database engine (its journal's writes, syncs, truncations and removals) and on a disk that fills
// part-way: the store reads as the old one or the new one, every tile of every level.
TEST(PixelStoreExportCallFaults, LeaveTheOldOrTheNewStore) { ExpectEveryCallFaultLeavesOldOrNew("pixel-store-export"); }
