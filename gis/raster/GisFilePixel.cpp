#include "gis/raster/GisFilePixel.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisException.h"
#include "gis/core/GisFileReplacement.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisLogging.h"
#include "gis/core/GisReadOnlyFile.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsMapinfoCoordSys.h"
#include "gis/raster/GisFileTAB.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FileStream.h"
#include "platform/vcl/Bitmap.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace {

constexpr int32_t FilePixelMaxTile = 1024;
// Side files are written in the code page that every reader of them assumes.
constexpr int32_t SideFileCodePage = 1252;

// Whether both files hold the same bytes; coordinate-system files are small, so files larger than
// any of them are never read.
bool SameFileBytes(const QString &_first, const QString &_second)
{
  constexpr qint64 LargestPrjFile = 1 << 20;
  QFile first(_first);
  QFile second(_second);
  if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size() ||
      first.size() > LargestPrjFile)
    return false;
  return first.readAll() == second.readAll();
}

} // namespace

void GisCheckWriterSize(int32_t _width, int32_t _height, int64_t _maxSide, int64_t _maxBytes, int64_t _bytesPerPixel)
{
  const auto refuse = [](const char *_what) { GisRaiseBadWriterParam(QString::fromLatin1(_what)); };
  if (_width < 0 || (_maxSide > 0 && _width > _maxSide))
    refuse("width");
  if (_height < 0 || (_maxSide > 0 && _height > _maxSide))
    refuse("height");
  if (_maxBytes > 0 && _bytesPerPixel * int64_t(_width) * int64_t(_height) > _maxBytes)
    refuse("size");
}

void GisRaiseBadWriterParam(const QString &_what)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), _what, 0);
}

std::vector<TGIS_RasterTablePoint> GisRasterTablePoints(const TGIS_Extent &_extent, int32_t _width, int32_t _height)
{
  const TGIS_Point topLeft{_extent.XMin, _extent.YMax};
  const TGIS_Point topRight{_extent.XMax, _extent.YMax};
  const TGIS_Point bottomRight{_extent.XMax, _extent.YMin};
  return {{topLeft, 0, 0}, {topRight, _width, 0}, {bottomRight, _width, _height}};
}

TGIS_FilePixel::TGIS_FilePixel() : FReplacement(std::make_unique<TGIS_FileReplacement>()) {}

TGIS_FilePixel::TGIS_FilePixel(const TCapabilitiesFiller &_capabilities)
    : FReplacement(std::make_unique<TGIS_FileReplacement>())
{
  if (_capabilities)
    _capabilities(FCapabilities);
}

TGIS_FilePixel::TGIS_FilePixel(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height)
    : TGIS_FilePixel(_path, _extent, _width, _height, 90, 0, 300, nullptr)
{
}

TGIS_FilePixel::TGIS_FilePixel(const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height,
                               int32_t _compression, int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
    : FReplacement(std::make_unique<TGIS_FileReplacement>())
{
  construct({}, _path, _extent, _width, _height, _compression, _subformat, _dpi, _cs);
}

TGIS_FilePixel::TGIS_FilePixel(const TCapabilitiesFiller &_capabilities, const QString &_path,
                               const TGIS_Extent &_extent, int32_t _width, int32_t _height, int32_t _compression,
                               int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
    : FReplacement(std::make_unique<TGIS_FileReplacement>())
{
  construct(_capabilities, _path, _extent, _width, _height, _compression, _subformat, _dpi, _cs);
}

TGIS_FilePixel::~TGIS_FilePixel() = default;

void TGIS_FilePixel::construct(const TCapabilitiesFiller &_capabilities, const QString &_path,
                               const TGIS_Extent &_extent, int32_t _width, int32_t _height, int32_t _compression,
                               int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs)
{
  GisCheckWriterSize(_width, _height, 0, 0);
  FCapabilities.clear();
  if (_capabilities)
    _capabilities(FCapabilities);
  FPath = _path;
  FWidth = _width;
  FExtent = _extent;
  FHeight = _height;
  FWriteTileWidth = std::min(_width, FilePixelMaxTile);
  FWriteTileHeight = FWriteTileWidth;
  FCompression = std::clamp(_compression, 0, 100);
  FDpi = std::max(_dpi, 10);
  FPixelFormat = pf24bit;
  const auto chosen = std::find_if(FCapabilities.begin(), FCapabilities.end(),
                                   [_subformat](const auto &c) { return c->Subformat() == _subformat; });
  if (chosen == FCapabilities.end())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPIXELFORMAT), QString(), 0);
  FCapability = chosen->get();
  FCS = _cs;
  if (!GisIsSqlLayerConfig(FPath)) {
    // A read-only picture is refused before any of its set is written; its side files are
    // refused as their turn comes, before the switch.
    GisRefuseReadOnlyFile(FPath);
    // A switch of this file that a stopped process left half done is undone before anything new.
    FReplacement->AnchorMarkerAt(FPath);
    GisRecoverReplacedFiles(FPath);
  }
  if (!GisIsSqlLayerConfig(FPath))
    writeCoordinateSystemFiles();
}

void TGIS_FilePixel::writeCoordinateSystemFiles()
{
  const QString own = FPath + QStringLiteral(".prj");
  const QString shared = ChangeFileExt(FPath, QStringLiteral(".prj"));
  // A "<name>.prj" that says what our "<path>.prj" said was written with it and follows it; any
  // other belongs to someone else (a shapefile of the same name) and stays.
  const bool sharedIsOurs = shared != own && shared != FPath && (!QFile::exists(shared) || SameFileBytes(shared, own));
  // The viewer's unknown system (code 0) is a system all the same, but no file describes it: the
  // files that described the old raster's system go with it, so that none places the new one.
  if (!FCS || FCS->EPSG() == 0) {
    RemoveAtSwitch(own);
    if (sharedIsOurs && QFile::exists(own))
      RemoveAtSwitch(shared);
    return;
  }
  FCS->SaveAsWKTFile(WritePath(own), own);
  if (sharedIsOurs)
    FCS->SaveAsWKTFile(WritePath(shared), shared);
}

QString TGIS_FilePixel::WritePath(const QString &_target)
{
  GisRefuseReadOnlyFile(_target);
  return FReplacement->TemporaryFor(_target);
}

void TGIS_FilePixel::RemoveAtSwitch(const QString &_target)
{
  GisRefuseReadOnlyFile(_target);
  FReplacement->RemoveAtSwitch(_target);
}

std::unique_ptr<TFileStream> TGIS_FilePixel::CreateWriteStream(const QString &_target)
{
  auto stream = std::make_unique<TFileStream>(WritePath(_target), fmCreate);
  stream->NameInErrors(_target);
  return stream;
}

void TGIS_FilePixel::WriteWholeFile(const QString &_target, const QByteArray &_bytes)
{
  const std::unique_ptr<TFileStream> stream = CreateWriteStream(_target);
  stream->WriteBuffer(_bytes.constData(), _bytes.size());
  stream->Finish();
}

void TGIS_FilePixel::writeSideFile(const QString &_target, const QString &_text)
{
  WriteWholeFile(_target, GisWideToCodePage(_text, SideFileCodePage));
}

void TGIS_FilePixel::CommitWrite() { FReplacement->Commit(); }

void TGIS_FilePixel::FinalizeWrite() { CommitWrite(); }

void TGIS_FilePixel::DiscardWrite() { FReplacement->Discard(); }

int32_t TGIS_FilePixel::WriteLine(const uint8_t *, int32_t, int32_t, int32_t) { return 0; }

void TGIS_FilePixel::Write(int32_t _x, int32_t _y, TBitmap &_bitmap)
{
  // Rows go out as BGR triplets: a bitmap of another format is written from a 24-bit copy.
  TBitmap converted;
  TBitmap *source = &_bitmap;
  if (_bitmap.PixelFormat() != pf24bit) {
    converted.Assign(_bitmap);
    converted.SetPixelFormat(pf24bit);
    source = &converted;
  }
  const int32_t rows = std::min(source->Height(), FHeight - _y);
  const int32_t columns = std::min(source->Width(), FWidth - _x);
  if (columns <= 0)
    return;
  for (int32_t r = 0; r < rows; ++r)
    WriteLine(source->ScanLine(r), _y + r, 3 * _x, 3 * columns);
}

void TGIS_FilePixel::WriteGeoreferenceFiles(const TGIS_Extent &_extent, const QString &_worldExt,
                                            TGIS_CSCoordinateSystem *_cs)
{
  const QString crlf = QStringLiteral("\r\n");
  const double px = (_extent.XMax - _extent.XMin) / FWidth;
  const double py = (_extent.YMax - _extent.YMin) / FHeight;
  const QStringList world{GisFloatToStrDot(px),
                          QStringLiteral("0"),
                          QStringLiteral("0"),
                          GisFloatToStrDot(-py),
                          GisFloatToStrDot(_extent.XMin + px / 2),
                          GisFloatToStrDot(_extent.YMax - py / 2)};
  writeSideFile(ChangeFileExt(FPath, _worldExt), world.join(crlf) + crlf);

  // A "<name>.tab" that is no raster table of this picture belongs to someone else (a vector
  // table of the same name) and stays as it is.
  const QString tablePath = ChangeFileExt(FPath, QStringLiteral(".tab"));
  if (QFile::exists(tablePath) && !GisIsRasterTableOf(tablePath, FPath)) {
    qCWarning(GisLog).noquote() << QStringLiteral("\"%1\" is no raster table of \"%2\": it is left as it is, and "
                                                  "no raster table is written")
                                       .arg(GisPathForDisplay(tablePath), GisExtractFileName(FPath));
    return;
  }
  // The table's points come from the writer's own extent.
  const std::vector<TGIS_RasterTablePoint> points = GisRasterTablePoints(FExtent, FWidth, FHeight);
  QString coordsys;
  GisCSToMapInfoCoordSys(_cs, coordsys);
  QString table = QStringLiteral("!table\r\n!version 300\r\n!charset WindowsLatin1\r\n\r\nDefinition Table\r\n"
                                 "  File \"%1\"\r\n  Type \"RASTER\"\r\n")
                      .arg(GisExtractFileName(FPath));
  for (std::size_t i = 0; i < points.size(); ++i)
    table += QStringLiteral("  (%1,%2) (%3,%4) Label \"Pt%5\"%6\r\n")
                 .arg(GisFloatToStrDot(points[i].Map.X), GisFloatToStrDot(points[i].Map.Y))
                 .arg(points[i].Column)
                 .arg(points[i].Row)
                 .arg(i + 1)
                 .arg(i + 1 < points.size() ? QStringLiteral(",") : QString());
  table += QStringLiteral("  %1 ").arg(coordsys);
  writeSideFile(tablePath, table);
}
