// The sample of the Pixel and Grid pages: a new pixel layer in the preview holding a cut of the
// dialog's layer, over the part of the layer that its map shows, as wide as the preview.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/raster/GisLayerPixel.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisViewer.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QPalette>
#include <QScopeGuard>

namespace {

// The no-data value of the imported cut.
const double RasterSampleNoValue = -99999;

bool BuildRasterSample(TvoxGISControlLegendForm &_form, TGIS_ViewerWnd &_preview)
{
  auto *layer = dynamic_cast<TGIS_LayerPixel *>(_form.Layer());
  TGIS_Viewer *viewer = layer ? layer->Viewer() : nullptr;
  if (!viewer || _preview.width() <= 0)
    return false;
  const TGIS_Extent extent = GisExtentIntersection(layer->ProjectedExtent(), viewer->VisibleExtent());
  if (GisIsEmptyExtent(extent))
    return false;
  auto sample = std::make_unique<TGIS_LayerPixel>();
  {
    // The sample shows the edited section over the cut, so the cut is taken in a plain style: with
    // the layer's own corrections and bands it would show them twice. A raster of more than three
    // bands is cut with the bands the page chose, as the cut keeps only three.
    TGIS_ParamsSectionPixel *own = layer->Params();
    if (!own)
      return false;
    TGIS_ParamsSectionPixel saved;
    saved.Assign(own);
    const auto restore = qScopeGuard([own, &saved] { own->Assign(&saved); });
    TGIS_ParamsSectionPixel plain;
    plain.Pixel()->SetGridNoValue(saved.Pixel()->GridNoValue());
    if (layer->BandsCount() > 3) {
      const TGIS_ParamsPixel &chosen = _form.CurrentPixelSection() ? *_form.CurrentPixelSection()->Pixel() : *saved.Pixel();
      plain.Pixel()->SetRedBand(chosen.RedBand());
      plain.Pixel()->SetGreenBand(chosen.GreenBand());
      plain.Pixel()->SetBlueBand(chosen.BlueBand());
      plain.Pixel()->SetAlphaBand(chosen.AlphaBand());
    }
    own->Assign(&plain);
    try {
      sample->ImportLayer(layer, extent, uint32_t(_preview.width()), 0);
    } catch (const std::exception &) {
      // A layer that cannot deliver its pixels shows no sample.
      return false;
    }
  }
  if (sample->BitWidth() <= 0 || sample->BitHeight() <= 0)
    return false;
  _preview.Close();
  const QColor face = _preview.palette().color(QPalette::Button);
  _preview.SetColor(TColor(uint32_t(face.red()) | uint32_t(face.green()) << 8 | uint32_t(face.blue()) << 16));
  auto *added = static_cast<TGIS_LayerPixel *>(_preview.Add(std::move(sample)));
  if (!added)
    return false;
  if (added->CurrentPage() != layer->CurrentPage())
    added->SetCurrentPage(layer->CurrentPage());
  _preview.SetVisibleExtent(extent);
  return true;
}

void AdjustRasterSample(TvoxGISControlLegendForm &_form, TGIS_ParamsSection &_section)
{
  auto *sample = dynamic_cast<TGIS_ParamsSectionPixel *>(&_section);
  if (!sample)
    return;
  TGIS_ParamsPixel &pixel = *sample->Pixel();
  pixel.SetGridNoValue(RasterSampleNoValue);
  // A raster of more than three bands was cut through the layer with the chosen bands already: the
  // cut's own three channels are shown as they are.
  auto *layer = dynamic_cast<TGIS_LayerPixel *>(_form.Layer());
  if (layer && layer->BandsCount() > 3) {
    pixel.SetRedBand(0);
    pixel.SetGreenBand(0);
    pixel.SetBlueBand(0);
    pixel.SetAlphaBand(0);
    pixel.SetGridBand(0);
  }
}

} // namespace

void TvoxGISControlLegendForm::RegisterRasterSamples()
{
  SetSampleBuilder(tabPixel, BuildRasterSample, AdjustRasterSample);
  SetSampleBuilder(tabGrid, BuildRasterSample, AdjustRasterSample);
}
