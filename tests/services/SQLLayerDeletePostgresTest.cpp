#include "services/voxLayerKinds.h"

#include "gis/sources/GisFilePixelStoreAdo2.h"
#include "gis/sources/GisLayerPixelStoreAdo2.h"
#include "gis/sources/GisLayerPixelStoreDbx2.h"
#include "gis/sources/GisLayerSqlAdo.h"
#include "gis/sources/GisLayerSqlDbx.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "platform/vcl/Bitmap.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Layers kept on the test PostgreSQL server, reached through an application's ADO or dbExpress
// connection: the connector the services compose opens as the matching binding, and deleting a
// layer removes its tables and master row.

namespace {

class SQLLayerDeletePostgres : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const QString error = Server().Start();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    RegisterBuiltinLayerKinds();
    ado.SetConnectionString(Server().AdoConnectionText());
    dbx.DriverName = QStringLiteral("Odbc");
    dbx.Params().SetText(QStringLiteral("DriverName=Odbc\nDriver=PostgreSQL Unicode\nHostName=%1\nPort=%2\n"
                                        "Database=%3\nUser_Name=%4")
                             .arg(Server().SocketFolder())
                             .arg(Server().Port())
                             .arg(QLatin1String(kTestPgDatabase), QLatin1String(kTestPgUser)));
  }

  static TPostgresServerEnvironment &Server() { return TPostgresServerEnvironment::Get(); }

  static QString PgConnectorLines()
  {
    return QStringLiteral("\r\nDialect=POSTGRESQL\r\nADO=") + Server().AdoConnectionText();
  }

  // A vector layer's tables and master row, made through the ADO binding with the PostgreSQL dialect.
  static void MakeVectorLayer(const QString &vector)
  {
    const QString connection = PgConnectorLines();
    TGIS_LayerSqlAdo maker;
    maker.SetPath(QStringLiteral("Storage=Native\r\nLayer=") + vector + connection);
    maker.ReadSqlParameters();
    try {
      maker.CreateLayerMasterTable();
    } catch (const Exception &) {
      // Made by an earlier test.
    }
    maker.DropLayerTables();
    maker.CreateLayerTables(TGIS_Extent{0, 0, 1, 1}, gisShapeTypeArc, gisDimensionXY);
    maker.CloseConnection();
  }

  // That layer, and a store with one tile.
  static void MakeLayers(const QString &vector, const QString &store)
  {
    MakeVectorLayer(vector);
    const QString connection = PgConnectorLines();
    TGIS_FilePixelStoreAdo2 tiles(QStringLiteral("Storage=PixelStore2\r\nLayer=") + store + connection,
                                  TGIS_Extent{0, 0, 512, 512}, 512, 512, 90, 100, 96, nullptr);
    TBitmap tile(512, 512, pf24bit);
    tile.ImageForWriting().fill(Qt::darkGreen);
    tiles.Write(0, 0, tile);
  }

  static QString Count(const QString &sql) { return Server().Psql(sql); }

  TADOConnection ado;
  TSQLConnection dbx;
};

} // namespace

TEST_F(SQLLayerDeletePostgres, ComposedConnectorsOpenAsTheBindingOfTheirConnection)
{
  MakeLayers(QStringLiteral("composed"), QStringLiteral("composedtiles"));
  struct TComposeCase
  {
    const char *What;
    TCustomConnection *Connection;
    std::function<bool(TGIS_LayerAbstract *)> IsVector, IsStore;
  } cases[] = {
      {"ADO", &ado, [](TGIS_LayerAbstract *l) { return dynamic_cast<TGIS_LayerSqlAdo *>(l) != nullptr; },
       [](TGIS_LayerAbstract *l) { return dynamic_cast<TGIS_LayerPixelStoreAdo2 *>(l) != nullptr; }},
      {"dbExpress", &dbx, [](TGIS_LayerAbstract *l) { return dynamic_cast<TGIS_LayerSqlDbx *>(l) != nullptr; },
       [](TGIS_LayerAbstract *l) { return dynamic_cast<TGIS_LayerPixelStoreDbx2 *>(l) != nullptr; }},
  };
  for (const TComposeCase &c : cases) {
    SCOPED_TRACE(c.What);
    const QString vector = ComposeSQLLayerConnector(sltLayerTypeVector, QStringLiteral("composed"),
                                                    QStringLiteral("POSTGRESQL"), QString(), QString(), c.Connection,
                                                    QString());
    std::unique_ptr<TGIS_LayerAbstract> layer = CreateLayerForPath(QStringLiteral("composed"), vector);
    EXPECT_TRUE(c.IsVector(layer.get())) << vector.toStdString();
    if (layer)
      EXPECT_NO_THROW(layer->Open());
    const QString store = ComposeSQLLayerConnector(sltLayerTypePixel, QStringLiteral("composedtiles"),
                                                   QStringLiteral("POSTGRESQL"), QString(), QString(), c.Connection,
                                                   QString());
    std::unique_ptr<TGIS_LayerAbstract> pixels = CreateLayerForPath(QStringLiteral("composedtiles"), store);
    EXPECT_TRUE(c.IsStore(pixels.get())) << store.toStdString();
    if (pixels) {
      EXPECT_NO_THROW(pixels->Open());
      EXPECT_EQ(pixels->Extent().XMax, 512);
    }
  }
}

TEST_F(SQLLayerDeletePostgres, DeletingThroughEitherConnectionRemovesTablesAndMasterRows)
{
  struct TDeleteCase
  {
    const char *What;
    TCustomConnection *Connection;
    const char *Vector;
    const char *Store;
  } cases[] = {{"ADO", &ado, "gone_a", "gonetiles_a"}, {"dbExpress", &dbx, "gone_d", "gonetiles_d"}};
  for (const TDeleteCase &c : cases) {
    SCOPED_TRACE(c.What);
    const QString vector = QLatin1String(c.Vector);
    const QString store = QLatin1String(c.Store);
    MakeLayers(vector, store);
    const QString tables = QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE tablename LIKE '%1%'");
    ASSERT_EQ(Count(tables.arg(vector + QStringLiteral("\\_"))), QStringLiteral("2"));
    ASSERT_EQ(Count(tables.arg(store)), QStringLiteral("1"));
    DeleteSQLLayer(c.Connection, vector, sltLayerTypeVector);
    DeleteSQLLayer(c.Connection, store, sltLayerTypePixel);
    EXPECT_EQ(Count(tables.arg(vector + QStringLiteral("\\_"))), QStringLiteral("0"));
    EXPECT_EQ(Count(tables.arg(store)), QStringLiteral("0"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM zazgislayersql WHERE name = '%1'").arg(vector)),
              QStringLiteral("0"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM zazgispixelstore2 WHERE name = '%1'").arg(store)),
              QStringLiteral("0"));
  }
}

TEST_F(SQLLayerDeletePostgres, DeletingALayerOfASchemaLeavesTheLayerOfTheSameNameInTheDefaultSchema)
{
  Server().Psql(QStringLiteral("CREATE SCHEMA IF NOT EXISTS gis"));
  for (TCustomConnection *connection : {static_cast<TCustomConnection *>(&ado), static_cast<TCustomConnection *>(&dbx)}) {
    SCOPED_TRACE(connection == &ado ? "ADO" : "dbExpress");
    // Open, as the dialogs hold it: the layer is removed in the dialect of the server, which
    // alone reads the schema from the name.
    connection->Open();
    MakeVectorLayer(QStringLiteral("twin"));
    MakeVectorLayer(QStringLiteral("twin;gis"));
    const QString schemas = QStringLiteral("SELECT string_agg(schemaname, ',' ORDER BY schemaname) FROM pg_tables "
                                           "WHERE tablename IN ('twin_geo', 'twin_fea', 'zazgislayersql')");
    ASSERT_EQ(Count(schemas), QStringLiteral("gis,gis,gis,public,public,public"));
    DeleteSQLLayer(connection, QStringLiteral("twin;gis"), sltLayerTypeVector);
    EXPECT_EQ(Count(schemas), QStringLiteral("gis,public,public,public"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM gis.zazgislayersql WHERE name = 'twin'")), QStringLiteral("0"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM public.zazgislayersql WHERE name = 'twin'")),
              QStringLiteral("1"));
  }
}
