// Histograms of a raster's levels, sampled from a spread of rows, and their equalisation into the
// colour correction table.

#include "gis/raster/GisLayerPixel.h"

#include "gis/render/GisParamsPixel.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <numeric>

// Clears the counts and both flags but leaves corRGB as it stands, so a table equalised earlier
// keeps its entries.
void TGIS_LayerPixel::ResetHistogram()
{
  hisRed.fill(0);
  hisGreen.fill(0);
  hisBlue.fill(0);
  hisGray.fill(0);
  isHistogram = false;
  isBasicHistogram = false;
}

// Takes blue, green, red triplets; an incomplete triplet at the end is dropped, and transparent
// pixels stay out of the counts.
void TGIS_LayerPixel::AddLineToHistogram(const uint8_t *_line, int32_t _bytes)
{
  for (int32_t k = 0; k + 2 < _bytes; k += 3) {
    const uint8_t blue = _line[k];
    const uint8_t green = _line[k + 1];
    const uint8_t red = _line[k + 2];
    if (IsTransparentPixel(blue, green, red))
      continue;
    ++hisBlue[blue];
    ++hisGreen[green];
    ++hisRed[red];
  }
  UpdateGrayHistogram();
}

// Rebuilt from the running channel totals, so repeated calls add nothing twice. The weights sum to
// 1: counts of 100 red, 200 green and 50 blue at one level give 35 + 90 + 10 = 135.
void TGIS_LayerPixel::UpdateGrayHistogram()
{
  for (std::size_t i = 0; i < 256; ++i)
    hisGray[i] = int32_t(Round(0.35 * hisRed[i] + 0.45 * hisGreen[i] + 0.2 * hisBlue[i]));
}

void TGIS_LayerPixel::CalcBasicHistogram(double _fraction)
{
  Alive();
  ResetHistogram();
  if (baseCellHeight <= 0 || !getLineFunc) {
    isBasicHistogram = true;
    return;
  }
  // A negative fraction asks for the default of 200 rows.
  int32_t rows = 200;
  if (_fraction >= 0)
    rows = int32_t(Trunc(baseCellHeight * std::min(_fraction, 1.0)));
  rows = std::min(rows, baseCellHeight);
  const double zoom = GetZoomFactor(rows, baseCellHeight);
  FormatPrepare(TRect{0, 0, int32_t(Trunc((baseCellWidth - 1) * zoom)), int32_t(Trunc((baseCellHeight - 1) * zoom))});
  const int32_t bytes = std::max<int32_t>(0, int32_t(Trunc(intLineWidth * zoom)));
  std::vector<uint8_t> line(std::size_t(std::max(intLineWidth, bytes)) + 3, 0);
  const int32_t lastRow = int32_t(Round(baseCellHeight * extZoom)) - 1;
  const bool shadow = PixelParams()->GridShadow();
  // The rows are spread evenly: one each time the accumulator reaches the raster's height.
  int32_t accumulator = baseCellHeight;
  for (int32_t j = 0; j < baseCellHeight && j <= lastRow; ++j) {
    // Starting full, the accumulator takes row 0 even when rows is 0. With height 1000 and 200
    // rows, every fifth j is read.
    if (accumulator >= baseCellHeight) {
      accumulator -= baseCellHeight;
      const int32_t row = int32_t(Trunc(j * zoom));
      // Shading depends on the values before it in the row, so its state is set again for each
      // sampled row.
      SetShadowEx(shadow, row);
      std::fill(line.begin(), line.end(), 0);
      const int32_t read = std::clamp(getLineFunc(line.data(), row, 0, bytes), 0, bytes);
      AddLineToHistogram(line.data(), read);
    }
    accumulator += rows;
  }
  isBasicHistogram = true;
}

void TGIS_LayerPixel::EqualizeHistogram()
{
  const int64_t total = std::accumulate(hisGray.begin(), hisGray.end(), int64_t(0));
  const int64_t share = total / 255;
  // Fewer than 255 counted samples leave the table and isHistogram unchanged.
  if (share == 0)
    return;
  int64_t accumulator = 0;
  int32_t level = 0;
  for (std::size_t i = 0; i < 256; ++i) {
    accumulator += hisGray[i];
    int32_t next = level;
    while (accumulator > share) {
      accumulator -= share;
      ++next;
    }
    // The midpoint of the levels spanned: with share 10, a first count of 25 moves next to 2 and
    // gives 1. The remainder lost in share can push levels past 255, hence the cap.
    const uint8_t out = uint8_t(std::min((level + next) / 2, 255));
    corRGB[i] = {out, out, out};
    level = next;
  }
  if (isInverted)
    for (TGIS_PixelBGR &entry : corRGB)
      entry = {uint8_t(255 - entry.Blue), uint8_t(255 - entry.Green), uint8_t(255 - entry.Red)};
  isHistogram = true;
}

// When both layers have a histogram, the first overwrites the second. corRGB is not copied.
void CopyPixelBasicHistogram(TGIS_LayerPixel *_first, TGIS_LayerPixel *_second)
{
  if (!_first || !_second)
    return;
  TGIS_LayerPixel *from = nullptr;
  TGIS_LayerPixel *to = nullptr;
  if (_first->isBasicHistogram) {
    from = _first;
    to = _second;
  } else if (_second->isBasicHistogram) {
    from = _second;
    to = _first;
  }
  if (!from)
    return;
  to->hisRed = from->hisRed;
  to->hisGreen = from->hisGreen;
  to->hisBlue = from->hisBlue;
  to->hisGray = from->hisGray;
  to->isBasicHistogram = true;
}
