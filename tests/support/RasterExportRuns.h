#pragma once

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/raster/GisFileBMP.h"
#include "gis/raster/GisFileFLT.h"
#include "gis/raster/GisFileGRD.h"
#include "gis/raster/GisFileJPEGWriter.h"
#include "gis/raster/GisFilePNG.h"
#include "platform/vcl/Bitmap.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>

#include <functional>
#include <memory>
#include <vector>

// The raster writers of the export, each run as the viewer's export runs it: made, given its
// tiles, finished, and discarded when anything fails. Tests of all-or-nothing writes drive every
// kind the same way and compare the folder before and after.

struct TRasterWriterKind
{
  const char *Name;
  const char *FileName;
  bool Grid;
  std::function<std::unique_ptr<TGIS_FilePixel>(const QString &, const TGIS_Extent &, int32_t, int32_t,
                                                TGIS_CSCoordinateSystem *)>
      Make;
};

template <typename TWriter> std::unique_ptr<TGIS_FilePixel> MakeRasterWriter(
    const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height, TGIS_CSCoordinateSystem *_cs)
{
  return std::make_unique<TWriter>(_path, _extent, _width, _height, 90, 0, 300, _cs);
}

inline const std::vector<TRasterWriterKind> &RasterWriterKinds()
{
  static const std::vector<TRasterWriterKind> kinds{
      {"BMP", "map.bmp", false, &MakeRasterWriter<TGIS_FileBMP>},
      {"PNG", "map.png", false, &MakeRasterWriter<TGIS_FilePNG>},
      {"JPEG", "map.jpg", false, &MakeRasterWriter<TGIS_FileJPEG>},
      {"FLT", "map.flt", true, &MakeRasterWriter<TGIS_FileFLT>},
      {"GRD", "map.grd", true, &MakeRasterWriter<TGIS_FileGRD>},
  };
  return kinds;
}

// How far a run goes: to the end, or given up (the export's cancel) before or after finishing.
enum class TRasterRunEnd { Finish, CancelBeforeFinish, CancelAfterFinish };

// Version 1 and 2 differ in every file: extent, size, coordinate system and values.
inline void RunRasterExport(const TRasterWriterKind &_kind, const QString &_path, int _version,
                            TRasterRunEnd _end = TRasterRunEnd::Finish)
{
  const int32_t width = 3 + _version, height = 2 + _version;
  const TGIS_Extent extent = GisMakeExtent(10 * _version, 20, 10 * _version + width, 20 + height);
  TGIS_CSCoordinateSystem *cs = TGIS_CSFactory::ByEPSG(_version == 1 ? 4326 : 3857);
  std::unique_ptr<TGIS_FilePixel> writer;
  try {
    writer = _kind.Make(_path, extent, width, height, cs);
    if (_kind.Grid) {
      writer->WriteGrid(0, 0, TGIS_GridArray(std::size_t(height), TGIS_SingleArray(std::size_t(width), 1.5f * _version)));
    } else {
      QImage image(width, height, QImage::Format_RGB888);
      image.fill(_version == 1 ? qRgb(200, 30, 40) : qRgb(20, 90, 240));
      TBitmap tile;
      tile.Assign(image);
      writer->Write(0, 0, tile);
    }
    if (_end == TRasterRunEnd::CancelBeforeFinish) {
      writer->DiscardWrite();
      return;
    }
    writer->FinalizeWrite();
    if (_end == TRasterRunEnd::CancelAfterFinish)
      writer->DiscardWrite();
  } catch (...) {
    if (writer)
      writer->DiscardWrite();
    throw;
  }
}

// Every entry of a folder, a file by its bytes and a folder by a mark.
inline QMap<QString, QByteArray> FolderSnapshot(const QString &_folder)
{
  QMap<QString, QByteArray> entries;
  const QDir dir(_folder);
  for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    QFile file(info.filePath());
    entries.insert(info.fileName(),
                   info.isDir() ? QByteArrayLiteral("<folder>") : (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>")));
  }
  return entries;
}
