// The altitude zones of grid rasters as the legend's rows, samples and summaries read them.

#include "ui/legend/voxLegendGridZones.h"

#include "gis/core/GisTokenizer.h"
#include "gis/raster/GisLayerPixel.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "platform/rtl/StringList.h"

QStringList LegendGridZoneTokens(const QString &ALine)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.ExecuteEx(ALine);
  return tokenizer.Result().Lines();
}

// Only the number of values counts: "0,100,255" has three and gets no row, "0,100,255,Low" has
// four and gets one.
bool LegendGridZoneHasText(const QString &ALine) { return LegendGridZoneTokens(ALine).size() > 3; }

QStringList LegendGridZoneLines(TGIS_LayerAbstract &ALayer)
{
  auto *pixel = dynamic_cast<TGIS_LayerPixel *>(&ALayer);
  // The order matters: the cast result and the section are each tested for null before they are
  // used.
  if (!pixel || !pixel->IsGridImage() || !pixel->Params() || !pixel->Params()->Visible())
    return {};
  return pixel->PixelParams()->AltitudeMapZones().Lines();
}
