/*
 * Checks that a connector composed for a connection opens through the matching layer classes, and
 * that deleting a stored layer removes both its tables and its catalogue row on a PostgreSQL
 * server. Every test runs its steps once with the ADO connection and once with the dbExpress one.
 * The deletion tests write the layers, confirm they are there, call DeleteSQLLayer and then query
 * pg_tables and the catalogue tables, so the result is read from the server and not from the layer
 * code.
 */
#include "services/voxLayerKinds.h"

#include "gis/sources/pixelstore/GisFilePixelStoreAdo2.h"
#include "gis/sources/pixelstore/GisLayerPixelStoreAdo2.h"
#include "gis/sources/pixelstore/GisLayerPixelStoreDbx2.h"
#include "gis/sources/sqllayer/GisLayerSqlAdo.h"
#include "gis/sources/sqllayer/GisLayerSqlDbx.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "platform/vcl/Bitmap.h"
#include "tests/services/SQLLayerPostgresFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Deleting layers kept on the test PostgreSQL server.

namespace {

using SQLLayerDeletePostgres = SQLLayerPostgres;

} // namespace

TEST_F(SQLLayerDeletePostgres, ComposedConnectorsOpenAsTheBindingOfTheirConnection)
{
  MakeLayers(QStringLiteral("composed"), QStringLiteral("composedtiles"));
  struct TComposeCase
  {
    const char *What;
    TCustomConnection *Connection;
    // A dynamic_cast of a null pointer is null, so both predicates answer false for a layer that
    // could not be made, and the expectation fails instead of crashing.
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
    if (layer) {
      EXPECT_NO_THROW(layer->Open());
    }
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
    // The names differ between the cases, so the LIKE patterns of one case do not count the tables
    // of the other.
    const char *Vector;
    const char *Store;
  } cases[] = {{"ADO", &ado, "gone_a", "gonetiles_a"}, {"dbExpress", &dbx, "gone_d", "gonetiles_d"}};
  for (const TDeleteCase &c : cases) {
    SCOPED_TRACE(c.What);
    const QString vector = QLatin1String(c.Vector);
    const QString store = QLatin1String(c.Store);
    MakeLayers(vector, store);
    const QString tables = QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE tablename LIKE '%1%'");
    // The escaped underscore is a literal one: for gone_a the pattern is '%gone_a\_%', which takes
    // the two tables named after the layer with a suffix. The counts are asserted first because
    // the zeros expected after deletion would also hold for layers never written.
    ASSERT_EQ(Count(tables.arg(vector + QStringLiteral("\\_"))), QStringLiteral("2"));
    ASSERT_EQ(Count(tables.arg(store)), QStringLiteral("1"));
    DeleteSQLLayer(c.Connection, vector, sltLayerTypeVector);
    DeleteSQLLayer(c.Connection, store, sltLayerTypePixel);
    EXPECT_EQ(Count(tables.arg(vector + QStringLiteral("\\_"))), QStringLiteral("0"));
    EXPECT_EQ(Count(tables.arg(store)), QStringLiteral("0"));
    // The catalogue row is separate from the tables and is counted on its own: a row left behind
    // would still name a layer that has no tables.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM zazgislayersql WHERE name = '%1'").arg(vector)),
              QStringLiteral("0"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM zazgispixelstore2 WHERE name = '%1'").arg(store)),
              QStringLiteral("0"));
  }
}

TEST_F(SQLLayerDeletePostgres, DeletingALayerOfASchemaLeavesTheLayerOfTheSameNameInTheDefaultSchema)
{
  Server().Psql(QStringLiteral("CREATE SCHEMA IF NOT EXISTS gis"));
  // The casts give both elements one type, without which the braced list could not be deduced. The
  // second pass writes both layers again over what the first one left.
  for (TCustomConnection *connection : {static_cast<TCustomConnection *>(&ado), static_cast<TCustomConnection *>(&dbx)}) {
    SCOPED_TRACE(connection == &ado ? "ADO" : "dbExpress");
    // Open, as the dialogs hold it: the layer is removed in the dialect of the server, which
    // alone reads the schema from the name.
    connection->Open();
    MakeVectorLayer(QStringLiteral("twin"));
    MakeVectorLayer(QStringLiteral("twin;gis"));
    // One schema name comes back per table found, sorted. Two layer tables and a catalogue in each
    // schema give three gis and three public; after the deletion gis keeps only its catalogue
    // table, hence a single gis.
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
