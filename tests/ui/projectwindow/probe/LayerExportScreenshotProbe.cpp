// The export of the legend's selected layer, for a look under a virtual X server (not run by the
// tests; no window command calls the export yet):
//
//   bash scripts/screenshots.sh layer_export
//
// The sample's World map is opened, the countries are selected in the legend, and voxExportAs is
// called for the selected layer with the file and SQL destinations and a connection, as a command
// would: "Choose save target" shows first; once the screenshot script has cancelled it, the file
// destination's export (voxExportAsFile) shows its save dialog with the vector kinds and the
// proposed name. The main window's title names the results. The window stays up until the screenshot script ends the program.

#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewer.h"
#include "platform/db/AdoConnection.h"
#include "services/GisLayerAbstractHelper.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendNode.h"

#include <QTemporaryDir>
#include <QTest>

TEST_F(ProjectWindowTest, ExportOfTheSelectedLegendLayer)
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
  project->showMaximized();
  QTest::qWait(1500);

  TvoxGISControlLegend &legend = *project->gclControlLegend;
  TGIS_Viewer &viewer = *legend.GIS_Viewer();
  TGIS_LayerAbstract *countries = viewer.Get(QStringLiteral("countries"));
  ASSERT_NE(countries, nullptr);
  legend.SetGIS_Layer(countries);
  legend.setCurrentItem(legend.FindLayerNode(countries), 0, QItemSelectionModel::NoUpdate);

  // The save dialog starts in the current folder: a temporary one.
  QTemporaryDir folder;
  QDir::setCurrent(folder.path());
  TADOConnection connection;
  connection.SetConnectionString(QStringLiteral("Driver=SQLite3;Database=") + folder.filePath(QStringLiteral("store.db")));
  QString name;
  QString nameAndPath;
  const int chosen = TGIS_LayerAbstractHelper::voxExportAs(*legend.GIS_Layer(), &connection,
                                                           TTargets(taFile) | taSQLServer, name, nameAndPath,
                                                           QStringLiteral("Export layer"));
  MainForm->setWindowTitle(QStringLiteral("Carteva - chooser gave %1").arg(chosen));
  // The file destination's save dialog itself (a key that closes the chooser must not reach it).
  QTest::qWait(1000);
  const int saved = TGIS_LayerAbstractHelper::voxExportAsFile(*legend.GIS_Layer(), name, nameAndPath,
                                                              QStringLiteral("Export layer"));
  MainForm->setWindowTitle(QStringLiteral("Carteva - chooser gave %1, save dialog gave %2").arg(chosen).arg(saved));
  // Until the screenshot script ends the program.
  QTest::qWait(600000);
}
