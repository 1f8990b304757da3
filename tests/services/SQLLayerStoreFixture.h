#pragma once

// A store of SQL layers made by the kernel's own writers in an SQLite file (SQLLayerStoreWriter.h),
// optionally beside the project store's table. The dialogs reach it through the SQLite ODBC driver;
// sqlite3 reads it back.

#include "SQLLayerStoreWriter.h"
#include "SQLProjectStoreTestSupport.h"

#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "tests/support/SharedFixtureFolder.h"

#include <QCryptographicHash>
#include <QDateTime>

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

  // Importing the countries takes seconds: a new file starts as a copy of one imported once per
  // build of this test program (shared by all its processes, one per test).
  void WriteCountries() const
  {
    if (QFile::exists(Path)) {
      WriteStoredCountries(SQLiteLayerStore(Path));
      return;
    }
    static QTemporaryDir copied;
    static const QString failure = GisTestCopySharedFixtureFolder(
        QStringLiteral(CARTEVA_BIN_DIR "/../tests/shared-fixtures"), CountriesFolderKey(),
        [](const QString &AFolder) {
          WriteStoredCountries(SQLiteLayerStore(QDir(AFolder).filePath(QStringLiteral("countries.sqlite"))));
          return QString();
        },
        copied.path());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_TRUE(QFile::copy(QDir(copied.path()).filePath(QStringLiteral("countries.sqlite")), Path));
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
  // The imported file depends on the kernel linked into this program: a new build imports anew.
  static QString CountriesFolderKey()
  {
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    const QString stamp = program.canonicalFilePath() + QString::number(program.lastModified().toMSecsSinceEpoch()) +
                          QString::number(program.size());
    return QStringLiteral("sqlite-countries-") +
           QString::fromLatin1(QCryptographicHash::hash(stamp.toUtf8(), QCryptographicHash::Sha1).toHex());
  }

  QString FSavedLibrary;
};
