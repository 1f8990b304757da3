#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "gis/cs/GisCsUnits.h"
#include "gis/vector/GisDataSet.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "ui/legend/GisStringGrid.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/GisControlAttributes.h"
#include "ui/projectwindow/GisControlAttributesFrm.h"
#include "ui/projectwindow/voxInfoForm.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

// The feature information window: a press on the map in select mode shows the feature under the
// pointer; a press away from features hides it.

namespace {

const TGIS_Point InfoWindowFrance{2.5, 46.8};
const TGIS_Point InfoWindowBrazil{-50.0, -10.0};
const TGIS_Point InfoWindowAtlantic{-30.0, 30.0};

// France's area in square metres, as GDAL measures it in an equal-area projection.
double InfoWindowFranceArea()
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/projectwindow/france_area.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return 0;
  const QRegularExpression area(QStringLiteral("OGR_GEOM_AREA \\(Real\\) = ([0-9.]+)"));
  const QRegularExpressionMatch match = area.match(QString::fromUtf8(file.readAll()));
  return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

// A layer with a line along y = _y from x 0 to 1000.
std::unique_ptr<TGIS_LayerVector> InfoWindowLineLayer(double _y)
{
  auto layer = std::make_unique<TGIS_LayerVector>();
  layer->SetName(QStringLiteral("line"));
  layer->AddField(QStringLiteral("NAME"), gisFieldTypeString, 10, 0);
  TGIS_Shape *line = layer->CreateShape(gisShapeTypeArc);
  line->AddPart();
  line->AddPoint(TGIS_Point{0, _y});
  line->AddPoint(TGIS_Point{1000, _y});
  line->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("the line")));
  return layer;
}

} // namespace

class FeatureInfoWindowTest : public ProjectWindowWorldTest
{
protected:
  TvoxProjectSettingsForm *OpenWorld() { return ProjectWindowWorldTest::OpenWorld(ProjectWindowWorldDocument(false)); }

  static QPoint Pixel(TvoxProjectSettingsForm *AProject, const TGIS_Point &APoint)
  {
    const TPoint at = AProject->gvwMap->MapToScreen(APoint);
    return QPoint(at.X, at.Y);
  }

  static void Press(TvoxProjectSettingsForm *AProject, const TGIS_Point &APoint)
  {
    const QPoint at = Pixel(AProject, APoint);
    AProject->gvwMapMouseDown(Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
  }

  static TGIS_LayerVector *Countries(TvoxProjectSettingsForm *AProject)
  {
    return dynamic_cast<TGIS_LayerVector *>(AProject->gvwMap->Get(QStringLiteral("countries")));
  }

  static bool AnySelected(TGIS_LayerVector *ALayer)
  {
    for (TGIS_Shape *shape = ALayer->FindFirst(); shape; shape = ALayer->FindNext())
      if (shape->IsSelected())
        return true;
    return false;
  }
};

TEST_F(FeatureInfoWindowTest, APressInZoomOrPanModeOpensNothing)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  for (const TGIS_ViewerMode mode : {gisZoom, gisDrag}) {
    project->gvwMap->SetMode(mode);
    Press(project, InfoWindowFrance);
    EXPECT_EQ(project->InfoForm(), nullptr) << int(mode);
  }
}

// On the sample: a click on France shows "UID", its uid, the six fields and its area in km2 (as
// GDAL measures it in an equal-area projection, to the shown precision); France is drawn selected.
// A click in the sea hides the window and clears the selection.
TEST_F(FeatureInfoWindowTest, AClickOnFranceShowsItsAttributesAndTheSeaHidesThem)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  project->actSelectMode->trigger();
  Settle();
  ASSERT_EQ(project->gvwMap->Mode(), gisSelect);
  // Through the map's own mouse events, as a reader clicks.
  QTest::mouseClick(project->gvwMap, Qt::LeftButton, Qt::NoModifier, Pixel(project, InfoWindowFrance));
  Settle();
  TvoxInfoForm *info = project->InfoForm();
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->isVisible());
  EXPECT_EQ(info->windowTitle(), QStringLiteral("Information"));
  EXPECT_TRUE(info->windowFlags() & Qt::Tool);
  EXPECT_EQ(info->parentWidget(), project);
  TGIS_ControlAttributes *control = info->gcaShapeData;
  control->SetUnitsEPSG(904201);
  TGIS_StringGrid *grid = control->Grid();
  ASSERT_EQ(grid->rowCount(), 1 + 6 + 2);
  EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("UID"));
  TGIS_Shape *france = info->Shape();
  ASSERT_NE(france, nullptr);
  EXPECT_EQ(france->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("France"));
  EXPECT_EQ(grid->Cells(1, 0), QString::number(france->Uid()));
  QStringList names;
  for (int row = 1; row <= 6; ++row)
    names << grid->Cells(0, row);
  EXPECT_EQ(names, QStringList({"iso_a2", "NAME", "FIPS_10_", "ISO_A3", "WB_A2", "WB_A3"}));
  EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("France"));
  EXPECT_EQ(grid->Cells(0, 7), QStringLiteral(" GIS_AREA"));
  const QString area = grid->Cells(1, 7);
  EXPECT_TRUE(area.endsWith(QStringLiteral("km2"))) << area.toStdString();
  const double reference = InfoWindowFranceArea();
  ASSERT_GT(reference, 0);
  const TGIS_CSUnits *metric = GisCSUnitsListInstance()->ByEPSG(904201);
  EXPECT_EQ(area, metric->AsAreal(reference, true, QStringLiteral("%s2")));
  EXPECT_TRUE(france->IsSelected());

  QTest::mouseClick(project->gvwMap, Qt::LeftButton, Qt::NoModifier, Pixel(project, InfoWindowAtlantic));
  Settle();
  EXPECT_FALSE(info->isVisible());
  EXPECT_FALSE(AnySelected(Countries(project)));
}

// Another country replaces the first: only it is selected.
TEST_F(FeatureInfoWindowTest, AClickOnAnotherCountryMovesTheSelection)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  project->gvwMap->SetMode(gisSelect);
  // Each change of the selection redraws the whole map with its labels placed anew.
  int updates = 0;
  project->gvwMap->OnAfterUpdate = [&](TGIS_Object *) { ++updates; };
  Press(project, InfoWindowFrance);
  EXPECT_EQ(updates, 1);
  Press(project, InfoWindowBrazil);
  EXPECT_EQ(updates, 2);
  TvoxInfoForm *info = project->InfoForm();
  ASSERT_NE(info, nullptr);
  ASSERT_NE(info->Shape(), nullptr);
  EXPECT_EQ(info->Shape()->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("Brazil"));
  int selected = 0;
  TGIS_LayerVector *countries = Countries(project);
  for (TGIS_Shape *shape = countries->FindFirst(); shape; shape = countries->FindNext())
    if (shape->IsSelected()) {
      ++selected;
      EXPECT_EQ(shape->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("Brazil"));
    }
  EXPECT_EQ(selected, 1);
  // Closing the window clears the selection too.
  info->close();
  EXPECT_EQ(updates, 3);
  EXPECT_FALSE(info->isVisible());
  EXPECT_FALSE(AnySelected(countries));
}

// The window never keeps a shape of a layer that left the viewer, nor of a closed map.
TEST_F(FeatureInfoWindowTest, RemovingTheShownLayerClearsTheWindow)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  project->gvwMap->SetMode(gisSelect);
  Press(project, InfoWindowFrance);
  TvoxInfoForm *info = project->InfoForm();
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->isVisible());
  project->gvwMap->Delete(QStringLiteral("countries"));
  EXPECT_FALSE(info->isVisible());
  EXPECT_EQ(info->Shape(), nullptr);
  EXPECT_EQ(info->gcaShapeData->Shape(), nullptr);
  info->gcaShapeData->OkClick();  // nothing to write into
}

TEST_F(FeatureInfoWindowTest, ClosingTheMapClearsTheWindow)
{
  TvoxProjectSettingsForm *again = OpenWorld();
  ASSERT_NE(again, nullptr);
  again->gvwMap->SetMode(gisSelect);
  Press(again, InfoWindowFrance);
  ASSERT_NE(again->InfoForm(), nullptr);
  ASSERT_TRUE(again->InfoForm()->isVisible());
  again->MapCloseWithoutActualizingProjectFile();
  EXPECT_FALSE(again->InfoForm()->isVisible());
  EXPECT_EQ(again->InfoForm()->gcaShapeData->Shape(), nullptr);
  // An empty map answers no press.
  Press(again, InfoWindowFrance);
  EXPECT_FALSE(again->InfoForm()->isVisible());
}

// With one map unit a pixel, a line 5 pixels from the pointer is found and 6 pixels away it is not.
TEST_F(FeatureInfoWindowTest, AFeatureWithinFivePixelsIsFound)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  TGIS_ViewerWnd *map = project->gvwMap;
  map->Close();
  map->Add(InfoWindowLineLayer(500));
  map->SetRestrictedDrag(false);
  map->SetZoom(1);
  // The line on screen row 100; map x = pixel x.
  map->SetViewport(-map->Extent().XMin, map->Extent().YMax - 500 - 100);
  ASSERT_EQ(map->MapToScreen(TGIS_Point{200, 500}).Y, 100);
  map->SetMode(gisSelect);
  project->gvwMapMouseDown(Qt::LeftButton, Qt::NoModifier, 200, 106);
  EXPECT_EQ(project->InfoForm(), nullptr) << "6 pixels away";
  project->gvwMapMouseDown(Qt::LeftButton, Qt::NoModifier, 200, 105);
  ASSERT_NE(project->InfoForm(), nullptr) << "5 pixels away";
  EXPECT_TRUE(project->InfoForm()->isVisible());
  EXPECT_EQ(project->InfoForm()->gcaShapeData->Grid()->Cells(1, 1), QStringLiteral("the line"));
  project->gvwMapMouseDown(Qt::LeftButton, Qt::NoModifier, 200, 94);
  EXPECT_FALSE(project->InfoForm()->isVisible());
}

// A map without a known coordinate system shows no "UID" header and no area or length rows; a
// shape of another viewer clears and hides the window.
TEST_F(FeatureInfoWindowTest, AMapWithoutSystemShowsNoInternalRows)
{
  TGIS_ViewerWnd viewer;
  auto *layer = static_cast<TGIS_LayerVector *>(viewer.Add(InfoWindowLineLayer(10)));
  TvoxInfoForm info(nullptr, &viewer);
  info.ShowInfo(layer->FindFirst());
  EXPECT_TRUE(info.isVisible());
  TGIS_StringGrid *grid = info.gcaShapeData->Grid();
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->Cells(0, 0), QString());
  EXPECT_EQ(grid->Cells(1, 0), QString());
  EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("NAME"));
  EXPECT_TRUE(info.Shape()->IsSelected());

  auto stranger = InfoWindowLineLayer(20);
  info.ShowInfo(stranger->FindFirst());
  EXPECT_FALSE(info.isVisible());
  EXPECT_EQ(info.gcaShapeData->Shape(), nullptr);
  EXPECT_FALSE(layer->FindFirst()->IsSelected());

  TvoxInfoForm withoutViewer(nullptr);
  withoutViewer.ShowInfo(layer->FindFirst());
  EXPECT_FALSE(withoutViewer.isVisible());
}

// Placed at the pointer, the window is moved wholly inside the screen near its edges.
TEST_F(FeatureInfoWindowTest, TheWindowIsPlacedAtThePointerInsideTheScreen)
{
  TvoxInfoForm info(nullptr);
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint inside = available.topLeft() + QPoint(20, 30);
  info.PlaceAt(inside);
  EXPECT_EQ(info.frameGeometry().topLeft(), inside);
  for (const QPoint corner : {available.bottomRight(), available.bottomRight() - QPoint(5, 5),
                              available.topLeft() - QPoint(50, 50)}) {
    info.PlaceAt(corner);
    EXPECT_TRUE(available.contains(info.frameGeometry())) << corner.x() << "," << corner.y();
  }
}

// Editing NAME and OK: the shape holds the new value, both buttons are disabled; a field added
// through the window rebuilds the attribute grid over the same layer.
TEST_F(FeatureInfoWindowTest, AnEditedNameIsAppliedAndANewFieldReachesTheGrid)
{
  TvoxProjectSettingsForm *project = OpenWorld();
  ASSERT_NE(project, nullptr);
  TvoxGISControlLegend *legend = project->gclControlLegend;
  TvoxLegendNode *row = legend->FindLayerNode(Countries(project));
  ASSERT_NE(row, nullptr);
  legend->scrollToItem(row);
  QTest::mouseClick(legend->viewport(), Qt::LeftButton, Qt::NoModifier, legend->visualItemRect(row).center());
  Settle();
  ASSERT_TRUE(project->gdseGISDataSet->Active());

  project->gvwMap->SetMode(gisSelect);
  Press(project, InfoWindowFrance);
  TGIS_ControlAttributes *control = project->InfoForm()->gcaShapeData;
  control->GridSetEditText(1, 2, QStringLiteral("République française"));
  ASSERT_TRUE(control->BtnOk()->isEnabled());
  control->BtnOk()->click();
  EXPECT_EQ(control->Shape()->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("République française"));
  EXPECT_FALSE(control->BtnOk()->isEnabled());
  EXPECT_FALSE(control->BtnCancel()->isEnabled());

  QTimer::singleShot(0, [] {
    auto *dialog = dynamic_cast<TGIS_ControlAttributesFrm *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->edtName->setText(QStringLiteral("NOTE"));
    dialog->btnOK->click();
  });
  control->AddFieldClick();
  Settle();
  EXPECT_TRUE(project->gdseGISDataSet->Active());
  EXPECT_GE(project->gdseGISDataSet->FieldIndex(QStringLiteral("NOTE")), 0);
}

