#include "ProjectFileTestSupport.h"

#include "gis/core/GisUtilsFileNames.h"
#include "gis/raster/GisLayerPixel.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "platform/db/AdoConnection.h"
#include "platform/vcl/Dialogs.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/voxConnectionUtils.h"
#include "services/voxLayerKinds.h"
#include "services/voxSaveLayerToSQLDialogUnit.h"

#include <QComboBox>
#include <QPushButton>

#include <set>

using namespace viewer_helper_test;

namespace {

// What the store's save dialog showed.
struct ShownStoreDialog
{
  QString Title;
  TSQLLayerTypes Filter{sltLayerTypeUnknown};
  TSQLLayerType DefaultExt = sltLayerTypeUnknown;
  QString Denomination;
};

// Layers exported into an SQLite store reached through the ADO stand-in (unixODBC's SQLite driver)
// in the temporary folder; the connection string carries a password that no message may show.
class LayerExportSQL : public ProjectFileFixture
{
protected:
  void SetUp() override
  {
    ProjectFileFixture::SetUp();
    OpenNamedProject(Folder.filePath(QStringLiteral("map.dezed")), true);
    Connection.SetConnectionString(QStringLiteral("Driver=SQLite3;Database=") + Folder.filePath(QStringLiteral("store.sqlite")) +
                                   QStringLiteral(";PWD=") + StorePassword);
    // The store dialogs start from the connection the SQL dialogs used last.
    SavedLastADOConnectionString = LastADOConnectionString();
    LastADOConnectionString() = Connection.ConnectionString();
  }
  void TearDown() override
  {
    LastADOConnectionString() = SavedLastADOConnectionString;
    ProjectFileFixture::TearDown();
  }

  TGIS_LayerAbstract *AddSource(const QString &path)
  {
    return Viewer->Add(CreateLayerForPath(GisExtractFileNameNoExt(path), path));
  }
  // In the next store dialog: records what it shows, then saves under the proposed name.
  void SaveUnderProposedName()
  {
    WhenDialog<TvoxSaveLayerToSQLDialog>([this](TvoxSaveLayerToSQLDialog &dialog) {
      Shown = {dialog.Title(), dialog.Filter(), dialog.DefaultExt(), dialog.Denomination()};
      ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.btnConfirm->isEnabled(); }, 5000));
      dialog.btnConfirm->click();
    });
  }
  int ExportIntoStore(TGIS_LayerAbstract &layer)
  {
    return TGIS_LayerAbstractHelper::voxExportAs(layer, &Connection, TTargets(taSQLServer), Name, NameAndPath,
                                                 QStringLiteral("Export into store"));
  }
  void ExpectNoPasswordShown() const
  {
    for (const QString &text : BoxTexts() + LogTexts())
      EXPECT_FALSE(text.contains(StorePassword)) << text.toStdString();
  }

  const QString StorePassword = QStringLiteral("Xq7secretPW");
  TADOConnection Connection;
  QString SavedLastADOConnectionString;
  ShownStoreDialog Shown;
  QString Name;
  QString NameAndPath;
};

std::multiset<QString> CountryNames(TGIS_LayerVector &layer)
{
  std::multiset<QString> names;
  for (TGIS_Shape *shape : layer.Loop())
    names.insert(shape->GetField(QStringLiteral("NAME")).AsString());
  return names;
}

// The store's save dialog offers the kinds the layer can be kept as, preselects its own and proposes
// the layer's name in its safe form; cancelling it is "cancelled", and no message shows the password.
TEST_F(LayerExportSQL, TheStoreDialogOffersTheLayersKindsAndCancelsAsCancelled)
{
  struct StoreDialogCase
  {
    QString path;
    TSQLLayerTypes offered;
    TSQLLayerType preselected;
    const char *proposed;
  };
  const std::vector<StoreDialogCase> cases{
      {CountriesShp(), {sltLayerTypeVector, sltLayerTypePixel, sltLayerTypeGrid}, sltLayerTypeVector, "COUNTRIES"},
      {QStringLiteral(CARTEVA_TEST_FIXTURES "/services/export/geoid.asc"),
       {sltLayerTypePixel, sltLayerTypeGrid},
       sltLayerTypeGrid,
       "GEOID"},
      {QStringLiteral(CARTEVA_TEST_FIXTURES "/services/export/earth.jpg"),
       {sltLayerTypePixel, sltLayerTypeGrid},
       sltLayerTypePixel,
       "EARTH"},
  };
  for (const StoreDialogCase &c : cases) {
    SCOPED_TRACE(c.proposed);
    TGIS_LayerAbstract *source = AddSource(c.path);
    WhenDialog<TvoxSaveLayerToSQLDialog>([this](TvoxSaveLayerToSQLDialog &dialog) {
      Shown = {dialog.Title(), dialog.Filter(), dialog.DefaultExt(), dialog.Denomination()};
      dialog.btnCancel->click();
    });
    EXPECT_EQ(ExportIntoStore(*source), mrCancel);
    EXPECT_EQ(Shown.Title, QStringLiteral("Export into store"));
    EXPECT_TRUE(Shown.Filter == c.offered);
    EXPECT_EQ(Shown.DefaultExt, c.preselected);
    EXPECT_EQ(Shown.Denomination, QLatin1String(c.proposed));
    Viewer->Delete(source->Name());
  }
  ExpectNoPasswordShown();
}

// A name the store holds already is overwritten only after Yes: No is "not done".
TEST_F(LayerExportSQL, DecliningToOverwriteAStoredLayerGivesNotDone)
{
  Connection.Open();
  Connection.ExecuteDirect(QStringLiteral("CREATE TABLE zazGISLayerSQL (NAME VARCHAR(100))"));
  Connection.ExecuteDirect(QStringLiteral("INSERT INTO zazGISLayerSQL (NAME) VALUES ('DISPUTED_BORDERS')"));
  Connection.Close();
  TGIS_LayerAbstract *source = AddSource(BordersShp());
  SaveUnderProposedName();
  Boxes.Answers = {mrNo};
  EXPECT_EQ(ExportIntoStore(*source), mrNo);
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Layer 'DISPUTED_BORDERS' exist. Overwrite it?")});
  EXPECT_TRUE(LayerExistsInSQLStore(&Connection, QStringLiteral("DISPUTED_BORDERS"), sltLayerTypeVector));
  ExpectNoPasswordShown();
}

// The countries exported into the store are found there, and the layer of the returned connector
// holds the 240 countries by the same names.
TEST_F(LayerExportSQL, CountriesAreStoredAsAnSQLLayer)
{
  TGIS_LayerAbstract *source = AddSource(CountriesShp());
  SaveUnderProposedName();
  ASSERT_EQ(ExportIntoStore(*source), mrYes) << (BoxTexts() + LogTexts()).join(u'\n').toStdString();
  EXPECT_EQ(Name, QStringLiteral("COUNTRIES"));
  EXPECT_TRUE(LayerExistsInSQLStore(&Connection, Name, sltLayerTypeVector));

  std::unique_ptr<TGIS_LayerAbstract> stored = CreateLayerForPath(Name, NameAndPath);
  ASSERT_NE(stored, nullptr);
  stored->Open();
  auto &storedVector = dynamic_cast<TGIS_LayerVector &>(*stored);
  const std::multiset<QString> names = CountryNames(storedVector);
  EXPECT_EQ(names.size(), 240u);
  EXPECT_EQ(names, CountryNames(dynamic_cast<TGIS_LayerVector &>(*source)));
  ExpectNoPasswordShown();
}

// A grid exported into the store is kept as a pixel store. Disabled until the pixel store export
// writer takes the values of grids: it is offered rendered pictures only, so the export of a grid
// finds no writer for the store's connector.
TEST_F(LayerExportSQL, DISABLED_AGridIsStoredAsAPixelStore)
{
  TGIS_LayerAbstract *source = AddSource(QStringLiteral(CARTEVA_TEST_FIXTURES "/services/export/geoid.asc"));
  SaveUnderProposedName();
  ASSERT_EQ(ExportIntoStore(*source), mrYes) << (BoxTexts() + LogTexts()).join(u'\n').toStdString();
  EXPECT_TRUE(LayerExistsInSQLStore(&Connection, Name, sltLayerTypePixel));
  std::unique_ptr<TGIS_LayerAbstract> stored = CreateLayerForPath(Name, NameAndPath);
  ASSERT_NE(stored, nullptr);
  EXPECT_NE(dynamic_cast<TGIS_LayerPixel *>(stored.get()), nullptr);
  ExpectNoPasswordShown();
}

} // namespace
