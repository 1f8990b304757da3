// Which engine binding the registry gives a ".divez" or ".dudiz" connector: each connection kind
// opens only as its own classes, ADO.NET and other storages as none of them.

#include "gis/sources/pixelstore/GisLayerPixelStoreAdo2.h"
#include "gis/sources/pixelstore/GisLayerPixelStoreDbx2.h"
#include "gis/sources/pixelstore/GisLayerPixelStoreSqlite2.h"
#include "gis/sources/sqllayer/GisLayerSqlAdo.h"
#include "gis/sources/sqllayer/GisLayerSqlDbx.h"
#include "gis/sources/sqllayer/GisLayerSqlSqlite.h"
#include "gis/viewer/GisLayerRegistry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What a layer object is, by the binding classes it could be.
const char *SqlBindingKindOf(TGIS_LayerAbstract *layer)
{
  // A null layer needs its own answer: every cast below would also give null and it would end as
  // "another kind", hiding that nothing took the connector.
  if (!layer)
    return "none";
  // The vector and the pixel store class of one engine share a name, so one table of cases serves
  // both extensions.
  if (dynamic_cast<TGIS_LayerSqlAdo *>(layer) || dynamic_cast<TGIS_LayerPixelStoreAdo2 *>(layer))
    return "ADO";
  if (dynamic_cast<TGIS_LayerSqlDbx *>(layer) || dynamic_cast<TGIS_LayerPixelStoreDbx2 *>(layer))
    return "dbExpress";
  if (dynamic_cast<TGIS_LayerSqlSqlite *>(layer) || dynamic_cast<TGIS_LayerPixelStoreSqlite2 *>(layer))
    return "SQLite";
  // Kept apart from "none", so a connector that some unrelated layer class takes fails the
  // comparison instead of passing as unrecognised.
  return "another kind";
}

struct TSqlBindingRecognitionCase
{
  const char *Connection;  // the entry that names the connection
  const char *Kind;        // the binding that must take it
};

// ADO64 must open as ADO while ADONET, which starts with the same three letters, must open as
// nothing; matching the key by that prefix alone would fail the last row.
const TSqlBindingRecognitionCase kSqlBindingRecognitionCases[] = {
    {"ADO=Provider=MSDASQL;Driver={PostgreSQL Unicode};Servername=/tmp;Database=gis", "ADO"},
    {"ADO64=Provider=SQLOLEDB;Data Source=server", "ADO"},
    {"DriverName=Odbc", "dbExpress"},
    {"Sqlite=layers.sqlite", "SQLite"},
    {"ADONET=Data Source=server", "none"},
};

class SqlBindingRecognition : public ::testing::Test
{
protected:
  // CreateLayerForPath chooses among registered kinds, so they are registered before any test body
  // runs.
  void SetUp() override { RegisterBuiltinLayerKinds(); }

  QString WriteConnector(const QString &name, const QString &storage, const QString &connection)
  {
    // The local QFile closes when the method returns, which flushes the text before a caller hands
    // the path on.
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[VarovEDE Layer]\r\nStorage=%1\r\nLayer=roads\r\nDialect=POSTGRESQL\r\n%2\r\n")
                   .arg(storage, connection)
                   .toUtf8());
    return file.fileName();
  }

  // Each test gets its own folder, removed with its files when the fixture is destroyed.
  QTemporaryDir dir;
};

} // namespace

TEST_F(SqlBindingRecognition, EachConnectionKindOpensOnlyAsItsOwnClasses)
{
  struct TStorageCase
  {
    const char *Extension;
    const char *Storage;
    // Factories rather than objects, so that every connector is put to a fresh layer with no state
    // from the one before.
    std::function<std::unique_ptr<TGIS_LayerAbstract>()> Make[3];
  } storages[] = {
      {".divez",
       "Native",
       {[] { return std::make_unique<TGIS_LayerSqlAdo>(); }, [] { return std::make_unique<TGIS_LayerSqlDbx>(); },
        [] { return std::make_unique<TGIS_LayerSqlSqlite>(); }}},
      {".dudiz",
       "PixelStore2",
       {[] { return std::make_unique<TGIS_LayerPixelStoreAdo2>(); },
        [] { return std::make_unique<TGIS_LayerPixelStoreDbx2>(); },
        [] { return std::make_unique<TGIS_LayerPixelStoreSqlite2>(); }}},
  };
  for (const TStorageCase &storage : storages) {
    int index = 0;
    for (const TSqlBindingRecognitionCase &c : kSqlBindingRecognitionCases) {
      SCOPED_TRACE(std::string(storage.Extension) + " " + c.Connection);
      // The number restarts for each storage, and the extension keeps the files apart: c1.divez to
      // c5.divez, then c1.dudiz to c5.dudiz.
      const QString path = WriteConnector(QStringLiteral("c%1").arg(++index) + QLatin1String(storage.Extension),
                                          QLatin1String(storage.Storage), QLatin1String(c.Connection));
      // The registry's choice, and each class's own answer.
      const std::unique_ptr<TGIS_LayerAbstract> chosen = CreateLayerForPath(QStringLiteral("roads"), path);
      EXPECT_STREQ(SqlBindingKindOf(chosen.get()), c.Kind);
      int accepted = 0;
      for (const auto &make : storage.Make) {
        std::unique_ptr<TGIS_LayerAbstract> layer = make();
        // Starts equal to the path so that the check after the call shows it unchanged, whether
        // the class accepted or refused.
        QString replacement = path;
        if (layer->PreRecognize(path, replacement)) {
          ++accepted;
          EXPECT_STREQ(SqlBindingKindOf(layer.get()), c.Kind);
        }
        EXPECT_EQ(replacement, path);
      }
      // Of the three classes exactly one may accept: "Sqlite=" gives 1, "ADONET=" gives 0.
      EXPECT_EQ(accepted, std::string(c.Kind) == "none" ? 0 : 1);
    }
  }
}

TEST_F(SqlBindingRecognition, AConnectorOfAnotherStorageIsLeftToItsOwnKind)
{
  // A vector connector is no pixel store, and a store connector no vector layer.
  const QString vector = WriteConnector(QStringLiteral("roads.dudiz"), QStringLiteral("Native"),
                                        QStringLiteral("DriverName=Odbc"));
  // Extension and connection both suit TGIS_LayerSqlAdo here, so only the Storage entry can make
  // it refuse.
  const QString store = WriteConnector(QStringLiteral("photo.divez"), QStringLiteral("PixelStore2"),
                                       QStringLiteral("ADO=Provider=MSDASQL;Driver=SQLite3;Database=x"));
  for (const QString &path : {vector, store}) {
    SCOPED_TRACE(path.toStdString());
    QString replacement;
    EXPECT_FALSE(TGIS_LayerPixelStoreDbx2().PreRecognize(path, replacement));
    EXPECT_FALSE(TGIS_LayerSqlAdo().PreRecognize(path, replacement));
    // The temporary layer lives until the end of the full expression, so the raw pointer is still
    // valid inside SqlBindingKindOf.
    EXPECT_STREQ(SqlBindingKindOf(CreateLayerForPath(QStringLiteral("x"), path).get()), "none");
  }
}
