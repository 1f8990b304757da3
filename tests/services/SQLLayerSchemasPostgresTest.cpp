#include "services/voxLayerKinds.h"

#include "app/voxMessageDialog.h"
#include "services/voxOpenLayerFromSQLDialogUnit.h"
#include "tests/services/SQLLayerPostgresFixture.h"
#include "tests/services/SQLProjectStoreTestSupport.h"
#include "tests/support/CsDialogTestSupport.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <gtest/gtest.h>

// Layers kept in a PostgreSQL schema of their own are found in that schema's catalogue, over
// either connection kind; a catalogue that cannot be read is reported, one that does not exist
// simply holds nothing.

namespace {

// The schemas the tests make go with them: the list of stored layers reads every schema.
class SQLLayerSchemasPostgres : public SQLLayerPostgres
{
protected:
  void TearDown() override { Server().Psql(QStringLiteral("DROP SCHEMA IF EXISTS other, broken CASCADE")); }
};

// The names of the open dialog's list as it shows them over the connection, every kind listed.
QStringList ListedNames(bool AOverADO, const TSQLConnection &ADbx)
{
  TvoxOpenLayerFromSQLDialog open(nullptr);
  if (AOverADO) {
    open.SetUseADOConnection(true);
    open.SetADOConnectionString(TPostgresServerEnvironment::Get().AdoConnectionText());
  } else {
    open.SetCallerSQLConnection(ADbx);
  }
  open.SetFilter({sltLayerTypeAll, sltLayerTypeVector, sltLayerTypePixel, sltLayerTypeGrid});
  open.SetDefaultExt(sltLayerTypeAll);
  QStringList names;
  CsWhenModal([&names](QDialog &AShown) {
    auto &dialog = static_cast<TvoxOpenLayerFromSQLDialog &>(AShown);
    ActivateShownDialog(dialog);
    const QAbstractItemModel *model = dialog.cxGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row)
      names << model->index(row, 0).data().toString();
    dialog.btnCancel->click();
  });
  open.Execute();
  return names;
}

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

TEST_F(SQLLayerSchemasPostgres, LayersOfEverySchemaAreListedAndOpenFromTheirListedName)
{
  Server().Psql(QStringLiteral("CREATE SCHEMA IF NOT EXISTS other"));
  MakeLayers(QStringLiteral("roads;other"), QStringLiteral("photo;other"));
  MakeLayers(QStringLiteral("rivers"), QStringLiteral("relief"));
  // A catalogue the list cannot read is reported; the others are listed still.
  Server().Psql(QStringLiteral("CREATE SCHEMA IF NOT EXISTS broken"));
  Server().Psql(QStringLiteral("CREATE TABLE IF NOT EXISTS broken.zazgislayersql (label text)"));
  for (const bool overADO : {true, false}) {
    SCOPED_TRACE(overADO ? "ADO" : "dbExpress");
    TvoxMessageDialogRecorder boxes;
    const QStringList names = ListedNames(overADO, dbx);
    EXPECT_EQ(names, (QStringList{QStringLiteral("other.photo"), QStringLiteral("public.relief"),
                                  QStringLiteral("rivers"), QStringLiteral("roads;other")}));
    ASSERT_EQ(boxes.Records().size(), 1u);
    EXPECT_TRUE(boxes.Records().front().Text.startsWith(
        QStringLiteral("Can't read the list of stored layers! broken.zazGISLayerSQL")))
        << boxes.Records().front().Text.toStdString();
  }
  // Each listed name opens as the "Add layers" command opens it.
  struct TListedLayer
  {
    const char *Name;
    TSQLLayerType Kind;
  } const listed[] = {{"roads;other", sltLayerTypeVector}, {"other.photo", sltLayerTypePixel}};
  for (const TListedLayer &layer : listed) {
    const QString name = QString::fromUtf8(layer.Name);
    SCOPED_TRACE(layer.Name);
    ASSERT_TRUE(LayerExistsInSQLStore(&ado, name, layer.Kind));
    const QString path = ComposeSQLLayerConnector(layer.Kind, StoredLayerEntry(&ado, name, layer.Kind),
                                                  voxSQLDialectOfConnection(&ado), QString(), QString(), &ado,
                                                  QString());
    std::unique_ptr<TGIS_LayerAbstract> opened = CreateLayerForPath(name, path);
    ASSERT_TRUE(opened);
    EXPECT_NO_THROW(opened->Open());
    EXPECT_TRUE(opened->IsOpened());
  }
}
