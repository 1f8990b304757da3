// The World map of the sample collection with a shaded-relief pixel store under the countries,
// added by the "Add layers..." command from a ".dudiz" connector file, for a look under a virtual X
// server (not run by the tests):
//
//   bash scripts/screenshots.sh pixel_store
//
// The store is a grid store written into an SQLite database of a temporary folder from the sample's
// geoid grid (sampled at a quarter degree, so that it spans six tiles); data/carteva.sql is not
// touched. The window stays up until the screenshot script ends the program.

#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "gis/raster/GisLayerGRD.h"
#include "gis/sources/GisDbSqliteLibrary.h"
#include "gis/sources/GisFilePixelStoreSqlite2.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "services/GisViewerHelper.h"
#include "tests/support/CsDialogTestSupport.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// The geoid grid at a quarter degree into a new grid store; the connector file's path.
QString WriteReliefStore(const QTemporaryDir &_folder)
{
  TGIS_LayerGRD geoid;
  geoid.SetPath(QStringLiteral(CARTEVA_BIN_DIR "/../data/geoid/egm96.grd"));
  geoid.Open();
  const TGIS_Extent world{-180, -90, 180, 90};
  TGIS_GridArray values(720, TGIS_SingleArray(1440, GIS_GRID_NOVALUE));
  geoid.GetGrid(world, values);
  const QString connector = QStringLiteral("[VarovEDE Layer]\r\nStorage=PixelStore2\r\nLayer=relief\r\n"
                                           "Dialect=SQLITE\r\nSqlite=") +
                            _folder.filePath(QStringLiteral("relief.sqlite"));
  {
    TGIS_FilePixelStoreSqlite2 store(connector, world, 1440, 720, 90, 103, 96, nullptr);
    for (int32_t y = 0; y < 720; y += 512)
      for (int32_t x = 0; x < 1440; x += 512) {
        TGIS_GridArray tile(512, TGIS_SingleArray(512, GIS_GRID_NOVALUE));
        for (int32_t r = 0; r < 512 && y + r < 720; ++r)
          for (int32_t c = 0; c < 512 && x + c < 1440; ++c)
            tile[size_t(r)][size_t(c)] = values[size_t(y + r)][size_t(x + c)];
        store.WriteGrid(x, y, tile);
      }
    store.FinalizeWrite();
  }
  const QString path = _folder.filePath(QStringLiteral("relief.dudiz"));
  QFile file(path);
  if (file.open(QIODevice::WriteOnly))
    file.write(connector.toUtf8());
  return path;
}

} // namespace

TEST_F(ProjectWindowTest, ShadedReliefStoreUnderTheCountries)
{
  RegisterBuiltinLayerKinds();
  TSQLiteDatabase db;
  db.SetVendorLib(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"));
  db.Params().Add(QStringLiteral("Database=") + DatabaseFile);
  db.Open();
  QString sample = db.ExecSQLScalar(QStringLiteral("SELECT Project FROM voxProject WHERE ExtID = 'World'")).AsString();
  db.Close();
  sample.replace(QStringLiteral("\"data/naturalearth\""), QStringLiteral("\"" CARTEVA_BIN_DIR "/../data/naturalearth\""));
  SetProject(QStringLiteral("World"), QStringLiteral("World"), sample);
  MainForm->setWindowTitle(QStringLiteral("Carteva"));
  MainForm->resize(1400, 900);
  MainForm->move(0, 0);
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("World"), project, QStringLiteral("World")), 6);
  for (const auto &record : Boxes.Records())
    std::fprintf(stderr, "message: %s\n", qPrintable(record.Text));
  ASSERT_NE(project, nullptr);
  project->showMaximized();
  QTest::qWait(1500);
  // The program's engine beside the build's program, not beside this probe.
  GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
  QTemporaryDir folder;
  const QString relief = WriteReliefStore(folder);

  // The file dialog of "Add layers..." picks the connector file.
  CsWhenModal([relief](QDialog &_dialog) {
    auto &files = dynamic_cast<QFileDialog &>(_dialog);
    QTest::qWait(500);
    files.setNameFilter(QStringLiteral("*.dudiz"));
    files.setDirectory(QFileInfo(relief).absolutePath());
    files.selectFile(relief);
    _dialog.accept();
  });
  bool changed = false;
  TGIS_ViewerHelper::TvoxAddedLayers added;
  const int result = TGIS_ViewerHelper::voxAddLayers(*project->gvwMap, nullptr, changed, false, TTargets(taFile),
                                                     &added, true, true, false, QString(), false);
  for (const auto &record : Boxes.Records())
    std::fprintf(stderr, "message: %s\n", qPrintable(record.Text));
  EXPECT_EQ(result, 6);
  TGIS_Viewer &viewer = *project->gvwMap;
  for (const auto &layer : viewer.Items())
    if (layer->Path() == relief)
      layer->SetZOrder(int32_t(viewer.Items().size()) - 1);
  project->gvwMap->InvalidateWholeMap();
  // Until the screenshot script ends the program.
  QTest::qWait(600000);
}
