#pragma once

// How long a connection lets the engine wait for a lock that another program holds (a collection
// tool writing, a shell reading) before a statement fails with "database is locked". One value for
// the program database and the SQLite layers, so that both meet another program alike.
inline constexpr int SQLiteBusyTimeoutMs = 5000;
