#include "AddLayerTestSupport.h"
#include "SQLLayerStoreFixture.h"
#include "tests/support/PostgresServerEnvironment.h"

#include "gis/raster/GisLayerPixel.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "services/voxConnectionUtils.h"
#include "services/voxLayerKinds.h"
#include "services/voxOpenLayerFromSQLDialogUnit.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <map>

using namespace viewer_helper_test;

namespace {

// The names of the layer's features by uid.
std::map<int32_t, QString> FeatureNames(TGIS_LayerVector &ALayer)
{
  std::map<int32_t, QString> names;
  for (TGIS_Shape *shape : ALayer.Loop())
    names[shape->Uid()] = shape->GetField(QStringLiteral("NAME")).AsString();
  return names;
}

// "Add layers..." with the SQL layer stores as the one source: picking a row of the store's dialog
// and adding through the connection.
class SQLStoreAddFixture : public AddLayerFixture
{
protected:
  void TearDown() override
  {
    LastADOConnectionString().clear();
    AddLayerFixture::TearDown();
  }

  // Picks the row in the store's dialog and confirms; AMeanwhile runs before the confirmation.
  void PickStoredLayer(const QString &AName, std::function<void()> AMeanwhile = {})
  {
    WhenDialog<TvoxOpenLayerFromSQLDialog>([AName, AMeanwhile](TvoxOpenLayerFromSQLDialog &dialog) {
      ActivateShownDialog(dialog);
      const QAbstractItemModel *model = dialog.cxGrid1->model();
      for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == AName)
          QTest::mouseClick(dialog.cxGrid1->viewport(), Qt::LeftButton, {},
                            dialog.cxGrid1->visualRect(model->index(row, 0)).center());
      ASSERT_EQ(dialog.Denomination(), AName);
      if (AMeanwhile)
        AMeanwhile();
      dialog.btnConfirm->click();
    });
  }

  int AddLayers()
  {
    Changed = true;
    return TGIS_ViewerHelper::voxAddLayers(*Viewer, Connection.get(), Changed, false, TTargets(taSQLServer), &Added,
                                           false, false, true, QStringLiteral("lay"), true);
  }
  int AddOne()
  {
    Changed = true;
    return TGIS_ViewerHelper::voxAddLayer(*Viewer, Connection.get(), Changed, false, TTargets(taSQLServer), Layer,
                                          false, false, true, QStringLiteral("chosen"));
  }

  std::unique_ptr<TCustomConnection> Connection;
  TvoxMessageDialogRecorder Recorder;
  bool Changed = true;
  TGIS_LayerAbstract *Layer = nullptr;
};

// Over a connection of the case's chain to the fixture store in an SQLite file.
class AddFromSQLStore : public SQLStoreAddFixture, public ::testing::WithParamInterface<bool>
{
protected:
  void SetUp() override
  {
    SQLStoreAddFixture::SetUp();
    OpenNamedProject(Folder.filePath(QStringLiteral("map.dezed")), true);
    Store.WriteAll();
    LastADOConnectionString() = Store.AdoConnectionString();
    if (GetParam()) {
      // An ADO connection without a string starts from the last one a dialog opened.
      Connection = std::make_unique<TADOConnection>();
    } else {
      auto dbx = std::make_unique<TSQLConnection>();
      dbx->DriverName = QStringLiteral("Odbc");
      // As an application's dbExpress connection lists its parameters, the driver's name among them.
      dbx->Params().SetText(QStringLiteral("DriverName=Odbc\nDriver=SQLite3\nDatabase=") + Store.Path);
      Connection = std::move(dbx);
    }
    // The layers come in the sample's own system: a question would be unexpected.
    Chooser = {};
  }
  TSQLLayerStoreFile Store;
};

// Over ADO to the PostgreSQL test server, whose pixel stores are catalogued under their
// schema-qualified names.
class AddFromPostgresStore : public SQLStoreAddFixture
{
protected:
  void SetUp() override
  {
    SQLStoreAddFixture::SetUp();
    TPostgresServerEnvironment &server = TPostgresServerEnvironment::Get();
    const QString started = server.Start();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    server.Psql(QStringLiteral("DROP TABLE IF EXISTS zazGISLayerSQL, zazGISPixelStore2, photo, relief CASCADE"));
    RegisterBuiltinLayerKinds();
    WriteStoredRasters({QStringLiteral("ADO=") + server.AdoConnectionText(), QStringLiteral("POSTGRESQL")});
    OpenNamedProject(Folder.filePath(QStringLiteral("map.dezed")), true);
    LastADOConnectionString() = server.AdoConnectionText();
    Connection = std::make_unique<TADOConnection>();
    Chooser = {};
  }
};

std::string AddFromSQLStoreChainName(const ::testing::TestParamInfo<bool> &AInfo)
{
  return AInfo.param ? "ADO" : "dbExpress";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Chains, AddFromSQLStore, ::testing::Bool(), AddFromSQLStoreChainName);

TEST_P(AddFromSQLStore, TheChosenCountriesAreAddedWithTheShapefilesFeatures)
{
  PickStoredLayer(kStoredCountries);
  ASSERT_EQ(AddLayers(), mrYes) << RecordedDialogTexts(Recorder).toStdString();
  EXPECT_FALSE(Changed);
  ASSERT_EQ(Added.size(), 1u);
  EXPECT_TRUE(IsGeneratedLayerName(Added.front()->Name())) << Added.front()->Name().toStdString();
  auto *added = dynamic_cast<TGIS_LayerVector *>(Added.front());
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(TGIS_LayerAbstractHelper::voxIsSQLServerBased(*added));
  TGIS_LayerSHP shapefile;
  shapefile.SetPath(SampleCountriesShapefile());
  shapefile.Open();
  const std::map<int32_t, QString> names = FeatureNames(*added);
  EXPECT_EQ(names.size(), 240u);
  EXPECT_EQ(names, FeatureNames(shapefile));
  EXPECT_EQ(Viewer->Items().size(), 1u);
  EXPECT_TRUE(Recorder.Records().empty()) << RecordedDialogTexts(Recorder).toStdString();
}

// Both commands caption the stored layer with its name in the store, never with the connector's
// lines (a legend row would show them as backslash and n).
TEST_P(AddFromSQLStore, TheAddedLayersAreCaptionedWithTheirStoredName)
{
  PickStoredLayer(kStoredCountries);
  ASSERT_EQ(AddLayers(), mrYes) << RecordedDialogTexts(Recorder).toStdString();
  ASSERT_EQ(Added.size(), 1u);
  EXPECT_EQ(Added.front()->Caption(), kStoredCountries);
}

TEST_P(AddFromSQLStore, TheRenamedLayerIsCaptionedWithItsStoredName)
{
  PickStoredLayer(kStoredGrid);
  ASSERT_EQ(AddOne(), mrYes) << RecordedDialogTexts(Recorder).toStdString();
  ASSERT_NE(Layer, nullptr);
  EXPECT_EQ(Layer->Caption(), kStoredGrid);
}

TEST_P(AddFromSQLStore, AChosenGridStoreIsAddedAsAGridLayer)
{
  PickStoredLayer(kStoredGrid);
  ASSERT_EQ(AddOne(), mrYes) << RecordedDialogTexts(Recorder).toStdString();
  ASSERT_NE(Layer, nullptr);
  EXPECT_EQ(Layer->Name(), QStringLiteral("chosen"));
  EXPECT_TRUE(TGIS_LayerAbstractHelper::voxIsGridLayer(*Layer));
  EXPECT_EQ(Viewer->Items().size(), 1u);
}

TEST_P(AddFromSQLStore, ANameGoneFromTheStoreMeanwhileGivesSevenWithoutAMessage)
{
  PickStoredLayer(kStoredImage, [this] {
    Store.Sqlite3(QStringLiteral("DELETE FROM zazGISPixelStore2 WHERE NAME = 'photo'"));
  });
  EXPECT_EQ(AddLayers(), mrNo);
  EXPECT_TRUE(Added.empty());
  EXPECT_TRUE(Viewer->Items().empty());
  EXPECT_TRUE(Recorder.Records().empty()) << RecordedDialogTexts(Recorder).toStdString();
}

TEST_P(AddFromSQLStore, TablesRemovedMeanwhileAreReportedAndTheMapStaysAsItWas)
{
  PickStoredLayer(kStoredCountries, [this] { Store.Sqlite3(QStringLiteral("DROP TABLE countries_GEO")); });
  EXPECT_EQ(AddLayers(), mrNo);
  EXPECT_TRUE(Viewer->Items().empty());
  ASSERT_EQ(Recorder.Records().size(), 1u) << RecordedDialogTexts(Recorder).toStdString();
  EXPECT_EQ(Recorder.Records().front().Text, QStringLiteral("Can't add layer 'countries'!"));
  ASSERT_FALSE(LogTexts().isEmpty());
  EXPECT_TRUE(LogTexts().last().startsWith(QLatin1String("Can't add layer 'countries'! ("))) << LogTexts().last().toStdString();
}

TEST_P(AddFromSQLStore, ANameNoConnectorCanHoldIsAnInvalidLink)
{
  Store.Sqlite3(QStringLiteral("INSERT INTO zazGISLayerSQL (NAME) VALUES ('two' || char(10) || 'lines')"));
  PickStoredLayer(QStringLiteral("two\nlines"));
  EXPECT_EQ(AddLayers(), mrNo);
  EXPECT_TRUE(Viewer->Items().empty());
  ASSERT_EQ(Recorder.Records().size(), 1u);
  EXPECT_EQ(Recorder.Records().front().Text, QStringLiteral("Can't add layer 'two\nlines'!"));
  ASSERT_FALSE(LogTexts().isEmpty());
  EXPECT_TRUE(LogTexts().last().endsWith(QLatin1String("'! - Invalid SQL link"))) << LogTexts().last().toStdString();
}

// A row whose kind is none the map can take (a stored project, "all", an unknown text) gives 7 in
// both commands, even under the name of a stored vector layer: nothing is added and nothing asked.
TEST_P(AddFromSQLStore, ARowOfAnotherKindGivesSeven)
{
  const struct
  {
    const char *Kind;
    TSQLLayerType Type;
  } cases[] = {{"project", sltLayerTypeUnknown}, {"all", sltLayerTypeAll}, {"raster", sltLayerTypeUnknown}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Kind);
    for (const bool one : {false, true}) {
      SCOPED_TRACE(one ? "voxAddLayer" : "voxAddLayers");
      TSQLLayerType taken = sltLayerTypeVector;
      WhenDialog<TvoxOpenLayerFromSQLDialog>([&taken, &c](TvoxOpenLayerFromSQLDialog &dialog) {
        ActivateShownDialog(dialog);
        // The catalogue row as a store of another kind would list it.
        dialog.cdsGISLayer->Open({{kStoredCountries, QLatin1String(c.Kind)}});
        const QModelIndex row = dialog.cxGrid1->model()->index(0, 0);
        QTest::mouseClick(dialog.cxGrid1->viewport(), Qt::LeftButton, {}, dialog.cxGrid1->visualRect(row).center());
        EXPECT_EQ(dialog.Denomination(), kStoredCountries);
        taken = dialog.LayerType();
        dialog.btnConfirm->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << "confirmed, not cancelled";
      });
      EXPECT_EQ(one ? AddOne() : AddLayers(), mrNo);
      EXPECT_EQ(taken, c.Type);
      EXPECT_EQ(Layer, nullptr);
      EXPECT_TRUE(Added.empty());
      EXPECT_TRUE(Viewer->Items().empty());
      EXPECT_TRUE(Recorder.Records().empty()) << RecordedDialogTexts(Recorder).toStdString();
    }
  }
}

// The grid store listed as "public.relief" is added as the grid layer it names.
TEST_F(AddFromPostgresStore, AStoreListedWithItsSchemaIsAddedAsItsLayer)
{
  PickStoredLayer(QStringLiteral("public.relief"));
  ASSERT_EQ(AddOne(), mrYes) << RecordedDialogTexts(Recorder).toStdString();
  ASSERT_NE(Layer, nullptr);
  EXPECT_TRUE(TGIS_LayerAbstractHelper::voxIsGridLayer(*Layer));
  EXPECT_EQ(Viewer->Items().size(), 1u);
  EXPECT_GT(Layer->Extent().XMax, Layer->Extent().XMin) << "the store's master row was read";
}
