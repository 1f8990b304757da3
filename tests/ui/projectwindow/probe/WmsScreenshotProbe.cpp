// The World map of the sample collection with the countries of the tests' MapServer added over the
// shapefile countries by the "Add layers..." command (the source chooser answered "Web service", the
// server's address typed), for a look under a virtual X server (not run by the tests):
//
//   bash scripts/screenshots.sh wms
//
// MapServer and lighttpd start as the WMS tests start them and end with this program, by process id.
// The window stays up until the screenshot script ends the program.

#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "gis/viewer/GisLayerRegistry.h"
#include "services/GisViewerHelper.h"
#include "services/voxAddLayerSources.h"
#include "services/voxChooseTargetDialogUnit.h"
#include "tests/support/CsDialogTestSupport.h"
#include "tests/support/MapServerEnvironment.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdio>

TEST_F(ProjectWindowTest, WmsCountriesOverTheShapefileCountries)
{
  const QString started = TMapServerEnvironment::Get().Start();
  ASSERT_TRUE(started.isEmpty()) << started.toStdString();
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

  const QString address = TMapServerEnvironment::Get().PlainUrl(QStringLiteral("/wms?SERVICE=WMS&VERSION=1.3.0"));
  std::fprintf(stderr, "WMS address: %s\n", qPrintable(address));
  voxWebServiceAddressQuestion() = [address](QString &_typed) {
    _typed = address;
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
  const int result = TGIS_ViewerHelper::voxAddLayers(*project->gvwMap, nullptr, changed, false,
                                                     TTargets(taFile) | taWebService, &added, true, true, true,
                                                     QString(), false);
  for (const auto &record : Boxes.Records())
    std::fprintf(stderr, "message: %s\n", qPrintable(record.Text));
  EXPECT_EQ(result, 6);
  project->gvwMap->InvalidateWholeMap();
  // Until the screenshot script ends the program.
  QTest::qWait(600000);
}
