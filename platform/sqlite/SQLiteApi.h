#pragma once

// The published SQLite 3 C interface as the program uses it: the library is never linked, its
// entry points are bound by name at run time (see SQLiteLibrary.h), so only the few types and
// numbers the callers need are declared here.

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

using sqlite3_destructor_type = void (*)(void *);

inline constexpr int SQLITE_OK = 0;
inline constexpr int SQLITE_IOERR = 10;
inline constexpr int SQLITE_FULL = 13;
inline constexpr int SQLITE_CONSTRAINT = 19;
inline constexpr int SQLITE_ROW = 100;
inline constexpr int SQLITE_DONE = 101;

inline constexpr int SQLITE_OPEN_READONLY = 0x00000001;
inline constexpr int SQLITE_OPEN_READWRITE = 0x00000002;
inline constexpr int SQLITE_OPEN_CREATE = 0x00000004;

// Storage classes of a column value.
inline constexpr int SQLITE_INTEGER = 1;
inline constexpr int SQLITE_FLOAT = 2;
inline constexpr int SQLITE_TEXT = 3;
inline constexpr int SQLITE_BLOB = 4;
inline constexpr int SQLITE_NULL = 5;

// The library copies bound data before the bind call returns.
inline const sqlite3_destructor_type SQLITE_TRANSIENT = reinterpret_cast<sqlite3_destructor_type>(-1);

// The bound entry points: the 29 the kernel's SQLite engine binds, then the few the program
// database needs besides. Every text crosses the interface as zero-terminated UTF-8.
struct TSQLiteApi
{
  int (*open_v2)(const char *fileName, sqlite3 **db, int flags, const char *vfs) = nullptr;
  int (*close)(sqlite3 *db) = nullptr;
  const char *(*errmsg)(sqlite3 *db) = nullptr;
  int (*prepare_v2)(sqlite3 *db, const char *sql, int bytes, sqlite3_stmt **stmt, const char **tail) = nullptr;
  int (*step)(sqlite3_stmt *stmt) = nullptr;
  int (*finalize)(sqlite3_stmt *stmt) = nullptr;
  int (*reset)(sqlite3_stmt *stmt) = nullptr;
  int (*exec)(sqlite3 *db, const char *sql, int (*callback)(void *, int, char **, char **), void *context,
              char **errmsg) = nullptr;
  int (*column_count)(sqlite3_stmt *stmt) = nullptr;
  const char *(*column_name)(sqlite3_stmt *stmt, int column) = nullptr;
  const char *(*column_decltype)(sqlite3_stmt *stmt, int column) = nullptr;
  int (*column_type)(sqlite3_stmt *stmt, int column) = nullptr;
  const void *(*column_blob)(sqlite3_stmt *stmt, int column) = nullptr;
  int (*column_bytes)(sqlite3_stmt *stmt, int column) = nullptr;
  double (*column_double)(sqlite3_stmt *stmt, int column) = nullptr;
  const unsigned char *(*column_text)(sqlite3_stmt *stmt, int column) = nullptr;
  int (*column_int)(sqlite3_stmt *stmt, int column) = nullptr;
  long long (*column_int64)(sqlite3_stmt *stmt, int column) = nullptr;
  int (*clear_bindings)(sqlite3_stmt *stmt) = nullptr;
  int (*bind_parameter_count)(sqlite3_stmt *stmt) = nullptr;
  int (*bind_parameter_index)(sqlite3_stmt *stmt, const char *name) = nullptr;
  const char *(*bind_parameter_name)(sqlite3_stmt *stmt, int index) = nullptr;
  int (*bind_blob)(sqlite3_stmt *stmt, int index, const void *data, int bytes, sqlite3_destructor_type) = nullptr;
  int (*bind_double)(sqlite3_stmt *stmt, int index, double value) = nullptr;
  int (*bind_int)(sqlite3_stmt *stmt, int index, int value) = nullptr;
  int (*bind_int64)(sqlite3_stmt *stmt, int index, long long value) = nullptr;
  int (*bind_null)(sqlite3_stmt *stmt, int index) = nullptr;
  int (*bind_text)(sqlite3_stmt *stmt, int index, const char *text, int bytes, sqlite3_destructor_type) = nullptr;
  int (*bind_value)(sqlite3_stmt *stmt, int index, const sqlite3_value *value) = nullptr;

  const char *(*libversion)() = nullptr;
  int (*changes)(sqlite3 *db) = nullptr;
  // Non-zero outside a transaction: also after the engine ended one itself (a full disk, an I/O error).
  int (*get_autocommit)(sqlite3 *db) = nullptr;
  // The encryption key of a database (SQLCipher); nullptr in a library without encryption.
  int (*key)(sqlite3 *db, const void *key, int bytes) = nullptr;
};
