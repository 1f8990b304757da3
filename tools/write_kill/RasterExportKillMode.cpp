/*
 * Exports a bitmap in one of two versions and digests what is left on disk. Version 1 lays down
 * the old set, version 2 is written over it under the same name, and the summary lets recovery run
 * before it hashes the files. The versions differ in extent, coordinate system and pixels, so the
 * digests can tell old from new.
 */
#include "tools/write_kill/RasterExportKillMode.h"

#include "gis/core/GisFileReplacement.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/raster/GisFileBMP.h"
#include "platform/vcl/Bitmap.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// Large enough that the write takes a while, so that kills land in every part of it.
constexpr int32_t rasterWidth = 2048;
constexpr int32_t rasterHeight = 1024;
constexpr int32_t rasterTile = 512;
const QStringList rasterFiles{QStringLiteral("map.bmp"), QStringLiteral("map.BPW"), QStringLiteral("map.tab"),
                              QStringLiteral("map.bmp.prj")};

QString rasterPath(const QString &folder) { return QDir(folder).filePath(QStringLiteral("map.bmp")); }

// The export of a version: its own extent, system and colours.
void exportVersion(const QString &folder, int version)
{
  // Version 1 spans x 10 to 18 and version 2 spans 20 to 28. Both are 8 by 4 units, which over
  // 2048 by 1024 pixels keeps the pixels square.
  const TGIS_Extent extent = GisMakeExtent(10 * version, 20, 10 * version + 8, 24);
  TGIS_FileBMP writer(rasterPath(folder), extent, rasterWidth, rasterHeight, 90, 0, 300,
                      TGIS_CSFactory::ByEPSG(version == 1 ? 4326 : 3857));
  try {
    QImage tile(rasterTile, rasterTile, QImage::Format_RGB888);
    for (int32_t y = 0; y < rasterHeight; y += rasterTile)
      for (int32_t x = 0; x < rasterWidth; x += rasterTile) {
        // Red carries version and column, blue the row: the last tile of version 2 (x 1536, y 512)
        // gets 83, 90, 199.
        tile.fill(qRgb(40 * version + x / rasterTile, 90, 200 - y / rasterTile));
        TBitmap bitmap;
        bitmap.Assign(tile);
        writer.Write(x, y, bitmap);
      }
    writer.FinalizeWrite();
  } catch (...) {
    // An export that fails part-way is discarded before the exception goes on to the caller.
    writer.DiscardWrite();
    throw;
  }
}

} // namespace

void PrepareRasterExportKill(const QString &folder) { exportVersion(folder, 1); }

void WriteRasterExportKill(const QString &folder) { exportVersion(folder, 2); }

QByteArray SummariseRasterExportKill(const QString &folder)
{
  GisRecoverReplacedFiles(rasterPath(folder));
  QByteArray summary;
  for (const QString &name : rasterFiles) {
    QFile file(QDir(folder).filePath(name));
    summary += name.toUtf8() + ' ';
    summary += file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()
                                              : QByteArray("(missing)");
    summary += '\n';
  }
  return summary;
}
