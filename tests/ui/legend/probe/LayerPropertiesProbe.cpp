// Shows the layer-properties dialog on the sample countries for a look at it under a virtual X
// server (not run by the tests). It opens the dialog through the legend twice: first as it opens
// (the Layer page), then on the Section page after Add, with a scale range on the second section.
#include "gis/render/GisParamsList.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxGISControlLegendForm.h"

#include <QApplication>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>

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
  delete legend;
  return 0;
}
