/*
 * Connects a bare layer class to the test server and checks how its layer name is taken apart and
 * which column names it then uses. A test starts the server, sets a connector text as the layer's
 * path and calls ReadSqlParameters; the name parts and SQL commands are read only after that call.
 * The table and geometry operations are stubs that throw, so connecting must get by without them.
 * CloseConnection ends each pass, also after a caught failure.
 */
#include "gis/core/GisException.h"
#include "gis/sources/sql/GisDbAdo.h"
#include "gis/sources/sqllayer/GisLayerSqlAbstract.h"
#include "platform/rtl/Exception.h"
#include "tests/support/PostgresServerEnvironment.h"

#include <gtest/gtest.h>

// A native SQL layer connecting to the test PostgreSQL server: its "name;schema;catalog" layer
// names and the lower-case column names of that server.

namespace {

// The native layer over the ADO engine, connecting as the storage does; the binding contract is
// not reached by connecting.
class TPgNamesSqlLayer : public TGIS_LayerSqlAbstract
{
public:
  // The engine is set here so that it is in place before a test calls ReadSqlParameters.
  TPgNamesSqlLayer() { oGisDb = std::make_unique<TGIS_DbAdo>(); }

  const QString &Schema() const { return strSchema; }
  const QString &Catalog() const { return strCatalog; }
  QString Command(int32_t index) const { return GetSqlCommand(index); }

  void TableAppend(int32_t, const QString &) override { Refuse(); }
  void TableOpenWrite(int32_t, const QString &, const QString &, int32_t) override { Refuse(); }
  void TableSetGeometry(int32_t, const QString &, TGIS_Shape *) override { Refuse(); }
  void QueryGetGeometry(int32_t, TGIS_ShapeType, int32_t, TGIS_DimensionType) override { Refuse(); }
  Variant QueryGetGeoUid(int32_t) override { Refuse(); }
  void TablePost(int32_t) override { Refuse(); }
  QString QueryNameGeoUid(int32_t) override { Refuse(); }

private:
  // Being noreturn, it lets the overrides that return a Variant or a QString end without a return
  // statement.
  [[noreturn]] static void Refuse() { throw Exception(QStringLiteral("not part of connecting")); }
};

QString PgNamesConnector(const QString &layer)
{
  // Both values go in through one arg call, so a percent sign in the layer name is not taken for
  // the second place marker.
  return QStringLiteral("Storage=Native\r\nLayer=%1\r\nDialect=POSTGRESQL\r\nADO=%2")
      .arg(layer, TPostgresServerEnvironment::Get().AdoConnectionText());
}

} // namespace

TEST(LayerSqlPostgresNames, QualifiedNamesSplitIntoTableSchemaAndCatalog)
{
  const QString error = TPostgresServerEnvironment::Get().Start();
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  struct TPgNameCase
  {
    const char *layer;
    const char *table;
    const char *schema;
    const char *catalog;
  };
  // A part left out or empty takes its default: "roads;;atlas" has an empty middle part, so the
  // schema stays public while the third part still sets the catalog.
  const TPgNameCase cases[] = {
      {"roads;gis", "roads", "gis", "CARTEVA"},
      {"roads", "roads", "public", "CARTEVA"},
      {"roads;;atlas", "roads", "public", "atlas"},
  };
  for (const TPgNameCase &c : cases) {
    SCOPED_TRACE(c.layer);
    TPgNamesSqlLayer layer;
    layer.SetPath(PgNamesConnector(QString::fromLatin1(c.layer)));
    layer.ReadSqlParameters();
    EXPECT_EQ(layer.Table(), QString::fromLatin1(c.table));
    EXPECT_EQ(layer.TableGeometry(), QString::fromLatin1(c.table) + QStringLiteral("_GEO"));
    EXPECT_EQ(layer.TableFeatures(), QString::fromLatin1(c.table) + QStringLiteral("_FEA"));
    EXPECT_EQ(layer.Schema(), QString::fromLatin1(c.schema));
    EXPECT_EQ(layer.Catalog(), QString::fromLatin1(c.catalog));
    // The server folds names to lower case: the uid, geometry and type columns follow it.
    EXPECT_EQ(layer.Command(62), QStringLiteral("uid"));
    EXPECT_EQ(layer.Command(63), QStringLiteral("geometry"));
    EXPECT_EQ(layer.Command(60), QStringLiteral("shapetype"));
    layer.CloseConnection();
  }
}

TEST(LayerSqlPostgresNames, AnEmptyNameFailsWithTheInvalidParameterInsideTheConnectionMessage)
{
  const QString error = TPostgresServerEnvironment::Get().Start();
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  // The table part is empty in both names, once with a schema after it and once with nothing at
  // all.
  for (const char *layerName : {";gis", ""}) {
    SCOPED_TRACE(layerName);
    TPgNamesSqlLayer layer;
    layer.SetPath(PgNamesConnector(QString::fromLatin1(layerName)));
    try {
      layer.ReadSqlParameters();
      ADD_FAILURE() << "an empty layer name connected";
    } catch (const EGIS_Exception &e) {
      // Both numbers must stand in the one message, so the inner error's text has to survive when
      // the outer one is built around it.
      EXPECT_TRUE(e.Message().contains(QStringLiteral("0085"))) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("0110"))) << e.Message().toStdString();
    }
    layer.CloseConnection();
  }
}
