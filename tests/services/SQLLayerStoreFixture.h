#pragma once

// A store of SQL layers made by the kernel's own writers in an SQLite file (SQLLayerStoreWriter.h),
// optionally beside the project store's table. The dialogs reach it through the SQLite ODBC driver;
// sqlite3 reads it back.

#include "SQLLayerStoreWriter.h"
#include "SQLProjectStoreTestSupport.h"

#include "gis/sources/GisDbSqliteLibrary.h"

class TSQLLayerStoreFile : public TSQLiteStoreFile
{
public:
  TSQLLayerStoreFile()
  {
    FSavedLibrary = GisSqliteLibraryName();
    GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
    RegisterBuiltinLayerKinds();
  }
  ~TSQLLayerStoreFile() { GisSqliteLibraryName() = FSavedLibrary; }

  // Importing the countries takes seconds: a new file starts as a copy of one imported once.
  void WriteCountries() const
  {
    if (QFile::exists(Path)) {
      WriteStoredCountries(SQLiteLayerStore(Path));
      return;
    }
    static QTemporaryDir once;
    static const QString imported = [] {
      const QString path = once.filePath(QStringLiteral("countries.sqlite"));
      WriteStoredCountries(SQLiteLayerStore(path));
      return path;
    }();
    EXPECT_TRUE(QFile::copy(imported, Path));
    QFile::setPermissions(Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  void WriteStores() const { WriteStoredRasters(SQLiteLayerStore(Path)); }
  // The whole fixture: the vector layer, the two stores and a stored project.
  void WriteAll() const
  {
    WriteCountries();
    WriteStores();
    MakeStore({QStringLiteral("stored map")});
  }

private:
  QString FSavedLibrary;
};
