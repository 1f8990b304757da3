// Shows the layer-properties dialog on the sample countries for a look at it under a virtual X
// server (not run by the tests). It opens the dialog through the legend twice: first as it opens
// (the Layer page), then on the Section page after Add, with a scale range on the second section,
// then once for each of the Area, Renderer, Line, Marker, Label and Chart pages; then the rendering
// wizard's analysis of the country names, and last the countries on the Europe view after the
// wizard gave each name its own colour, with the legend beside the map.
#include "gis/render/GisParamsList.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxGISControlLegendForm.h"
#include "ui/legend/voxGISControlLegendVectorWizForm.h"
#include "platform/vcl/Bitmap.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>

#include <functional>

int main(int argc, char *argv[])
{
  QApplication application(argc, argv);
  RegisterBuiltinLayerKinds();
  TGIS_ViewerBmp viewer(800, 500);
  viewer.Add(CreateLayerForPath(QStringLiteral("countries"),
                                QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/countries.shp")));
  viewer.RecalcExtent();
  viewer.FullExtent();
  QObject owner;
  auto *legend = new TvoxGISControlLegend(&owner);
  legend->CreateWnd();
  legend->SetGIS_Viewer(&viewer);
  TGIS_LayerAbstract *layer = viewer.Items().front().get();
  // The countries open on the Area page, whose style controls come with the style pages: the
  // first look is at the Layer page.
  QTimer::singleShot(300, [] {
    if (auto *form = dynamic_cast<TvoxGISControlLegendForm *>(QApplication::activeModalWidget()))
      form->pagMain->setCurrentWidget(form->tabLayer);
  });
  legend->ShowLayerPropertiesDialog(layer);
  // The second look: Add, then a scale range on the new section.
  QTimer::singleShot(300, [] {
    auto *form = dynamic_cast<TvoxGISControlLegendForm *>(QApplication::activeModalWidget());
    if (!form)
      return;
    form->pagMain->setCurrentWidget(form->tabSection);
    form->btnAddClick();
    form->spnSectionMinScale->setText(QStringLiteral("1:50000000"));
    form->spnSectionMaxScale->setText(QStringLiteral("1:1000000"));
  });
  legend->ShowLayerPropertiesDialog(layer);
  // The style pages, one look each: the Area page with a new fill colour, the Renderer page with an
  // expression and zones, the Line page of the disputed borders and the Marker page of a few points.
  auto lookAt = [&](TGIS_LayerAbstract *_layer, const std::function<void(TvoxGISControlLegendForm &)> &_step) {
    QTimer::singleShot(300, [_step] {
      if (auto *form = dynamic_cast<TvoxGISControlLegendForm *>(QApplication::activeModalWidget()))
        _step(*form);
    });
    legend->ShowLayerPropertiesDialog(_layer);
  };
  lookAt(layer, [](TvoxGISControlLegendForm &_form) {
    _form.pagMain->setCurrentWidget(_form.tabArea);
    TvoxGISControlLegendForm::SetColorButton(_form.btnAreaColor, 0x2080F0);
    _form.actAreaUpdate();
  });
  lookAt(layer, [](TvoxGISControlLegendForm &_form) {
    _form.pagMain->setCurrentWidget(_form.tabRenderer);
    _form.cmbRendererExpression->setEditText(QStringLiteral("GIS_AREA"));
    _form.spnRendererZones->setText(QStringLiteral("5"));
  });
  TGIS_LayerAbstract *borders = viewer.Add(CreateLayerForPath(
      QStringLiteral("borders"), QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/disputed_borders.shp")));
  lookAt(borders, [](TvoxGISControlLegendForm &_form) {
    _form.pagMain->setCurrentWidget(_form.tabLine);
    TvoxGISControlLegendForm::SetColorButton(_form.btnLineColor, 0x0000C0);
    _form.spnLineWidth->setText(QStringLiteral("3px"));
  });
  auto points = std::make_unique<TGIS_LayerVector>();
  points->SetName(QStringLiteral("places"));
  auto *places = static_cast<TGIS_LayerVector *>(viewer.Add(std::move(points)));
  places->SetSupportedShapes(TGIS_ShapeSet(1) << unsigned(gisShapeTypePoint));
  places->SetDefaultShapeType(gisShapeTypePoint);
  lookAt(places, [](TvoxGISControlLegendForm &_form) {
    _form.pagMain->setCurrentWidget(_form.tabMarker);
    _form.cmbMarkerStyle->setCurrentIndex(1);
    TvoxGISControlLegendForm::SetColorButton(_form.btnMarkerColor, 0x00A000);
    _form.spnMarkerSize->setText(QStringLiteral("12px"));
  });
  lookAt(layer, [](TvoxGISControlLegendForm &_form) {
    _form.pagMain->setCurrentWidget(_form.tabLabel);
    _form.cmbLabelField->setEditText(QStringLiteral("NAME"));
    _form.chkLabelPosition[4]->setChecked(true);
  });
  lookAt(layer, [](TvoxGISControlLegendForm &_form) {
    _form.pagMain->setCurrentWidget(_form.tabChart);
    _form.pagChart->setCurrentIndex(1);
    _form.cmbChartValue[0]->setEditText(QStringLiteral("GIS_AREA"));
    _form.cmbChartValue[2]->setEditText(QStringLiteral("GIS_LENGTH"));
    _form.chkChartSize->setChecked(true);
  });
  // The wizard over the Europe view: its analysis page (closed with Escape by the scenario, then
  // the dialog too), then run to its end and confirmed.
  viewer.SetVisibleExtent(TGIS_Extent{-25, 34, 45, 72});
  lookAt(layer, [](TvoxGISControlLegendForm &_form) {
    _form.pagMain->setCurrentWidget(_form.tabArea);
    _form.OnWizardShow = [](TvoxGISControlLegendVectorWizForm &_wizard) {
      QTimer::singleShot(200, &_wizard, [&_wizard] {
        _wizard.cmbFormula->setEditText(QStringLiteral("NAME"));
        _wizard.actNextPage();
      });
    };
    _form.btnWizard->click();
  });
  lookAt(layer, [](TvoxGISControlLegendForm &_form) {
    _form.pagMain->setCurrentWidget(_form.tabArea);
    _form.OnWizardShow = [](TvoxGISControlLegendVectorWizForm &_wizard) {
      QTimer::singleShot(0, &_wizard, [&_wizard] {
        _wizard.cmbFormula->setEditText(QStringLiteral("NAME"));
        _wizard.actNextPage();
        _wizard.rdbAnalyzeUnique->setChecked(true);
        _wizard.actNextPage();
        _wizard.rdbRenderArea->setChecked(true);
        _wizard.rdbRenderColor->setChecked(true);
        _wizard.btnApplyClick();
      });
    };
    _form.btnWizard->click();
    _form.btnOKClick();
  });
  // The result: the map of the view beside the legend, in a window of its own.
  QWidget result;
  result.setWindowTitle(QStringLiteral("Wizard result"));
  auto *map = new QLabel(&result);
  viewer.Draw();
  map->setPixmap(QPixmap::fromImage(viewer.Bitmap()->Image()));
  auto *row = new QHBoxLayout(&result);
  legend->setParent(&result);
  row->addWidget(legend, 1);
  row->addWidget(map);
  result.resize(1300, 560);
  result.show();
  application.exec();
  legend->setParent(nullptr);
  delete legend;
  return 0;
}
