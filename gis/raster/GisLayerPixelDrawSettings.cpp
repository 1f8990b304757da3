// What drawing takes from the raster style before a raster is drawn: alpha handling, the bands
// shown as red, green, blue and alpha, whether the raster shows as a grid, and which colour and
// transparency tables are in force.

#include "gis/raster/GisLayerPixel.h"

#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisViewer.h"

#include <algorithm>

namespace {

// A 1-based colour band of the style as a 0-based source band: a band number as given, a switched
// off (negative) band reads band 0 and is counted, 0 keeps the channel's own band.
int32_t ColourBandIndex(int32_t _band, int32_t _own, int32_t &_switchedOff)
{
  if (_band >= 1)
    return _band - 1;
  if (_band < 0) {
    ++_switchedOff;
    return 0;
  }
  return _own;
}

} // namespace

void TGIS_LayerPixel::PrepareDrawSettings()
{
  TGIS_Viewer *viewer = Viewer();
  if (!viewer)
    return;
  TGIS_ParamsPixel *style = PixelParams();

  // 1. Alpha.
  isPartialTransparent = style->AlphaBand() == 0 ? formatAlpha : style->AlphaBand() != -1;
  defaultPartialTransparent = style->AlphaBand() == 0;
  isEffectivePartialTransparent = isPartialTransparent && viewer->CachedPaint();

  // 2. and 3. Grid use and the band map.
  if (style->GridBand() > 0)
    FIsGridImage = true;
  std::array<int32_t, 4> map{0, 1, 2, 3};
  int32_t switchedOff = 0;
  int32_t styleGridBand = style->GridBand();
  if (FIsGridImage) {
    if (styleGridBand == -1) {
      switchedOff = 3;
    } else if (styleGridBand > FBandsCount || styleGridBand == 0) {
      styleGridBand = 1;
    }
    if (FGridBand == 0)
      FGridBand = styleGridBand;
    map = {0, 1, 2, 3};
  } else {
    map[0] = ColourBandIndex(style->RedBand(), 0, switchedOff);
    map[1] = ColourBandIndex(style->GreenBand(), 1, switchedOff);
    map[2] = ColourBandIndex(style->BlueBand(), 2, switchedOff);
    map[3] = style->AlphaBand() >= 1 ? style->AlphaBand() - 1 : (style->AlphaBand() < 0 ? 0 : 3);
  }
  iRedBand = map[0] + 1;
  iGreenBand = map[1] + 1;
  iBlueBand = map[2] + 1;
  iAlphaBand = map[3] + 1;
  if (FBandsCount < 4) {
    bandsIdxReMapArray = map;
    map = {0, 1, 2, 3};
  } else {
    bandsIdxReMapArray = {0, 1, 2, 3};
  }

  // 4. With every colour band switched off, black stands for nothing.
  if (switchedOff > 2) {
    if (internalTransparentColor.rgbReserved != 255)
      internalTransparentColor = {0, 0, 0, 255};
    BuildTransparencyMasks();
    makeTransparent = true;
  }

  // 5. The grid band.
  if (FIsGridImage) {
    const int32_t band = std::max(FGridBand - 1, 0);
    map[0] = map[1] = map[2] = band;
  } else if (styleGridBand != 0) {
    if (styleGridBand > FBandsCount)
      styleGridBand = 1;
    if (styleGridBand > 0) {
      FIsGridImage = true;
      FGridBand = styleGridBand;
      bandsIdxReMapArray[0] = 0;
      map[0] = map[1] = map[2] = FGridBand - 1;
    }
  }
  if (styleGridBand >= 1)
    FGridBand = styleGridBand;
  bandsIdxMapArray = map;
  if (FIsGridImage)
    PrepareAltitudeZones();

  // 6. Which tables are in force.
  makeTransparent = !style->TransparentZones().IsEmpty() ||
                    ((internalTransparentColor.rgbReserved == 255 || isPartialTransparent) &&
                     !isEffectivePartialTransparent);
  makeGrayMap = !style->GrayMapZones().IsEmpty();
  makeRedMap = !style->RedMapZones().IsEmpty();
  makeGreenMap = !style->GreenMapZones().IsEmpty();
  makeBlueMap = !style->BlueMapZones().IsEmpty();
  makeFullRGBMap = !style->FullRGBMapZones().IsEmpty();

  // 7. Masks, the basic histogram (once) and the full-colour map.
  if (makeTransparent && !isBasicHistogram)
    BuildTransparencyMasks();
  if (style->Histogram() && !isBasicHistogram && !isFromNet)
    CalcBasicHistogram();
  if (makeFullRGBMap)
    BuildFullRGBMap();

  // 8. Colour corrections.
  makeRGBMap = makeRedMap || makeGreenMap || makeBlueMap || style->Red() != 0 || style->Green() != 0 ||
               style->Blue() != 0 || style->Brightness() != 0 || style->Contrast() != 0;
  makeSomeCorrection =
    makeTransparent || makeRGBMap || style->Inversion() || style->Histogram() || style->GrayScale();
  if (style->Inversion() != isInverted) {
    isHistogram = false;
    isInverted = style->Inversion();
  }
  if (makeSomeCorrection)
    PrepareColorTables();

  // 9. Grid values.
  if (FIsGridImage) {
    if (FMinZ == FMaxZ && !FIsNativeGridImage) {
      FMinZ = 0;
      FMaxZ = 255;
    }
    if (style->GridNoValue() != double(FNoDataValue))
      style->SetGridNoValue(FNoDataValue);
    if (!FIsNativeGridImage && iGridBand == 0 && FBandsCount < 3)
      bandsIdxMapArray = {0, 0, 0, bandsIdxMapArray[3]};
  }

  // 10.
  if (makeTransparent)
    BuildTransparencyMasks();
}
