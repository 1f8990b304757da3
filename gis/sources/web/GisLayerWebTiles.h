#pragma once

#include "gis/raster/GisLayerPixel.h"
#include "gis/sources/web/GisWebTileLevels.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class T_cache;
class TBitmap;
class TStringList;

// A pixel layer whose picture is a pyramid of tiles fetched by URL templates, from a tile server
// over HTTP(S) or from a folder of tile files, described by a web connector (Storage=WEBTILES).
// Each draw chooses the level for the view's scale, asks the in-memory cache for the tiles that
// cover the view, downloads the missing ones on worker threads and draws them as picture layers;
// tiles of the level drawn before stay visible until finer tiles cover them. Nothing is written
// to disk.
class TGIS_LayerWebTiles : public TGIS_LayerPixel
{
public:
  TGIS_LayerWebTiles();
  // Stops the running downloads and waits for them (about a second at most).
  ~TGIS_LayerWebTiles() override;

  QString UserAgent() const { return FUserAgent; }
  void SetUserAgent(const QString &_value) { FUserAgent = _value; }
  QString ProxyUrl() const { return FProxyUrl; }
  void SetProxyUrl(const QString &_value) { FProxyUrl = _value; }
  // Kept for callers that set it; the layer never calls it, so no tile address is ever handed out.
  std::function<void(const QString &)> OnUrlLog;

  // --- Overrides ---------------------------------------------------------------------------------
  void SetAntialias(bool _value) override { FAntialias = _value; }
  bool Draw() override;
  bool PreRecognize(const QString &_path, QString &_replacement) override;

  // Runs after the connector is read and before the levels are built: a derived kind may fill
  // lstLod itself.
  virtual void TilesHook() {}

  // The current level's tiles drawn into the bitmap for the map extent; true.
  bool GetBitmapInternal(const TGIS_Extent &_extent, TBitmap &_bitmap);
  // The colour (0x00RRGGBB) under a point of the map and whether it is transparent, from the
  // current level's tiles; false where no tile with a picture lies.
  bool Locate(const TGIS_Point &_ptg, uint32_t &_color, bool &_transparent);

  // --- What the connector gave (read-only, for the legend, tests and the cache) ----------------
  const std::vector<TGIS_LayerWebTileLod> &Levels() const { return lstLod; }
  const QStringList &UrlTemplates() const { return lstUrl; }
  int32_t StartLevel() const { return iStartLevel; }
  int32_t EndLevel() const { return iEndLevel; }
  int32_t TilesOrder() const { return iTilesOrder; }
  int32_t ImageFormat() const { return iFormat; }
  TPoint TileSize() const { return ptTileSize; }
  TPoint TilesCount() const { return ptTilesCount; }
  TGIS_Extent TilesArea() const { return extTilesArea; }
  int32_t TimeOut() const { return iTimeOut; }
  int32_t LastLevel() const { return iLastLevel; }
  // The cache; nil before the first draw.
  T_cache *Cache() const { return oCache.get(); }

  // --- Steps of a draw, public for the cache -----------------------------------------------------
  // Works out the tiles that cover the view at the level for its scale and hands them to the cache;
  // the level index used.
  int32_t PrepareTiles();
  // The URL of a tile: the template's tokens replaced; made absolute against the connector file's
  // folder. Password tokens stay.
  QString TileUrl(int32_t _level, int64_t _x, int64_t _y, const TGIS_Extent &_extent, const TPoint &_pixels) const;
  // The same with the connector file's folder (GisExistingFileDir of the path) looked up by the
  // caller: finding it may list a folder, so a draw looks it up once for all its tiles.
  QString TileUrl(int32_t _level, int64_t _x, int64_t _y, const TGIS_Extent &_extent, const TPoint &_pixels,
                  const QString &_folder) const;
  // The address a worker fetches: the proxy prefix, then the URL with its password tokens
  // expanded by OnPassword (each token its bare name without a handler). Never stored or logged.
  QString RequestUrl(const QString &_url);
  // The view in layer units: the canvas taken to the map, unrotated, in the layer's system.
  TGIS_Extent ViewInLayerUnits() const;

protected:
  void StampAndReadConfig() override;

  // When not empty, the connector text read in place of the path.
  QString FPathEx;

private:
  // The connector's keys into the fields; raises on bad values.
  void readConnector(const TStringList &_entries);
  void buildLevels(const TStringList &_entries);
  bool drawRepeated(int32_t _level);

  QStringList lstUrl;
  int32_t iStartLevel = 0;
  int32_t iEndLevel = 20;
  int32_t iStartLevelForced = 0;
  int32_t iOffsetLevel = 0;
  int32_t iOffsetRow = 0;
  int32_t iOffsetColumn = 0;
  QString sFileExtension;
  int32_t iFormat = 0;
  int32_t iTilesOrder = 0;
  TGIS_Extent extTilesArea{0, 0, 0, 0};
  TGIS_Extent extLayer{0, 0, 0, 0};
  TGIS_Point ptTopLeft{0, 0};
  TPoint ptTileSize{256, 256};
  TPoint ptTilesCount{1, 1};
  int32_t iDpi = 96;
  QString FUserAgent;
  QString FProxyUrl;
  int32_t iTimeOut = 10000;
  std::unique_ptr<T_cache> oCache;
  int32_t iLastLevel = 0;
  std::vector<TGIS_LayerWebTileLod> lstLod;
};
