// The World map of the sample collection with a web layer added by the "Add layers..." command (the
// source chooser answered "Web service", the address typed), for a look under a virtual X server
// (not run by the tests):
//
//   bash scripts/screenshots.sh wms        the countries of the tests' MapServer over the shapefile's
//   bash scripts/screenshots.sh webtiles   MapServer's tiles under the shapefile's, in web Mercator
//   bash scripts/screenshots.sh sql_layer_add   the store's dialog listing what the kernel's writers
//                                           stored in an SQLite file, then its countries added
//
// MapServer and lighttpd start as the layer tests start them and end with this program, by process
// id. The window stays up until the screenshot script ends the program.

#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "app/voxScenarioLocator.h"
#include "gis/sources/sql/GisDbSqliteLibrary.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "services/GisViewerHelper.h"
#include "services/voxAddLayerSources.h"
#include "platform/db/AdoConnection.h"
#include "services/voxChooseTargetDialogUnit.h"
#include "services/voxConnectionUtils.h"
#include "services/voxOpenLayerFromSQLDialogUnit.h"
#include "tests/services/SQLLayerStoreWriter.h"
#include "tests/support/CsDialogTestSupport.h"
#include "tests/support/MapServerEnvironment.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

class WebLayerProbe : public ProjectWindowTest
{
protected:
  // Opens the sample's World map, maximised, with its shapefiles read from the source tree; the
  // project's text may be changed first.
  TvoxProjectSettingsForm *OpenSampleWorld(const std::function<void(QString &)> &_change = {});
  // "Add layers..." with the chooser answered "Web service" and the address typed; what it reported
  // goes to the log. The layer added, nil when none was.
  TGIS_LayerAbstract *AddWebLayer(TvoxProjectSettingsForm &_project, const QString &_address);
};

TvoxProjectSettingsForm *WebLayerProbe::OpenSampleWorld(const std::function<void(QString &)> &_change)
{
  const QString started = TMapServerEnvironment::Get().Start();
  EXPECT_TRUE(started.isEmpty()) << started.toStdString();
  RegisterBuiltinLayerKinds();
  TSQLiteDatabase db;
  db.SetVendorLib(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"));
  db.Params().Add(QStringLiteral("Database=") + DatabaseFile);
  db.Open();
  QString sample = db.ExecSQLScalar(QStringLiteral("SELECT Project FROM voxProject WHERE ExtID = 'World'")).AsString();
  db.Close();
  sample.replace(QStringLiteral("\"data/naturalearth\""), QStringLiteral("\"" CARTEVA_BIN_DIR "/../data/naturalearth\""));
  if (_change)
    _change(sample);
  SetProject(QStringLiteral("World"), QStringLiteral("World"), sample);
  MainForm->setWindowTitle(QStringLiteral("Carteva"));
  MainForm->resize(1400, 900);
  MainForm->move(0, 0);
  TvoxProjectSettingsForm *project = nullptr;
  EXPECT_EQ(Open(QStringLiteral("World"), project, QStringLiteral("World")), 6);
  if (project) {
    project->showMaximized();
    // The screenshot scenario asks where the legend's rows are, as it asks the program.
    voxServeScenarioQuestions(project);
    QTest::qWait(1500);
  }
  return project;
}

TGIS_LayerAbstract *WebLayerProbe::AddWebLayer(TvoxProjectSettingsForm &_project, const QString &_address)
{
  std::fprintf(stderr, "Web address: %s\n", qPrintable(_address));
  voxWebServiceAddressQuestion() = [_address](QString &_typed) {
    _typed = _address;
    return true;
  };
  CsWhenModal([](QDialog &_dialog) {
    auto &chooser = dynamic_cast<TvoxChooseTargetDialog &>(_dialog);
    QTest::qWait(500);
    chooser.rbtWebService->click();
    chooser.btnOk->click();
  });
  bool changed = false;
  TGIS_ViewerHelper::TvoxAddedLayers added;
  const int result = TGIS_ViewerHelper::voxAddLayers(*_project.gvwMap, nullptr, changed, false,
                                                     TTargets(taFile) | taWebService, &added, true, true, true,
                                                     QString(), false);
  for (const auto &record : Boxes.Records())
    std::fprintf(stderr, "message: %s\n", qPrintable(record.Text));
  EXPECT_EQ(result, 6);
  return added.empty() ? nullptr : added.front();
}

TEST_F(WebLayerProbe, WmsCountriesOverTheShapefileCountries)
{
  TvoxProjectSettingsForm *project = OpenSampleWorld();
  ASSERT_NE(project, nullptr);
  AddWebLayer(*project, TMapServerEnvironment::Get().PlainUrl(QStringLiteral("/wms?SERVICE=WMS&VERSION=1.3.0")));
  project->gvwMap->InvalidateWholeMap();
  // Until the screenshot script ends the program.
  QTest::qWait(600000);
}

TEST_F(WebLayerProbe, WebTilesUnderTheShapefileCountries)
{
  // The World map in web Mercator, as its settings would store it.
  TvoxProjectSettingsForm *project = OpenSampleWorld([](QString &_sample) {
    const QString startup = QStringLiteral("\"Map.StartupVisibleExtent\": \"-180;-90;180;84\"");
    const qsizetype at = _sample.indexOf(startup);
    ASSERT_GE(at, 0);
    _sample.replace(at, startup.size(), QStringLiteral("\"Map.StartupVisibleExtent\": \"-20037508;-15000000;20037508;18000000\""));
    const QString system = QStringLiteral("\"Map.CoordinateSystem\": \"4326;\"");
    const qsizetype systemAt = _sample.indexOf(system, at);
    ASSERT_GE(systemAt, 0);
    _sample.replace(systemAt, system.size(), QStringLiteral("\"Map.CoordinateSystem\": \"3857;\""));
  });
  ASSERT_NE(project, nullptr);
  // A web connector typed as the address (the entries of a ".ruvuz" file on one line): MapServer's
  // tiles, numbered as the common web maps number them.
  const QString tiles = TMapServerEnvironment::Get().PlainUrl(
      QStringLiteral("/wms?mode=tile&tilemode=gmap&tile={col}+{row}+{level}&layers=all"));
  TGIS_LayerAbstract *tilesLayer =
      AddWebLayer(*project, QStringLiteral("[VarovEDE Layer]\\nStorage=WEBTILES\\nUrl1=") + tiles +
                                QStringLiteral("\\nFormat=png\\nEPSG=3857\\nEndLevel=18\\n.ruvuz"));
  ASSERT_NE(tilesLayer, nullptr);
  // Under the shapefile layers, as a base map.
  tilesLayer->SetZOrder(int32_t(project->gvwMap->Items().size()) - 1);
  project->gvwMap->InvalidateWholeMap();
  QTest::qWait(600000);
}

TEST_F(WebLayerProbe, SQLStoreCountriesOverTheSampleWorld)
{
  TvoxProjectSettingsForm *project = OpenSampleWorld();
  ASSERT_NE(project, nullptr);
  QTemporaryDir storeFolder;
  const QString database = storeFolder.filePath(QStringLiteral("store.sqlite"));
  GisSqliteLibraryName() = QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so");
  WriteStoredCountries(SQLiteLayerStore(database));
  WriteStoredRasters(SQLiteLayerStore(database));
  TADOConnection connection;
  LastADOConnectionString() = QStringLiteral("Driver=SQLite3;Database=") + database;
  CsWhenModal([](QDialog &_dialog) {
    auto &dialog = dynamic_cast<TvoxOpenLayerFromSQLDialog &>(_dialog);
    dialog.activateWindow();
    // Time for the screenshot of the list.
    QTest::qWait(8000);
    const QAbstractItemModel *model = dialog.cxGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->index(row, 0).data().toString() == kStoredCountries)
        QTest::mouseClick(dialog.cxGrid1->viewport(), Qt::LeftButton, {},
                          dialog.cxGrid1->visualRect(model->index(row, 0)).center());
    dialog.btnConfirm->click();
  });
  bool changed = false;
  TGIS_ViewerHelper::TvoxAddedLayers added;
  const int result = TGIS_ViewerHelper::voxAddLayers(*project->gvwMap, &connection, changed, false,
                                                     TTargets(taSQLServer), &added, true, true, true, QStringLiteral("lay"), true);
  for (const auto &record : Boxes.Records())
    std::fprintf(stderr, "message: %s\n", qPrintable(record.Text));
  EXPECT_EQ(result, 6);
  // The shapefile's countries switched off: the map shows the stored ones.
  if (TGIS_LayerAbstract *shapefile = project->gvwMap->Get(QStringLiteral("countries")))
    shapefile->SetActive(false);
  project->gvwMap->InvalidateWholeMap();
  QTest::qWait(600000);
}
