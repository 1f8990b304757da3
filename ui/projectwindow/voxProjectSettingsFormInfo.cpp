// The feature information window: a press on the map in select mode finds the feature under the
// pointer and shows its attributes.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "gis/vector/GisDataSet.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/GisControlAttributes.h"
#include "ui/projectwindow/voxInfoForm.h"

namespace {

// The largest distance, in screen pixels, at which a press still finds a feature.
constexpr double InfoLocatePixels = 5;

} // namespace

void TvoxProjectSettingsForm::gvwMapMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
  if (!gvwMap || gvwMap->IsEmpty() || gvwMap->Mode() != gisSelect || gvwMap->Zoom() <= 0)
    return;
  const TGIS_Point at = gvwMap->ScreenToMap(TPoint{X, Y});
  TGIS_Shape *shape = gvwMap->Locate(at, InfoLocatePixels / gvwMap->Zoom());
  if (shape) {
    if (!FInfoForm) {
      FInfoForm = new TvoxInfoForm(this, gvwMap);
      FInfoForm->gcaShapeData->OnRestructure = [this](TGIS_LayerVector *ALayer) { InfoFormLayerRestructured(ALayer); };
      FInfoForm->PlaceAt(gvwMap->mapToGlobal(gvwMap->WidgetPoint(TPoint{X, Y})));
      FInfoForm->show();
      FInfoForm->hide();
    }
    FInfoForm->ShowInfo(shape);
  } else if (FInfoForm) {
    FInfoForm->close();
  }
}

void TvoxProjectSettingsForm::InfoFormLayerRestructured(TGIS_LayerVector *ALayer)
{
  if (gdseGISDataSet && gdseGISDataSet->Active() && gdseGISDataSet->Layer() == ALayer)
    gclControlLegendSelectionChanged(nullptr);
}
