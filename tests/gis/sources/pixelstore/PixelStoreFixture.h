#pragma once

// Pixel stores made by the fixture script tests/fixtures/pixelstore/make_stores.py (written from
// the store's layouts with Python's standard library, cjpeg and ImageMagick) once per build tree
// and copied into a temporary folder of each test program, with the reference pixels of their
// tiles, and a reading store over the SQLite engine whose statements are counted.

#include "gis/core/GisMemoryStream.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/sources/pixelstore/GisFilePixelStoreSqlite2.h"
#include "gis/sources/pixelstore/GisPixelStoreCache.h"
#include "gis/sources/pixelstore/GisPixelStoreGrid.h"
#include "platform/vcl/Bitmap.h"
#include "tests/support/SharedFixtureFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A reading store with its protected state open to the tests.
class TTestPixelStore : public TGIS_FilePixelStoreSqlite2
{
public:
  using TGIS_FilePixelStoreAbstract2::FTable;
  using TGIS_FilePixelStoreAbstract2::oGisDB;
  using TGIS_FilePixelStoreAbstract2::strCatalog;
  using TGIS_FilePixelStoreAbstract2::strName;
  using TGIS_FilePixelStoreAbstract2::strSchema;

  // The statements the engine ran since the last reset.
  QStringList Executed;
  // Those that read one tile.
  int TileQueries() const { return int(Executed.filter(QStringLiteral("(NLEVEL=")).size()); }
};

// The store folder, made once by the script.
class PixelStoreFolder
{
public:
  static PixelStoreFolder &Instance()
  {
    static PixelStoreFolder folder;
    return folder;
  }

  bool Ready() const { return FReady; }
  const QString &Failure() const { return FFailure; }
  QString FilePath(const QString &name) const { return FDir.filePath(name); }

private:
  PixelStoreFolder()
  {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
      FFailure = QStringLiteral("python3 is missing (scripts/deps.sh installs it)");
      return;
    }
    const QString script = QStringLiteral(CARTEVA_SOURCE_DIR "/tests/fixtures/pixelstore/make_stores.py");
    QFile scriptFile(script);
    if (!scriptFile.open(QIODevice::ReadOnly)) {
      FFailure = QStringLiteral("cannot read ") + script;
      return;
    }
    const QString key = QStringLiteral("pixelstores-") +
                        QString::fromLatin1(QCryptographicHash::hash(scriptFile.readAll(), QCryptographicHash::Sha1)
                                                .toHex()
                                                .left(16));
    const auto makeStores = [&python, &script](const QString &_folder) {
      QProcess maker;
      maker.start(python, {script, _folder});
      if (maker.waitForFinished(600000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0)
        return QString();
      return QStringLiteral("the fixture script failed: ") + QString::fromUtf8(maker.readAllStandardError());
    };
    FFailure = GisTestCopySharedFixtureFolder(QStringLiteral(CARTEVA_BIN_DIR "/../tests/shared-fixtures"), key,
                                              makeStores, FDir.path());
    FReady = FFailure.isEmpty();
  }

  QTemporaryDir FDir;
  bool FReady = false;
  QString FFailure;
};

class PixelStoreFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    savedLibrary = GisSqliteLibraryName();
    GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
    ASSERT_TRUE(Folder().Ready()) << Folder().Failure().toStdString();
  }
  void TearDown() override { GisSqliteLibraryName() = savedLibrary; }

  static PixelStoreFolder &Folder() { return PixelStoreFolder::Instance(); }
  static QString StorePath(const QString &name) { return Folder().FilePath(name); }

  // A store on the connector (a file of the folder or a connector text), opened, its statements
  // recorded.
  static std::unique_ptr<TTestPixelStore> OpenStore(const QString &connector)
  {
    auto store = std::make_unique<TTestPixelStore>();
    store->SetPath(connector);
    TTestPixelStore *raw = store.get();
    store->Engine()->SetOnSQLExecute([raw](const QString &text) { raw->Executed.append(text); });
    store->Open();
    return store;
  }
  static std::unique_ptr<TTestPixelStore> OpenNamed(const QString &name)
  {
    return OpenStore(StorePath(name + QStringLiteral(".dudiz")));
  }

  // Connector text of an SQLite store, one entry a line.
  static QString ConnectorText(const QString &database, const QString &layer, const QStringList &more = {})
  {
    QStringList lines{QStringLiteral("Storage=PixelStore2"), QStringLiteral("Layer=") + layer,
                      QStringLiteral("Dialect=SQLITE"), QStringLiteral("Sqlite=") + database};
    lines += more;
    return lines.join(QStringLiteral("\r\n"));
  }

  static QByteArray ReadReference(const QString &name)
  {
    QFile file(Folder().FilePath(QStringLiteral("ref/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The walk over the whole store at level factor f (a negative zoom names the level).
  static void ScopeLevel(TGIS_FilePixelStoreAbstract2 &store, int32_t factor)
  {
    store.SetScope(store.Extent(), -1.0 / factor);
  }

  // The extent of the store's tile (column, row) at level 1, grown (positive) or shrunk by a
  // fraction of a tile on every side.
  static TGIS_Extent TileExtent(const TGIS_FilePixelStoreAbstract2 &store, int32_t column, int32_t row, double grow)
  {
    const TGIS_Extent tile = store.CellExtent(1, column, row);
    const double by = grow * (tile.XMax - tile.XMin);
    return TGIS_Extent{tile.XMin - by, tile.YMin - by, tile.XMax + by, tile.YMax + by};
  }

  QString savedLibrary;
};
