#include "ProjectFileTestSupport.h"
#include "tests/services/TargetChooserTestSupport.h"

#include "gis/core/GisPointsAndExtents.h"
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

#include <cmath>
#include <limits>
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

// geoid.asc with cells without value (its own no-data value) at the corners and in a block, as
// a grid of the temporary folder.
QString WriteGeoidWithHoles(const QString &folder)
{
  QFile source(QStringLiteral(CARTEVA_TEST_FIXTURES "/services/export/geoid.asc"));
  EXPECT_TRUE(source.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromLatin1(source.readAll()).split(u'\n', Qt::SkipEmptyParts);
  const QString noData = lines[5].split(u' ', Qt::SkipEmptyParts).last();
  const auto hole = [](int row, int column) {
    return (row == 0 && column == 0) || (row == 29 && column == 39) || (row >= 10 && row < 13 && column >= 20 && column < 25);
  };
  for (int row = 0; row + 6 < lines.size(); ++row) {
    QStringList cells = lines[row + 6].split(u' ', Qt::SkipEmptyParts);
    for (int column = 0; column < cells.size(); ++column)
      if (hole(row, column))
        cells[column] = noData;
    lines[row + 6] = cells.join(u' ');
  }
  const QString path = folder + QStringLiteral("/geoid_holes.asc");
  QFile target(path);
  EXPECT_TRUE(target.open(QIODevice::WriteOnly));
  target.write(lines.join(u'\n').toLatin1() + '\n');
  return path;
}

// The cells of an Arc/Info ASCII grid as written, row 0 the northernmost; cells holding the
// no-data value are GIS_GRID_NOVALUE.
TGIS_GridArray AsciiGridCells(const QString &path)
{
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  const QString noData = lines[5].split(u' ', Qt::SkipEmptyParts).last();
  TGIS_GridArray cells;
  for (int row = 6; row < lines.size(); ++row) {
    TGIS_SingleArray values;
    for (const QString &cell : lines[row].split(u' ', Qt::SkipEmptyParts))
      values.push_back(cell == noData ? GIS_GRID_NOVALUE : cell.toFloat());
    cells.push_back(std::move(values));
  }
  return cells;
}

// A grid layer may be saved into a file or into the store; saved into the store it is kept as a
// pixel store of grid tiles: the stored layer reads the grid's values back (single precision, as
// both keep them), and cells without value stay without value.
TEST_F(LayerExportSQL, AGridIsStoredAsAPixelStore)
{
  const QString gridPath = WriteGeoidWithHoles(Folder.path());
  TGIS_LayerAbstract *source = AddSource(gridPath);
  QStringList offered;
  WhenDialog<TvoxChooseTargetDialog>([&offered](TvoxChooseTargetDialog &dialog) {
    offered = ShownTargetOptionTexts(dialog);
    dialog.rbtSQLServer->setChecked(true);
    dialog.btnOk->click();
  });
  SaveUnderProposedName();
  ASSERT_EQ(TGIS_LayerAbstractHelper::voxExportAs(*source, &Connection, TTargets(taFile) | taSQLServer, Name,
                                                  NameAndPath, QStringLiteral("Export")),
            mrYes)
      << (BoxTexts() + LogTexts()).join(u'\n').toStdString();
  EXPECT_EQ(offered, (QStringList{QStringLiteral("into file"), QStringLiteral("into SQL server")}));
  EXPECT_EQ(Shown.DefaultExt, sltLayerTypeGrid);
  EXPECT_EQ(Name, QStringLiteral("GEOID_HOLES"));
  EXPECT_TRUE(LayerExistsInSQLStore(&Connection, Name, sltLayerTypePixel));

  std::unique_ptr<TGIS_LayerAbstract> stored = CreateLayerForPath(Name, NameAndPath);
  ASSERT_NE(stored, nullptr);
  stored->Open();
  auto *storedPixel = dynamic_cast<TGIS_LayerPixel *>(stored.get());
  ASSERT_NE(storedPixel, nullptr);
  EXPECT_TRUE(storedPixel->IsGridImage());
  EXPECT_TRUE(GisIsSameExtent(stored->Extent(), source->Extent()));

  const TGIS_GridArray expected = AsciiGridCells(gridPath);
  ASSERT_EQ(expected.size(), 30u);
  TGIS_GridArray read(expected.size(), TGIS_SingleArray(expected.front().size(), 0));
  ASSERT_TRUE(storedPixel->GetGrid(source->Extent(), read));
  int holes = 0;
  for (size_t row = 0; row < expected.size(); ++row)
    for (size_t column = 0; column < expected[row].size(); ++column) {
      SCOPED_TRACE(QStringLiteral("cell %1, %2").arg(column).arg(row).toStdString());
      const float want = expected[row][column];
      if (want == GIS_GRID_NOVALUE) {
        ++holes;
        EXPECT_EQ(read[row][column], GIS_GRID_NOVALUE);
      } else {
        EXPECT_NEAR(read[row][column], want, 2 * std::numeric_limits<float>::epsilon() * std::abs(want));
      }
    }
  EXPECT_EQ(holes, 17);
  ExpectNoPasswordShown();
}

} // namespace
