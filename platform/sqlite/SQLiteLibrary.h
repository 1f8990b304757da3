#pragma once

#include "platform/sqlite/SQLiteApi.h"

#include <QString>

#include <memory>

// A loaded SQLite engine library with its entry points bound. The library is loaded by its
// absolute path only, never searched for, so that no other file can answer to its name; the
// system loader shares one copy between all loads of the same file and unloads it with the last.
class TSQLiteLibrary
{
public:
  // Loads the library file and binds its entry points. Gives nullptr when the path is not
  // absolute, the file does not load, or an entry point is missing; errorText then holds the
  // reason as "<system text> (errno <n>)", otherwise it is cleared.
  static std::shared_ptr<TSQLiteLibrary> Load(const QString &absolutePath, QString &errorText);

  ~TSQLiteLibrary();
  TSQLiteLibrary(const TSQLiteLibrary &) = delete;
  TSQLiteLibrary &operator=(const TSQLiteLibrary &) = delete;

  const QString &FileName() const { return FFileName; }
  const TSQLiteApi &Api() const { return FApi; }
  // The library's SQLite version ("3.15.2").
  QString Version() const;
  // Whether the library can open encrypted databases.
  bool CanApplyKey() const { return FApi.key != nullptr; }

private:
  TSQLiteLibrary(void *handle, const QString &fileName);

  void *FHandle;
  QString FFileName;
  TSQLiteApi FApi;
};
