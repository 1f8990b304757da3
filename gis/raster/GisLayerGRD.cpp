// The grid layer's construction, probe and opening, and the rows, values and cells it serves.
// The header forms are read in GisLayerGRDHeader.cpp, the values in GisLayerGRDValues.cpp.

#include "gis/raster/GisLayerGRD.h"

#include "gis/core/GisBufferedFileStream.h"
#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

TGIS_LayerGRD::TGIS_LayerGRD()
{
  FSubType |= gisLayerSubTypePersistent;
  FIsGridImage = true;
  FIsNativeGridImage = true;
  FBandsCount = 1;
}

TGIS_LayerGRD::~TGIS_LayerGRD() { releaseData(); }

// Drops the grid in either storage form, the values in memory or the row positions with their open
// stream.
void TGIS_LayerGRD::releaseData()
{
  Dormant();
  arGrid.clear();
  rowsPos.clear();
  firstCol.clear();
  gridStream.reset();
}

// Accepts a file by its first bytes, not its extension alone. A path that does not exist passes
// this check and is left to the base class.
bool TGIS_LayerGRD::PreRecognize(const QString &_path, QString &_replacement)
{
  bool accepted = true;
  if (GisFileExists(_path)) {
    // An Arc/Info grid or header may begin with blanks before its first keyword.
    const bool floatGrid = GisIsFloatGridPath(_path);
    const bool blanksFirst =
        floatGrid || QFileInfo(_path).suffix().compare(QStringLiteral("asc"), Qt::CaseInsensitive) == 0;
    // A float grid has its keywords in a separate header file, so that one is read instead of the
    // binary values.
    QFile file(floatGrid ? GisFloatGridHeaderPath(_path) : _path);
    QByteArray start;
    // Ten bytes leave room for up to six blanks before the four letters of NCOL. A file that
    // cannot be opened leaves start empty and is refused.
    if (file.open(QIODevice::ReadOnly))
      start = file.read(blanksFirst ? 10 : 4);
    const QString head = QString::fromLatin1(start).trimmed().toUpper();
    accepted = head.contains(QStringLiteral("NCOL")) ||
               (!floatGrid && (head == QStringLiteral("DSBB") || head == QStringLiteral("DSRB") ||
                               head == QStringLiteral("DSAA")));
  }
  // The base class is called first so that it runs, and can set _replacement, even when the
  // signature was refused.
  return TGIS_LayerPixel::PreRecognize(_path, _replacement) && accepted;
}

[[noreturn]] void TGIS_LayerGRD::raiseReadError() const
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), Path(), 0);
}

// Opens the file, reads header and values, and sets up the bitmap description before the base
// class reads its configuration. A wrong extension or a file that cannot be opened raises a read
// error, while a broken header gives an empty layer.
void TGIS_LayerGRD::StampAndReadConfig()
{
  TGIS_Viewer *viewer = Viewer();
  if (viewer)
    viewer->BusyPrepare(viewer, Format(GisLocalizedText(GIS_RS_BUSY_READ), {Name()}));
  try {
    const QString extension = QFileInfo(Path()).suffix().toUpper();
    fileName = (extension == QStringLiteral("GRD") || extension == QStringLiteral("AGR") ||
                extension == QStringLiteral("ASC") || extension == QStringLiteral("FLT"))
                   ? Path()
                   : QString();
    if (fileName.isEmpty())
      raiseReadError();
    try {
      // Whatever the stream's own exception was, the caller gets the layer's read error with its
      // path.
      gridStream = std::make_unique<TGIS_BufferedFileStream>(fileName, gisStreamRead);
    } catch (const Exception &) {
      raiseReadError();
    }

    THeader header;
    const bool headerRead = readHeader(header);
    if (headerRead)
      placeGrid(header);
    else
      scaleX = scaleY = 0;

    // Rows come out as 24-bit colour.
    realBitCount = 24;
    colorsNo = 0;
    infoHeader = BITMAPINFOHEADER{};
    infoHeader.biSize = 40;
    infoHeader.biPlanes = 1;
    infoHeader.biBitCount = 24;
    infoHeader.biWidth = FBitWidth;
    infoHeader.biHeight = FBitHeight;
    realLineWidth = intLineWidth = 3 * FBitWidth;
    // One row of values, used by rowValues when rows are read from the file on demand.
    lineBuffer.assign(std::size_t(FBitWidth), FNoDataValue);

    // Two zeros mean that no range is known. The inverted limits let the first real value replace
    // both ends.
    if (FMinZ == 0 && FMaxZ == 0) {
      FMaxZ = -3.4e38f;
      FMinZ = 3.4e38f;
    }
    if (headerRead)
      readGridData();
    // Still no usable range, so it is taken from the values in memory. In row-offset mode arGrid
    // does not serve the rows, and the inverted limits stay. The negated test also catches NaN.
    if (!(FMaxZ > FMinZ)) {
      FMaxZ = -3.4e38f;
      FMinZ = 3.4e38f;
      if (!rowOffsetMode)
        RecalcMinMax();
    }

    TGIS_LayerPixel::StampAndReadConfig();
    // Done after the base class call, so that nothing set there outlasts the empty extent.
    if (!headerRead) {
      // A broken header opens the layer with nothing in it.
      TGIS_LayerAbstract::SetExtent(TGIS_Extent{0, 0, 0, 0});
      scaleX = scaleY = 0;
    }
    if (GisFileExists(fileName))
      FAge = QFileInfo(fileName).lastModified();

    if (form == TGridForm::ArcInfoFloat)
      FFileInfo = QStringLiteral("Arc/Info Binary Float Grid Format (FLT)\r\n%1 x %2").arg(FBitWidth).arg(FBitHeight);
    else if (isBinary)
      FFileInfo = QStringLiteral("Golden Software %1 Binary Grid Format (GRD)\r\n%2 x %3")
                      .arg(surferVersion)
                      .arg(FBitWidth)
                      .arg(FBitHeight);
    else if (form == TGridForm::SurferAscii)
      FFileInfo = QStringLiteral("Golden Software Surfer ASCII Grid Format (GRD)\r\n%1 x %2").arg(FBitWidth).arg(FBitHeight);
    else
      FFileInfo = QStringLiteral("Arc/Info ASCII Grid Format (GRD)\r\n%1 x %2").arg(FBitWidth).arg(FBitHeight);

    // In row-offset mode rowValues still reads from this stream later; otherwise the values are in
    // arGrid and the file can be closed.
    if (!rowOffsetMode)
      gridStream.reset();
  } catch (...) {
    // Each BusyPrepare needs its BusyRelease, so the error path gives it back as well before
    // passing the exception on.
    gridStream.reset();
    if (viewer)
      viewer->BusyRelease(viewer);
    throw;
  }
  if (viewer)
    viewer->BusyRelease(viewer);
}

// Takes size, value range and no-data value from the header and works out the extent. The header
// gives positions in three ways: the centre of the lower-left cell, the outer nodes, or the
// lower-left corner.
void TGIS_LayerGRD::placeGrid(const THeader &_header)
{
  FBitWidth = int32_t(_header.columns);
  FBitHeight = int32_t(_header.rows);
  FCellWidth = FBitWidth;
  FCellHeight = FBitHeight;
  FMinZ = float(_header.minZ);
  FMaxZ = float(_header.maxZ);
  if (_header.hasNoData) {
    FNoDataValue = _header.noData;
    PixelParams()->SetGridNoValue(FNoDataValue);
    MarkBlackTransparent();
  }
  double xScale = _header.xScale;
  double yScale = _header.yScale;
  // Without a row spacing the cells are square, and the negative sign makes rows run from the top
  // down.
  if (yScale == 0)
    yScale = -xScale;
  scaleX = xScale;
  scaleY = yScale;
  const double width = std::abs(xScale) * double(FBitWidth);
  const double height = std::abs(yScale) * double(FBitHeight);
  TGIS_Extent extent;
  // A centre lies half a cell inside the edge: centre 100 with spacing 10 puts XMin at 95, and 4
  // columns put XMax at 135. Each axis is decided by itself, so one may give a centre and the
  // other a corner.
  if (_header.hasCentreX || _header.hasCentreY) {
    extent.XMin = _header.hasCentreX ? _header.xCentre - std::abs(xScale) / 2 : _header.xLow;
    extent.YMin = _header.hasCentreY ? _header.yCentre - std::abs(yScale) / 2 : _header.yLow;
    extent.XMax = extent.XMin + width;
    extent.YMax = extent.YMin + height;
  } else if (form != TGridForm::ArcInfoAscii && form != TGridForm::ArcInfoFloat) {
    // Node positions: the outer cells reach half a spacing past the outer nodes.
    extent.XMin = _header.xLow - xScale / 2;
    // Nodes from 0 to 30 at spacing 10 are 4 columns and cover -5 to 35. For Y the spacing is
    // normally negative, so subtracting half of it moves YMax up.
    extent.XMax = _header.xHigh + xScale / 2;
    extent.YMax = _header.yHigh - yScale / 2;
    extent.YMin = _header.yLow + yScale / 2;
  } else {
    extent.XMin = _header.xLow;
    extent.YMin = _header.yLow;
    extent.XMax = extent.XMin + width;
    extent.YMax = extent.YMin + height;
  }
  TGIS_LayerPixel::SetExtent(extent);
}

// Only widens the present range, so the caller sets the inverted limits first. If every cell is
// no-data they remain.
void TGIS_LayerGRD::RecalcMinMax()
{
  for (const TGIS_SingleArray &row : arGrid)
    for (float value : row) {
      if (isNoData(value))
        continue;
      FMinZ = std::min(FMinZ, value);
      FMaxZ = std::max(FMaxZ, value);
    }
}

// --- Rows, values and cells --------------------------------------------------------------------

const float *TGIS_LayerGRD::rowValues(int32_t _row, int32_t _last)
{
  if (_row < 0 || _row >= FBitHeight)
    return nullptr;
  // Rows in memory are returned as they are, complete, whatever _last says.
  if (!rowOffsetMode)
    return std::size_t(_row) < arGrid.size() ? arGrid[std::size_t(_row)].data() : nullptr;
  // Reads the row up to _last into the shared lineBuffer. The next call overwrites it, so callers
  // must use or copy the values before asking for another row.
  readOffsetRow(_row, std::min(_last, FBitWidth - 1));
  return lineBuffer.data();
}

// _start and _bytes count bytes of 24-bit colour, three per cell. The values come from rowValues
// and are coloured straight into _buffer.
int32_t TGIS_LayerGRD::ReadBitmapLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes)
{
  if (_start < 0 || _bytes <= 0)
    return 0;
  const int32_t first = _start / 3;
  // Clips at the right edge: with 100 columns, _start 285 and 30 bytes begin at cell 95 and leave
  // 5 cells, not 10.
  const int32_t count = std::min(_bytes / 3, FBitWidth - first);
  if (count <= 0)
    return 0;
  const float *values = rowValues(_linenr, first + count - 1);
  if (!values)
    return 0;
  GridValuesToColors(values + first, count, _buffer);
  return _bytes;
}

// Copies raw values, no-data included, and returns how many cells were written. This is fewer than
// _count at the right edge and 0 for a row outside the grid.
int32_t TGIS_LayerGRD::ReadGridLineInternal(float *_buffer, int32_t _line, int32_t _left, int32_t _count)
{
  if (!_buffer || _left < 0 || _line < 0 || _line >= FBitHeight)
    return 0;
  const int32_t count = std::min(_count, FBitWidth - _left);
  if (count <= 0)
    return 0;
  const float *values = rowValues(_line, _left + count - 1);
  if (!values)
    return 0;
  std::copy_n(values + _left, count, _buffer);
  return count;
}

bool TGIS_LayerGRD::ReadPixelValue(const TPoint &_cell, TGIS_DoubleArray &_values)
{
  if (_cell.X < 0 || _cell.Y < 0 || _cell.X >= FBitWidth || _cell.Y >= FBitHeight || _values.empty())
    return false;
  // Passing the column as the last one needed spares row-offset mode from reading the rest of the
  // row.
  const float *values = rowValues(_cell.Y, _cell.X);
  if (!values)
    return false;
  const float value = values[_cell.X];
  // The value is stored even when it is no-data; only the return value tells the caller not to use
  // it.
  _values[0] = value;
  return !isNoData(value);
}
