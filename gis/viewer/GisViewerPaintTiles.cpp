// The tile walks: a device context, or an image exported tile by tile, is painted through the
// ghost one tile at a time, with the viewport moved so that each tile shows its part of the view.

#include "gis/viewer/GisViewer.h"

#include "gis/core/GisResource.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerDrawRules.h"
#include "gis/viewer/GisPaintTileTarget.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <climits>

namespace {

// A layer whose maximum tile size equals this sets no limit; any other value forces the tile walk.
constexpr TPoint UnlimitedTileSize{INT_MAX, INT_MAX};

// Resolution of device-context rendering: high resolutions are drawn at 300 pixels per inch (100
// in draft mode) and stretched onto the device.
double DeviceContextResolutionFactor(int _ppi, bool _draft)
{
  // At 600 pixels per inch the factor is 1/6 in draft mode and 0.5 otherwise; at 96 it is 1 in
  // both, so nothing is enlarged.
  if (_draft && _ppi > 100)
    return 100.0 / _ppi;
  if (_ppi > 300)
    return 300.0 / _ppi;
  return 1.0;
}

int TileCount(int _size, int _tile)
{
  // Rounds up, so a partial tile at the edge counts: 1000 pixels in tiles of 256 give 1255 / 256 =
  // 4.
  return _tile <= 0 ? 0 : (_size + _tile - 1) / _tile;
}

// The ghost's size before a walk, given back afterwards.
class TGhostFormatScope
{
public:
  explicit TGhostFormatScope(TGIS_GDI &_ghost)
      : ghost(_ghost), width(_ghost.BitmapWidth()), height(_ghost.BitmapHeight())
  {
  }
  // Runs on an exception as well. Copying is deleted, since a copy would set the size a second
  // time.
  ~TGhostFormatScope() { ghost.SetGhostFormat(width, height); }
  TGhostFormatScope(const TGhostFormatScope &) = delete;
  TGhostFormatScope &operator=(const TGhostFormatScope &) = delete;

private:
  TGIS_GDI &ghost;
  int width;
  int height;
};

} // namespace

bool TGIS_Viewer::DeviceContextNeedsTiles() const
{
  if (FPrinterModeForceBitmap)
    return true;
  for (const auto &layer : FItems) {
    // Transparency, addition, forced caching and raster content count for active layers alone; the
    // tile size limit below is tested for inactive ones too.
    if (layer->Active() && (layer->Transparency() != 100 || layer->Addition() != 0 || layer->ForceCachedMode() ||
                            GisIsRasterLayer(*layer)))
      return true;
    if (layer->MaxTileSize().X != UnlimitedTileSize.X || layer->MaxTileSize().Y != UnlimitedTileSize.Y)
      return true;
  }
  return false;
}

void TGIS_Viewer::PaintDeviceContextTiles()
{
  TGIS_GDI *target = FDeviceDCCanvas;
  if (!target)
    return;
  const double factor = DeviceContextResolutionFactor(target->Font()->PixelsPerInch(), FPrinterModeDraft);
  // These values are changed for the length of the walk and put back by restore, on success and on
  // failure.
  const double zoom = FZoom;
  const int ghostPpi = FDeviceGhost->Font()->PixelsPerInch();
  const TPoint size = printSize;
  const TPoint shift = FPrintShift;

  // The scaled device is drawn from (0, 0) in the ghost; the shift places the tiles on the device.
  const int width = std::max(1, int(Round(size.X * factor)));
  // At least one pixel, so that a very small print area still gives a tile to paint.
  const int height = std::max(1, int(Round(size.Y * factor)));
  int tileWidth = std::min<int>(FPrinterTileSize, width);
  int tileHeight = std::min<int>(FPrinterTileSize, height);
  // The tile shrinks to the tightest limit in each direction: a printer tile of 1024 and layers
  // allowing 512 and 800 give 512.
  for (const auto &layer : FItems) {
    tileWidth = std::min(tileWidth, layer->MaxTileSize().X);
    tileHeight = std::min(tileHeight, layer->MaxTileSize().Y);
  }
  // A limit of zero or less would leave the loops below without a forward step, and they would not
  // end.
  tileWidth = std::max(tileWidth, 1);
  tileHeight = std::max(tileHeight, 1);

  TGhostFormatScope ghostFormat(*FDeviceGhost);
  FDeviceGhost->SetGhostFormat(tileWidth, tileHeight);
  // Zoom, font resolution and print size shrink by the same factor, so the view keeps its extent
  // and its proportions: at 0.5, a width of 4000 pixels becomes 2000 at half the zoom.
  FZoom = zoom * factor;
  FDeviceGhost->Font()->SetPixelsPerInch(int(Round(ghostPpi * factor)));
  printSize = {width, height};
  FPrintShift = {0, 0};
  const auto restore = [&] {
    FZoom = zoom;
    FDeviceGhost->Font()->SetPixelsPerInch(ghostPpi);
    printSize = size;
    FPrintShift = shift;
    FViewport = originalViewport;
    FDevice = gisDeviceDC;
  };

  BusyPrepare(this, GisLocalizedText(GIS_RS_BUSY_PAINT));
  try {
    // The total for the progress report: 2000 by 1500 pixels in tiles of 512 make 4 * 3 = 12.
    const int count = TileCount(width, tileWidth) * TileCount(height, tileHeight);
    int number = 0;
    bool abort = false;
    for (int top = 0; top < height && !abort; top += tileHeight)
      for (int left = 0; left < width && !abort; left += tileWidth) {
        // Tile offsets are in scaled pixels, and dividing by the scaled FZoom makes them map
        // units: at zoom 2, a tile starting at pixel 512 moves the viewport by 256. Starting from
        // originalViewport each time keeps rounding errors from adding up.
        FViewport = {originalViewport.X + left / FZoom, originalViewport.Y + top / FZoom};
        FLabelsReg->Reset();
        PaintBackgroundAndLayers();
        // The last column and row may be narrower than a tile, and only their used part is copied
        // from the ghost.
        const int right = std::min(left + tileWidth, width);
        const int bottom = std::min(top + tileHeight, height);
        // Both edges are rounded from positions rather than from a rounded width, so neighbours
        // meet without gap or overlap: at factor 0.3, a tile ending at 256 and the next one
        // starting there both get 853.
        const TRect dest{shift.X + int(Round(left / factor)), shift.Y + int(Round(top / factor)),
                         shift.X + int(Round(right / factor)), shift.Y + int(Round(bottom / factor))};
        target->DrawCache(dest, FDeviceGhost.get(), {0, 0, right - left, bottom - top}, true, FColor);
        // An abort raised here ends both loops; tiles already copied stay on the target.
        BusyShake(this, ++number, count, abort);
      }
  } catch (...) {
    // The viewer's state is put back before the busy report is closed and the exception goes on to
    // PaintFull.
    restore();
    BusyRelease(this);
    throw;
  }
  restore();
  BusyRelease(this);
}

void TGIS_Viewer::PaintExportTiles()
{
  IGIS_PaintTileTarget *target = FDeviceBigImage;
  const int width = target->Width();
  const int height = target->Height();
  // At least 1, as this is both the loops' step and the divisor in TileCount.
  const int tileWidth = std::max(1, target->TileWidth());
  const int tileHeight = std::max(1, target->TileHeight());
  TGhostFormatScope ghostFormat(*FDeviceGhost);
  const auto restore = [&] {
    FViewport = originalViewport;
    FDevice = gisDeviceBigImage;
  };

  BusyPrepare(this, GisLocalizedText(GIS_RS_BUSY_PAINT));
  try {
    const int count = TileCount(width, tileWidth) * TileCount(height, tileHeight);
    int number = 0;
    bool abort = false;
    for (int top = 0; top < height && !abort; top += tileHeight)
      for (int left = 0; left < width && !abort; left += tileWidth) {
        // The export is painted at the viewer's own zoom, so pixel offsets are divided by FZoom
        // unscaled.
        FViewport = {originalViewport.X + left / FZoom, originalViewport.Y + top / FZoom};
        FLabelsReg->Reset();
        PaintBackgroundAndLayers();
        // The whole ghost bitmap is handed over with its top-left position, also at the right and
        // bottom edges, where it can reach past the image's width and height.
        target->Write(left, top, *FDeviceGhost->GetBitmap());
        BusyShake(this, ++number, count, abort);
      }
    // The export must not finish a picture whose remaining tiles were never painted.
    FExportTilesAborted = abort;
  } catch (...) {
    // Reached before FExportTilesAborted is assigned, so a failure is told by the exception alone.
    restore();
    BusyRelease(this);
    throw;
  }
  restore();
  BusyRelease(this);
}
