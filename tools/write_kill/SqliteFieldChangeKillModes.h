#pragma once

#include "tools/write_kill/WriteKillModes.h"

#include <span>

// The kill harness's modes of the field changes of a native SQL layer in an SQLite file, whose
// stored fields have user names only the name map beside its connector file gives them (a space,
// a quote, non-Latin letters): a field added and filled, and a field deleted, each saved over the
// layer an import made, and another import over that layer whose fields need the map under other
// names. A reader opening the layer afresh finds every field's user name and type
// and every record's values, of the old layer or of the changed one.
std::span<const TWriteKillMode> SqliteFieldChangeKillModes();
