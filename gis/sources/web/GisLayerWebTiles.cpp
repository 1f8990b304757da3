/*
 * Shows a map made of tiles, or one picture when no tile counts are set, fetched through a cache
 * that has worker threads. PrepareTiles chooses the level for the current view and hands the cache
 * the address and extent of each tile in it. The level it returns is the one the cache is then
 * asked to draw, copy to a bitmap or probe for a colour. Those entry points create the cache on
 * first use and set its layer before using it. Draw also keeps the level in iLastLevel, so the
 * next full paint can start with tiles already cached.
 */
#include "gis/sources/web/GisLayerWebTiles.h"

#include "gis/core/GisLayerConnector.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisTemplate.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/core/GisUtilsUrl.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisGdiState.h"
#include "gis/sources/web/GisWebTileCache.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>

TGIS_LayerWebTiles::TGIS_LayerWebTiles()
{
  FSubType |= gisLayerSubTypePersistent;
  SetIncrementalPaint(true);
  FAntialias = true;
  FUserAgent = GisHttpUserAgent(QStringLiteral("ruvUZ"));
}

TGIS_LayerWebTiles::~TGIS_LayerWebTiles()
{
  // Before anything else goes: the workers may still be fetching.
  oCache.reset();
}

bool TGIS_LayerWebTiles::PreRecognize(const QString &_path, QString &_replacement)
{
  // The base class must accept the path first; only then is its Storage entry read, and it must
  // match exactly, capitals included.
  return TGIS_LayerPixel::PreRecognize(_path, _replacement) &&
         GisLayerConfigValue(_path, QStringLiteral("Storage")) == QLatin1String("WEBTILES");
}

TGIS_Extent TGIS_LayerWebTiles::ViewInLayerUnits() const
{
  const TGIS_Viewer *viewer = Viewer();
  if (!viewer)
    return GisNoExtent();
  const TRect canvas{0, 0, viewer->ClientWidth(), viewer->ClientHeight()};
  // Rotation is taken out before the conversion to layer units. Without a viewer the result is the
  // no-extent value, which PrepareTiles tests for.
  return ViewerToLayerExtent(viewer->UnrotatedExtent(viewer->ScreenToMapRect(canvas)));
}

QString TGIS_LayerWebTiles::TileUrl(int32_t _level, int64_t _x, int64_t _y, const TGIS_Extent &_extent,
                                    const TPoint &_pixels) const
{
  // Looks up the folder for a single address; the tile loop in PrepareTiles looks it up once and
  // passes it to the other overload.
  return TileUrl(_level, _x, _y, _extent, _pixels, GisExistingFileDir(Path()));
}

QString TGIS_LayerWebTiles::TileUrl(int32_t _level, int64_t _x, int64_t _y, const TGIS_Extent &_extent,
                                    const TPoint &_pixels, const QString &_folder) const
{
  if (lstUrl.isEmpty())
    return QString();
  const qsizetype count = lstUrl.size();
  // Columns are spread over the address templates, and a column keeps its template. The second
  // modulo keeps the index valid for negative columns: with 3 templates, -1 gives (-1 + 3) % 3 =
  // 2.
  QString url = lstUrl[qsizetype(((_x % count) + count) % count)];
  const auto put = [&url](const char *_token, const QString &_value) {
    url.replace(QLatin1String(_token), _value, Qt::CaseInsensitive);
  };
  const int64_t levelNumber = int64_t(_level) - iOffsetLevel;
  // With an offset of 2, level 5 takes the Id of entry 3. The single picture (level -1) and
  // numbers outside the list leave the token in the address.
  if (!lstLod.empty() && _level != -1 && levelNumber >= 0 && levelNumber < int64_t(lstLod.size()))
    put("{level}", lstLod[std::size_t(levelNumber)].Id);
  put("{col}", QString::number(_x - iOffsetColumn));
  put("{row}", QString::number(_y - iOffsetRow));
  // The key is computed only for templates that use it.
  if (url.contains(QLatin1String("{quads}"), Qt::CaseInsensitive))
    put("{quads}", GisWebTileQuadKey(int32_t(levelNumber), _x - iOffsetColumn, _y - iOffsetRow));
  put("{ext}", sFileExtension);
  put("{width}", QString::number(_pixels.X));
  put("{height}", QString::number(_pixels.Y));
  put("{xmin}", GisFloatToStrDot(_extent.XMin));
  put("{ymin}", GisFloatToStrDot(_extent.YMin));
  put("{xmax}", GisFloatToStrDot(_extent.XMax));
  put("{ymax}", GisFloatToStrDot(_extent.YMax));
  put("{epsg}", QString::number(CS() ? CS()->EPSG() : 0));
  if (!_folder.isEmpty())
    url = GisAbsolutePath(_folder, url);
  return url;
}

QString TGIS_LayerWebTiles::RequestUrl(const QString &_url)
{
  const TGIS_TemplateTokenProducer producer = [this](const QString &_name) {
    return OnPassword ? OnPassword(nullptr, _name) : _name;
  };
  // The proxy prefix is added after the expansion, so tokens in it are not replaced. Without an
  // OnPassword handler a token's name stands for its value.
  return FProxyUrl + GisExpandTemplate(_url, nullptr, false, producer);
}

// Returns the level to draw: -1 for the single picture, and 0 also when there is no viewer or the
// view misses the layer.
int32_t TGIS_LayerWebTiles::PrepareTiles()
{
  TGIS_Viewer *viewer = Viewer();
  if (!viewer)
    return 0;
  if (!oCache)
    oCache = std::make_unique<T_cache>(this);
  const TGIS_Extent view = ViewInLayerUnits();
  const TGIS_Extent layer = Extent();
  if (GisIsNoExtent(view) || !GisExtentsOverlap(view, layer))
    return 0;
  const TGIS_Extent visible{std::max(view.XMin, layer.XMin), std::max(view.YMin, layer.YMin),
                            std::min(view.XMax, layer.XMax), std::min(view.YMax, layer.YMax)};
  const double canvasWidth = viewer->ClientWidth();
  const double viewWidth = view.XMax - view.XMin;
  // Pixels per layer unit: a 1000 pixel canvas showing 500 units gives 2. The lower bound on the
  // width prevents a division by zero.
  const double scale = canvasWidth / (viewWidth <= 1e-10 ? 1e-10 : viewWidth);

  // With a scale of 2, a visible part of 300 by 200 units is requested as 600 by 400 pixels,
  // cached under level -1, column 0 and row 0.
  if (ptTilesCount.X <= 0 || ptTilesCount.Y <= 0) {
    // One picture of the visible part, as large as it shows.
    const TPoint pixels{int32_t(Round((visible.XMax - visible.XMin) * scale)),
                        int32_t(Round((visible.YMax - visible.YMin) * scale))};
    // A picture asked for by its size can need no more; one the template asks for without a size
    // (a fixed picture) has no bound but the readers' own.
    const bool sized = std::any_of(lstUrl.begin(), lstUrl.end(), [](const QString &_url) {
      return _url.contains(QLatin1String("{width}"), Qt::CaseInsensitive);
    });
    oCache->Prepare(-1, 0, 0, TileUrl(-1, 0, 0, visible, pixels), visible,
                    sized ? QSize(pixels.X, pixels.Y) : QSize());
    return -1;
  }

  const TGIS_GDI *canvas = viewer->Canvas();
  const int32_t ppi = canvas && canvas->Font() ? canvas->Font()->PixelsPerInch() : GIS_VIEWER_PPI;
  int32_t level = GisWebTileChooseLevel(lstLod, scale, ppi, iDpi);
  // Here level is an index into lstLod, while the start, end and forced limits count from
  // iStartLevel. With iStartLevel 1 and forced 4, a chosen index of 2 stands for 3 and is raised
  // to index 3.
  const int32_t forced = iStartLevelForced + iOffsetLevel;
  if (forced > iStartLevel + level)
    level = forced - iStartLevel;
  if (level < iOffsetLevel)
    return 0;
  // Applied after the forced start, so the end level wins when the two conflict.
  if (iStartLevel + level > iEndLevel)
    level = iEndLevel - iStartLevel;
  // An index without an entry prepares no tiles, but its level, at least 0, is still returned.
  if (level < 0 || level >= int32_t(lstLod.size()))
    return std::max(level, 0);

  const TGIS_LayerWebTileLod &lod = lstLod[std::size_t(level)];
  const TRect range = GisWebTileRange(lod, visible);
  const QString folder = GisExistingFileDir(Path());
  const int64_t rows = int64_t(lod.TilesRange.Bottom) - lod.TilesRange.Top + 1;
  // Both ends of the range are included. The 64-bit counters let the loops end even if a bound is
  // the largest int32_t value.
  for (int64_t c = range.Left; c <= range.Right; ++c)
    for (int64_t r = range.Top; r <= range.Bottom; ++r) {
      const TGIS_Extent extent = GisWebTileExtent(lod, c, r);
      // Any order but 0 counts rows from the other end: with 8 rows, row 0 becomes 7. Only the
      // address and the cache key use the turned row; the extent is computed from r.
      const int64_t y = iTilesOrder == 0 ? r : rows - r - 1;
      oCache->Prepare(level, int32_t(c), int32_t(y), TileUrl(level, c, y, extent, lod.TileSize, folder), extent,
                      QSize(lod.TileSize.X, lod.TileSize.Y));
    }
  return level;
}

bool TGIS_LayerWebTiles::drawRepeated(int32_t _level)
{
  TGIS_Viewer *viewer = Viewer();
  // Each pass draws what the cache has and tells whether another is needed. The wait is skipped
  // when no worker is running, so the next pass follows at once.
  while (oCache->Draw(_level)) {
    // Esc ends the wait; the tiles still coming are drawn by a later paint.
    if (viewer->HourglassShake())
      return false;
    if (oCache->RunningCount() > 0)
      oCache->WaitForWorkers(25);
  }
  return true;
}

bool TGIS_LayerWebTiles::Draw()
{
  if (!Viewer())
    return false;
  if (!oCache)
    oCache = std::make_unique<T_cache>(this);
  oCache->SetLayer(this);
  // An incremental paint only prepares the tiles and sets the cache running; drawing is left to a
  // full paint, hence false.
  if (Viewer()->InIncrementalPaint()) {
    oCache->Run(PrepareTiles());
    return false;
  }
  // Cleared once for both passes below, not between them.
  oCache->ClearDrawn();
  // What is cached of the previous level shows first.
  if (!drawRepeated(iLastLevel))
    return true;
  const int32_t level = PrepareTiles();
  // Comes after the tiles of this view are prepared and before the loop that draws them.
  oCache->RetryFailed();
  drawRepeated(level);
  // Stored even if the user interrupted the drawing, so the next paint begins with whatever this
  // level has cached by then.
  iLastLevel = level;
  return true;
}

bool TGIS_LayerWebTiles::GetBitmapInternal(const TGIS_Extent &_extent, TBitmap &_bitmap)
{
  if (!Viewer())
    return true;
  if (!oCache)
    oCache = std::make_unique<T_cache>(this);
  oCache->SetLayer(this);
  const int32_t level = PrepareTiles();
  oCache->ClearDrawn();
  // Uses only the level of the current view, without a first pass over the previous one. An
  // interruption leaves the bitmap with the tiles copied so far, and the result is true all the
  // same.
  while (oCache->GetBitmapInternal(_extent, _bitmap, level)) {
    if (Viewer()->HourglassShake())
      break;
    if (oCache->RunningCount() > 0)
      oCache->WaitForWorkers(25);
  }
  return true;
}

bool TGIS_LayerWebTiles::Locate(const TGIS_Point &_ptg, uint32_t &_color, bool &_transparent)
{
  if (!Viewer())
    return false;
  if (!oCache)
    oCache = std::make_unique<T_cache>(this);
  oCache->SetLayer(this);
  // The colour is looked up at the level the current view would be drawn with, so the answer
  // depends on the zoom; the call also prepares that view's tiles.
  const int32_t level = PrepareTiles();
  return oCache->Locate(_ptg, level, _color, _transparent);
}
