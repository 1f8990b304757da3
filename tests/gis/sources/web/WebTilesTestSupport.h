#pragma once

#include "gis/sources/web/GisLayerWebTiles.h"
#include "gis/core/GisMemoryStream.h"
#include "gis/sources/web/GisWebTileCache.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Web-tile layers made from inline connectors, off-screen viewers that draw them, and tile
// pictures for the canned answers of the test servers.

// An inline connector (one line, entries joined by "\n" escapes) of the entries after
// Storage=WEBTILES.
inline QString WebTilesConnector(const QStringList &_entries)
{
  return (QStringList{QStringLiteral("Storage=WEBTILES")} + _entries).join(QStringLiteral("\\n"));
}

inline std::unique_ptr<TGIS_LayerWebTiles> WebTilesLayer(const QStringList &_entries)
{
  auto layer = std::make_unique<TGIS_LayerWebTiles>();
  layer->SetPath(WebTilesConnector(_entries));
  layer->SetName(QStringLiteral("tiles"));
  return layer;
}

// A square pyramid over 0..1024 in both directions with 256-pixel tiles: level L has 2^L x 2^L
// tiles of 1024 / 2^L units, so a viewer of 256 x 2^L pixels over the whole square shows level L.
inline QStringList WebTilesSquare(const QString &_url, const QStringList &_more = {})
{
  return QStringList{QStringLiteral("Url1=") + _url, QStringLiteral("Space=CUSTOM"), QStringLiteral("XMin=0"),
                     QStringLiteral("YMin=0"), QStringLiteral("XMax=1024"), QStringLiteral("YMax=1024"),
                     QStringLiteral("Format=png"), QStringLiteral("EndLevel=5")} +
         _more;
}

// An off-screen viewer of the size with a white background; the layer is added to it (and opened).
struct TWebTilesView
{
  std::unique_ptr<TGIS_ViewerBmp> Viewer;
  TGIS_LayerWebTiles *Layer = nullptr;

  TWebTilesView(int _width, int _height, std::unique_ptr<TGIS_LayerWebTiles> _layer, int _epsg = 0)
      : Viewer(std::make_unique<TGIS_ViewerBmp>(_width, _height))
  {
    Viewer->SetColor(TColor(0xFFFFFF));
    Viewer->SetRestrictedDrag(false);
    if (_epsg > 0)
      Viewer->SetCSByEPSG(_epsg);
    Layer = _layer.get();
    Viewer->Add(std::move(_layer));
  }

  QImage Draw(const TGIS_Extent &_extent)
  {
    Viewer->SetVisibleExtent(_extent);
    Viewer->Draw();
    return Viewer->Bitmap()->Image().convertToFormat(QImage::Format_RGB32);
  }

  T_cache &Cache() const { return *Layer->Cache(); }
};

// A tile picture of one colour, with a darker square in its top-left corner so that misplaced
// tiles show.
inline QByteArray WebTilePng(QRgb _color, int _size = 256)
{
  QImage image(_size, _size, QImage::Format_RGB32);
  image.fill(_color);
  for (int y = 0; y < _size / 8; ++y)
    for (int x = 0; x < _size / 8; ++x)
      image.setPixel(x, y, qRgb(qRed(_color) / 2, qGreen(_color) / 2, qBlue(_color) / 2));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Polls until _done or the time passes; whether _done came.
inline bool WebTilesWaitFor(const std::function<bool()> &_done, int _milliseconds)
{
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(_milliseconds);
  while (!_done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The cached tile of the level and numbers; nil when not cached.
inline const T_subLayer *WebTileOf(const T_cache &_cache, int32_t _level, int32_t _x, int32_t _y)
{
  for (const auto &tile : _cache.Tiles())
    if (tile->iLevel == _level && tile->iX == _x && tile->iY == _y)
      return tile.get();
  return nullptr;
}
