// Rendering a map extent into image files tile by tile, and the raster layers' values into grid
// files, through the writers the target's path chooses.

#include "gis/viewer/GisViewer.h"

#include "gis/core/GisException.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/viewer/GisExportWriter.h"
#include "gis/viewer/GisGridSource.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Math.h"

#include <algorithm>

namespace {

constexpr int32_t ExportDefaultSide = 1024;
constexpr int32_t ExportGridTile = 512;

// The busy text of an export: the file's name as messages may show it.
QString exportBusyText(const QString &_path)
{
  return Format(GisLocalizedText(GIS_RS_BUSY_EXPORT), {GisExtractFileName(GisPathForDisplay(_path))});
}

// Frees the writer and ends the busy state however the export ends.
struct TExportSession
{
  // Declared before the writer is created, so that each way out, by return or exception, passes
  // through the destructor.
  explicit TExportSession(TGIS_Viewer &_viewer) : Viewer(_viewer) {}
  TExportSession(const TExportSession &) = delete;
  TExportSession &operator=(const TExportSession &) = delete;

  TGIS_Viewer &Viewer;
  std::unique_ptr<IGIS_ExportWriter> Writer;
  bool BusyOpen = false;
  bool Finished = false;

  void Open(const QString &_path)
  {
    Viewer.BusyPrepare(&Viewer, exportBusyText(_path));
    // Set only after BusyPrepare has returned: if it raises, the destructor does not call
    // BusyRelease.
    BusyOpen = true;
  }
  ~TExportSession()
  {
    // An unfinished writer is told to discard before it is freed, and the busy state ends last, so
    // it covers the clean-up as well.
    if (Writer && !Finished)
      Writer->DiscardWrite();
    Writer.reset();
    if (BusyOpen)
      Viewer.BusyRelease(&Viewer);
  }
};

// Finishes the writer while the viewer counts as painting (_inPaint), so that nothing paints
// into the target meanwhile; the count is given back also when finishing raises.
void FinishExportWrite(IGIS_ExportWriter &_writer, int32_t &_inPaint)
{
  ++_inPaint;
  try {
    _writer.FinalizeWrite();
  } catch (...) {
    --_inPaint;
    throw;
  }
  --_inPaint;
}

} // namespace

// A side given as 0 is worked out from the extent's proportions. For an extent of 200 x 100 with
// both sides 0 and a default height of 1024, the height becomes 1024 and the width 200 / 100 *
// 1024 = 2048. Two given sides are left as they are.
void TGIS_Viewer::FitSizeToExtent(const TGIS_Extent &_extent, int32_t &_width, int32_t &_height,
                                  int32_t _defaultHeight)
{
  if (_width < 0 || _height < 0)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), QString::fromLatin1(_width < 0 ? "width" : "height"),
                         0);
  const double width = _extent.XMax - _extent.XMin;
  const double height = _extent.YMax - _extent.YMin;
  if (_width == 0 && _height == 0)
    _height = _defaultHeight;
  // The divisor is checked, so an extent without height leaves the width at 0; likewise one
  // without width leaves the height at 0.
  if (_width == 0 && height > 0)
    _width = int32_t(Round(width / height * _height));
  else if (_height == 0 && width > 0)
    _height = int32_t(Round(height / width * _width));
}

bool TGIS_Viewer::ExportToImage(const QString &_path, const TGIS_Extent &_extent)
{
  return ExportToImage(_path, _extent, ExportDefaultSide, ExportDefaultSide, 90, 0, 300);
}

bool TGIS_Viewer::ExportToImage(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                                int32_t _compression, int32_t _subformat, int32_t _dpi)
{
  // Export borrows the viewer's devices and visible extent, so it cannot start inside a paint.
  if (GetInPaint() || GisIsNoExtent(_extent))
    return false;
  FLabelsReg->Reset();
  std::unique_ptr<T_paintState> state;
  bool finished = false;
  try {
    state = SavePaintState();
    int32_t width = _width;
    int32_t height = _height;
    FitSizeToExtent(_extent, width, height, ExportDefaultSide);
    // One scale for both directions: the extent grows in the direction the image is longer.
    const double zoom = std::min(width / (_extent.XMax - _extent.XMin), height / (_extent.YMax - _extent.YMin));
    // Written as negated comparisons so that a NaN bound is refused too, not just an empty or
    // reversed extent.
    if (!(_extent.XMax > _extent.XMin) || !(_extent.YMax > _extent.YMin))
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), QStringLiteral("extent"), 0);
    // The extent is widened around its centre to the image's proportions. For 100 x 100 map units
    // in a 1000 x 500 image the zoom is min(10, 5) = 5, so the fitted extent is 1000 / 5 = 200
    // wide and 500 / 5 = 100 high.
    const TGIS_Point centre{(_extent.XMin + _extent.XMax) / 2, (_extent.YMin + _extent.YMax) / 2};
    const TGIS_Extent fitted = GisMakeExtent(centre.X - width / 2.0 / zoom, centre.Y - height / 2.0 / zoom,
                                             centre.X + width / 2.0 / zoom, centre.Y + height / 2.0 / zoom);
    // The session lives inside the outer try, so its writer is gone and the busy state closed
    // before an error is reported and before the paint state is restored.
    TExportSession session(*this);
    TGIS_ExportWriterParams params;
    params.Path = _path;
    params.Extent = fitted;
    params.Width = width;
    params.Height = height;
    params.Compression = _compression;
    params.Subformat = _subformat;
    params.Dpi = _dpi;
    params.CS = FCS;
    session.Writer = GisCreateExportWriter(params, TGIS_ExportTargetKind::Image);
    session.Open(_path);
    const auto detach = [this] { FDeviceBigImage = nullptr; };
    try {
      // A borrowed pointer to the session's writer; DeviceClientSize takes the image size from it.
      // It has to be cleared on both ways out, before the session frees the writer.
      FDeviceBigImage = session.Writer.get();
      session.Writer->SetBusyEvent(OnBusy);
      FDevice = gisDeviceBigImage;
      if (TGIS_GDI *canvas = GetCanvas())
        canvas->Font()->SetPixelsPerInch(_dpi);
      else if (FDeviceGhost)
        FDeviceGhost->Font()->SetPixelsPerInch(_dpi);
      // The extent is set under the lock, and the lock is given up without issuing a pending
      // repaint, because PaintFull draws right after.
      Lock();
      SetVisibleExtent(fitted);
      UnlockNoInvalidate();
      // Cleared before painting, so that afterwards it tells about this export and not about an
      // earlier one.
      FExportTilesAborted = false;
      PaintFull();
      for (const auto &layer : FItems)
        layer->Dormant();
      // A stopped export is discarded with the session: the old files stay as they were.
      if (!FExportTilesAborted) {
        FinishExportWrite(*session.Writer, FInPaint);
        // Set only after finalizing succeeded; if that raises, the session still discards the
        // output.
        session.Finished = true;
        finished = true;
      }
    } catch (...) {
      detach();
      throw;
    }
    detach();
  } catch (const Exception &e) {
    // Errors from the export go to OnPaintException and the caller gets false, whereas
    // ExportToGrid lets its exceptions pass to the caller.
    NotifyPaintException(QString(), e);
  } catch (const std::exception &e) {
    NotifyPaintException(QString(), Exception(QString::fromLocal8Bit(e.what())));
  }
  RestorePaintState(state);
  return finished;
}

bool TGIS_Viewer::ExportToGrid(const QString &_path, const TGIS_Extent &_extent)
{
  return ExportToGrid(_path, _extent, ExportDefaultSide, ExportDefaultSide, 90, 0);
}

bool TGIS_Viewer::ExportToGrid(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                               int32_t _compression, int32_t _subformat)
{
  if (GetInPaint() || GisIsNoExtent(_extent))
    return false;
  FLabelsReg->Reset();
  int32_t width = _width;
  int32_t height = _height;
  // The grid keeps the requested extent instead of widening it, so with both sides given the cells
  // need not be square.
  FitSizeToExtent(_extent, width, height, ExportDefaultSide);
  TExportSession session(*this);
  TGIS_ExportWriterParams params;
  params.Path = _path;
  params.Extent = _extent;
  params.Width = width;
  params.Height = height;
  params.Compression = _compression;
  params.Subformat = _subformat;
  params.Dpi = 300;
  params.CS = FCS;
  session.Writer = GisCreateExportWriter(params, TGIS_ExportTargetKind::Grid);
  session.Open(_path);

  const double cellWidth = (_extent.XMax - _extent.XMin) / width;
  const double cellHeight = (_extent.YMax - _extent.YMin) / height;
  // Rounds up to whole tiles: 1025 cells give (1025 + 511) / 512 = 3. The product is the total
  // that BusyShake reports progress against.
  const auto tiles = [](int32_t _cells) { return (_cells + ExportGridTile - 1) / ExportGridTile; };
  const int64_t count = int64_t(tiles(width)) * tiles(height);
  int64_t number = 0;
  bool abort = false;
  TGIS_GridArray grid(ExportGridTile, TGIS_SingleArray(ExportGridTile));
  for (int32_t x = 0; x < width && !abort; x += ExportGridTile)
    for (int32_t y = 0; y < height && !abort; y += ExportGridTile) {
      // Rows count downwards from YMax while map coordinates grow upwards, hence the subtraction.
      // Edge tiles keep their full size: at a width of 600 the second tile covers columns 512 to
      // 1023 and reaches past the extent.
      const TGIS_Extent tile = GisMakeExtent(_extent.XMin + x * cellWidth, _extent.YMax - (y + ExportGridTile) * cellHeight,
                                             _extent.XMin + (x + ExportGridTile) * cellWidth, _extent.YMax - y * cellHeight);
      // One array serves all tiles, so it is emptied first; otherwise cells that no layer fills
      // would carry the previous tile's values.
      for (TGIS_SingleArray &row : grid)
        std::fill(row.begin(), row.end(), GIS_GRID_NOVALUE);
      GetGrid(tile, grid);
      session.Writer->WriteGrid(x, y, grid);
      // An abort ends both loops through their conditions, and one raised on the last tile still
      // discards the export.
      BusyShake(this, ++number, count, abort);
    }
  // An aborted export leaves no file: pre-sized files over zeros would pass for data.
  if (abort)
    return false;
  session.Writer->SetBusyEvent(OnBusy);
  // Finalizing comes before Finished is set, so an exception here makes the session discard the
  // files.
  FinishExportWrite(*session.Writer, FInPaint);
  session.Finished = true;
  return true;
}

TGIS_PixelCapabilitiesList TGIS_Viewer::ExportToImageCapabilities(const QString &_path)
{
  return GisExportWriterCapabilities(_path, TGIS_ExportTargetKind::Image);
}

TGIS_PixelCapabilitiesList TGIS_Viewer::ExportToGridCapabilities(const QString &_path)
{
  return GisExportWriterCapabilities(_path, TGIS_ExportTargetKind::Grid);
}

bool TGIS_Viewer::GetGrid(const TGIS_Extent &_extent, TGIS_GridArray &_grid)
{
  bool result = false;
  for (const auto &layer : FItems)
    if (auto *source = dynamic_cast<IGIS_GridSource *>(layer.get()))
      result = source->ReadGridValues(_extent, _grid) || result;
  return result;
}
