// Pictures of the coordinate-system chooser on the sample collection, for a look under a virtual X
// server (not run by the tests): the chooser after typing "33N" with its list open, and the project
// window showing the "Europe" view in ETRS89 / UTM zone 33N. Until the project window has its own
// button for it, the probe calls the window's ChangeMapCoordinateSystem itself.
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb CARTEVA_SHOTS=build/screenshots
//       build/tests/ui_projectwindow_chooser_probe        (one command line)

#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "app/voxTreeListHelpers.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "services/GisControlCsSystem.h"
#include "tests/support/CsDialogTestSupport.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace {

void SaveScreen(const QString &AName)
{
  const QString folder = qEnvironmentVariable("CARTEVA_SHOTS", QStringLiteral("screenshots"));
  QDir().mkpath(folder);
  QTest::qWait(300);
  QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QStringLiteral("/chooser-") + AName +
                                                       QStringLiteral(".png"));
}

} // namespace

TEST_F(ProjectWindowTest, ChooserScreenshots)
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
  MainForm->resize(1400, 900);
  MainForm->move(0, 0);
  TvoxProjectSettingsForm *project = nullptr;
  ASSERT_EQ(Open(QStringLiteral("World"), project, QStringLiteral("World")), 6);
  project->showMaximized();
  QTreeWidgetItem *europe = project->ChapterNode(QStringLiteral("Europe"));
  ASSERT_NE(europe, nullptr);
  QTest::mouseClick(project->trlChapters->viewport(), Qt::LeftButton, {},
                    project->trlChapters->visualItemRect(europe).center());
  QTest::qWait(1500);
  SaveScreen(QStringLiteral("europe-wgs84"));

  CsWhenModal([](QDialog &ADialog) {
    auto &chooser = dynamic_cast<TGIS_ControlCSSystem &>(ADialog);
    QTest::qWait(300);
    chooser.rdbPROJCS->click();
    QTest::keyClicks(chooser.cmbPROJCS, QStringLiteral("33N"));
    SaveScreen(QStringLiteral("typed-33N"));
    chooser.cmbPROJCS->showPopup();
    SaveScreen(QStringLiteral("list-33N"));
    const int row = int(CsComboItems(*chooser.cmbPROJCS).indexOf(QStringLiteral("ETRS89 UTM zone 33N (epsg:25833)")));
    ASSERT_GE(row, 0);
    chooser.cmbPROJCS->setCurrentIndex(row);
    chooser.cmbPROJCS->hidePopup();
    chooser.btnOK->click();
  });
  EXPECT_EQ(project->ChangeMapCoordinateSystem(), 1);
  QTest::qWait(2000);
  SaveScreen(QStringLiteral("europe-utm33n"));
}
