// The legend of the sample's World map keeping its rows across a rebuild, for a look under a virtual
// X server (not run by the tests):
//
//   bash scripts/screenshots.sh legend_states
//
// The legend is made short; the "Legend:" row of the disputed borders is collapsed, the countries
// are selected and the legend is scrolled to its end; then the countries are switched off with their
// check box, which reaches the map through the legend's map update and rebuilds the legend at the
// next paint. The main window's title names each step and, at the end, what came back.
// The window stays up until the screenshot script ends the program.

#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewer.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

namespace {

void ShowLegendStatesStep(QWidget &AMainForm, const QString &AText)
{
  AMainForm.setWindowTitle(QStringLiteral("Carteva - ") + AText);
  std::fprintf(stderr, "%s\n", qPrintable(AText));
  QTest::qWait(1000);
}

} // namespace

TEST_F(ProjectWindowTest, LegendKeepsItsRowsAcrossARebuild)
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
  legend.setMaximumHeight(96);
  ShowLegendStatesStep(*MainForm, QStringLiteral("built"));

  TvoxLegendNode *borders = legend.FindLayerNode(viewer.Get(QStringLiteral("disputed_borders")));
  ASSERT_NE(borders, nullptr);
  TvoxLegendNode *bordersLegend = dynamic_cast<TLayerItem *>(borders->Data())->LegendNode();
  legend.collapseItem(bordersLegend);
  TGIS_LayerAbstract *countriesLayer = viewer.Get(QStringLiteral("countries"));
  legend.SetGIS_Layer(countriesLayer);
  legend.setCurrentItem(legend.FindLayerNode(countriesLayer), 0, QItemSelectionModel::NoUpdate);
  legend.verticalScrollBar()->setValue(legend.verticalScrollBar()->maximum());
  const int scrolled = legend.verticalScrollBar()->value();
  ShowLegendStatesStep(*MainForm, QStringLiteral("before: scrolled to %1").arg(scrolled));
  // Time for the screenshot script to take the picture before the switch.
  QTest::qWait(5000);

  // The reader's click on the check box: the change reaches the map, whose paint rebuilds the legend.
  const int rebuilds = legend.RebuildCount();
  legend.FindLayerNode(countriesLayer)->setCheckState(0, Qt::Unchecked);
  QElapsedTimer waited;
  waited.start();
  while (legend.RebuildCount() == rebuilds && waited.elapsed() < 15000)
    QTest::qWait(100);
  QTest::qWait(500);
  borders = legend.FindLayerNode(viewer.Get(QStringLiteral("disputed_borders")));
  const bool collapsed = borders && !dynamic_cast<TLayerItem *>(borders->Data())->LegendNode()->isExpanded();
  ShowLegendStatesStep(*MainForm, QStringLiteral("after: rebuilt %1, countries %2, selected %3, Legend: of borders %4, "
                                                 "scrolled to %5")
                                      .arg(legend.RebuildCount() - rebuilds)
                                      .arg(countriesLayer->Active() ? QStringLiteral("on") : QStringLiteral("off"))
                                      .arg(legend.GIS_Layer() ? legend.GIS_Layer()->Caption() : QStringLiteral("none"))
                                      .arg(collapsed ? QStringLiteral("collapsed") : QStringLiteral("expanded"))
                                      .arg(legend.verticalScrollBar()->value()));
  // Until the screenshot script ends the program.
  QTest::qWait(600000);
}
