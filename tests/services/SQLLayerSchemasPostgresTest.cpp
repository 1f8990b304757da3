#include "services/voxLayerKinds.h"

#include "app/voxMessageDialog.h"
#include "tests/services/SQLLayerPostgresFixture.h"

#include <gtest/gtest.h>

// Layers kept in a PostgreSQL schema of their own are found in that schema's catalogue, over
// either connection kind; a catalogue that cannot be read is reported, one that does not exist
// simply holds nothing.

namespace {

using SQLLayerSchemasPostgres = SQLLayerPostgres;

} // namespace

TEST_F(SQLLayerSchemasPostgres, LayersOfASchemaAreFoundInItsOwnCatalogue)
{
  Server().Psql(QStringLiteral("CREATE SCHEMA IF NOT EXISTS other"));
  MakeLayers(QStringLiteral("roads;other"), QStringLiteral("photo;other"));
  MakeLayers(QStringLiteral("rivers"), QStringLiteral("relief"));
  struct TLookupCase
  {
    const char *Name;
    TSQLLayerType Kind;
    bool Found;
  } cases[] = {
      {"roads;other", sltLayerTypeVector, true},
      {"roads", sltLayerTypeVector, false},           // not in the default schema
      {"rivers;other", sltLayerTypeVector, false},    // only in the default schema
      {"rivers", sltLayerTypeVector, true},
      {"rivers;public", sltLayerTypeVector, true},
      {"photo;other", sltLayerTypePixel, true},
      {"other.photo", sltLayerTypePixel, true},       // as the store's catalogue lists it
      {"photo", sltLayerTypePixel, false},
      {"relief", sltLayerTypePixel, true},            // a store without a schema is in "public"
      {"public.relief", sltLayerTypePixel, true},
      {"relief;other", sltLayerTypePixel, false},
      {"roads;nowhere", sltLayerTypeVector, false},   // no such schema: no catalogue, no layer
      {"roads;other' OR 'a'='a", sltLayerTypeVector, false},
  };
  for (TCustomConnection *connection : {static_cast<TCustomConnection *>(&ado), static_cast<TCustomConnection *>(&dbx)}) {
    TvoxMessageDialogRecorder boxes;
    for (const TLookupCase &c : cases) {
      SCOPED_TRACE(std::string(connection == &ado ? "ADO " : "dbExpress ") + c.Name);
      EXPECT_EQ(LayerExistsInSQLStore(connection, QString::fromUtf8(c.Name), c.Kind), c.Found);
    }
    for (const TvoxRecordedDialog &box : boxes.Records())
      ADD_FAILURE() << box.Text.toStdString();
  }
}

TEST_F(SQLLayerSchemasPostgres, ACatalogueThatCannotBeReadIsReported)
{
  // A catalogue table the store never made: the lookup's statement fails on the server.
  Server().Psql(QStringLiteral("CREATE SCHEMA IF NOT EXISTS broken"));
  Server().Psql(QStringLiteral("CREATE TABLE IF NOT EXISTS broken.zazgislayersql (label text)"));
  for (TCustomConnection *connection : {static_cast<TCustomConnection *>(&ado), static_cast<TCustomConnection *>(&dbx)}) {
    SCOPED_TRACE(connection == &ado ? "ADO" : "dbExpress");
    TvoxMessageDialogRecorder boxes;
    EXPECT_FALSE(LayerExistsInSQLStore(connection, QStringLiteral("roads;broken"), sltLayerTypeVector));
    ASSERT_EQ(boxes.Records().size(), 1u);
    const TvoxRecordedDialog &box = boxes.Records().front();
    EXPECT_EQ(box.DlgType, mtError);
    EXPECT_TRUE(box.Text.startsWith(QStringLiteral("Can't read the list of stored layers! "))) << box.Text.toStdString();
    EXPECT_TRUE(box.Text.contains(QStringLiteral("name"), Qt::CaseInsensitive)) << box.Text.toStdString();
    // A schema without a pixel store catalogue holds no store, and says nothing.
    boxes.Clear();
    EXPECT_FALSE(LayerExistsInSQLStore(connection, QStringLiteral("photo;broken"), sltLayerTypePixel));
    EXPECT_TRUE(boxes.Records().empty());
  }
}
