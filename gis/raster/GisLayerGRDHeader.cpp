// The grid layer's headers: the form from the first four bytes, then the header of that form.
// A header that is cut short or holds counts that are not integers is broken (the layer opens
// empty); one whose sections point past the file raises the read error.

#include "gis/raster/GisLayerGRD.h"

#include "gis/core/GisBufferedFileStream.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisUtilsNumbers.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// Surfer's mark for a node without a value.
constexpr float GrdSurferBlank = 1.70141e38f;
// Wider rows than this cannot be delivered as colour rows (3 bytes a cell in 32-bit counts).
constexpr int64_t GrdMaxColumns = std::numeric_limits<int32_t>::max() / 4;
// Row numbers are int32_t in the loops that load the values, so a larger count could not be
// addressed.
constexpr int64_t GrdMaxRows = std::numeric_limits<int32_t>::max();

// Copies raw bytes, so T must be laid out exactly as in the file. A short read returns false and
// may leave the value partly filled; callers then give up on the header.
template <typename T>
bool GrdReadExact(TStream &_stream, T &_value)
{
  return _stream.Read(&_value, int32_t(sizeof(T))) == int32_t(sizeof(T));
}

// The whole token must be an integer: "120" gives 120, while "120.0" or an empty token at the end
// of the file gives no count.
std::optional<int64_t> GrdParseCount(const QString &_token)
{
  bool ok = false;
  const qlonglong value = _token.toLongLong(&ok);
  if (!ok)
    return std::nullopt;
  return int64_t(value);
}

// Turns the parser's exception into an empty result, so that a bad number makes the header broken
// instead of escaping from the reader. Infinities and NaN are refused as well, since they would
// spread into the scales and the extent.
std::optional<double> GrdParseNumber(const QString &_token)
{
  try {
    const double value = GisStrToFloatAnySep(_token);
    if (!std::isfinite(value))
      return std::nullopt;
    return value;
  } catch (const Exception &) {
    return std::nullopt;
  }
}

// Tells keywords from values: "-9999" and ".5" do not start with a letter, but "nan" does, so
// callers that may meet values must test for it separately.
bool GrdStartsWithLetter(const QString &_token)
{
  if (_token.isEmpty())
    return false;
  const QChar c = _token.front();
  return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Node spacing along one axis: n nodes from low to high are (high - low) / (n - 1) apart. A single
// node has no spacing of its own: it is given the whole span, or 1 when there is none.
double GrdNodeSpacing(double _low, double _high, int64_t _count)
{
  // Eleven nodes from 0 to 100 are 10 apart, not 100 / 11. The test also keeps a single node from
  // dividing by zero.
  if (_count > 1)
    return (_high - _low) / double(_count - 1);
  return _high > _low ? _high - _low : 1.0;
}

// Besides keeping counts in range for int32_t, these limits keep columns * rows * 8 below 2^63, so
// byte sizes can be computed in int64_t without overflow.
bool GrdCountsUsable(int64_t _columns, int64_t _rows)
{
  return _columns > 0 && _rows > 0 && _columns <= GrdMaxColumns && _rows <= GrdMaxRows;
}

} // namespace

QString GisFloatGridHeaderPath(const QString &_path)
{
  return GisLocateFile(ChangeFileExt(_path, QStringLiteral(".hdr")));
}

bool GisIsFloatGridPath(const QString &_path)
{
  return QFileInfo(_path).suffix().compare(QStringLiteral("flt"), Qt::CaseInsensitive) == 0;
}

bool TGIS_LayerGRD::readHeader(THeader &_header)
{
  // The extension decides here, before any byte is read: a float grid holds bare values and has no
  // mark at its start.
  if (GisIsFloatGridPath(fileName))
    return readFloatGridHeader(_header);
  char magic[4] = {};
  const int32_t got = gridStream->Read(magic, 4);
  // Only the bytes actually read are compared, so a file shorter than four bytes matches no mark
  // and falls through to the ASCII reader.
  const QString start = QString::fromLatin1(magic, got).toUpper();
  // Each reader starts from the beginning again; the Surfer structures include the four mark
  // bytes.
  gridStream->SetPosition(0);
  if (start == QStringLiteral("DSBB")) {
    form = TGridForm::Surfer6;
    isBinary = true;
    surferVersion = 6;
    return readSurfer6Header(_header);
  }
  if (start == QStringLiteral("DSRB")) {
    form = TGridForm::Surfer7;
    isBinary = true;
    surferVersion = 7;
    return readSurfer7Header(_header);
  }
  // Surfer ASCII grids take this path too: the keyword reader meets "DSAA" as its first token and
  // hands over to readSurferAsciiHeader, which corrects the form.
  form = TGridForm::ArcInfoAscii;
  return readArcInfoHeader(_header, *gridStream, false);
}

bool TGIS_LayerGRD::readFloatGridHeader(THeader &_header)
{
  form = TGridForm::ArcInfoFloat;
  isBinary = true;
  dataPosition = 0;
  std::unique_ptr<TGIS_BufferedFileStream> tokens;
  try {
    // The header is read through a stream of its own, which closes on return, while gridStream
    // stays on the values. A header that cannot be opened raises the read error rather than
    // leaving an empty layer.
    tokens = std::make_unique<TGIS_BufferedFileStream>(GisFloatGridHeaderPath(fileName), gisStreamRead);
  } catch (const Exception &) {
    raiseReadError();
  }
  return readArcInfoHeader(_header, *tokens, true);
}

bool TGIS_LayerGRD::readSurfer6Header(THeader &_header)
{
#pragma pack(push, 1)
  struct
  {
    char magic[4];
    uint16_t columns;
    uint16_t rows;
    double xLow, xHigh, yLow, yHigh, zLow, zHigh;
  } head{};
#pragma pack(pop)
  // 4 + 2 * 2 + 6 * 8 = 56 bytes: the structure is read straight from the file, and the values
  // begin right behind it, as dataPosition says below.
  static_assert(sizeof head == 56);
  if (!GrdReadExact(*gridStream, head))
    return false;
  // The file starts with the southernmost row. The value readers therefore put file row k into row
  // FBitHeight - 1 - k; with 10 rows the first one read becomes row 9.
  reversedRowOrder = true;
  _header.columns = head.columns;
  _header.rows = head.rows;
  _header.xLow = head.xLow;
  _header.xHigh = head.xHigh;
  _header.yLow = head.yLow;
  _header.yHigh = head.yHigh;
  _header.minZ = head.zLow;
  _header.maxZ = head.zHigh;
  _header.hasNoData = true;
  _header.noData = GrdSurferBlank;
  if (!GrdCountsUsable(_header.columns, _header.rows))
    return false;
  _header.xScale = GrdNodeSpacing(head.xLow, head.xHigh, _header.columns);
  // Negative because row numbers grow southwards while y grows northwards.
  _header.yScale = -GrdNodeSpacing(head.yLow, head.yHigh, _header.rows);
  dataPosition = 56;
  return true;
}

bool TGIS_LayerGRD::readSurfer7Header(THeader &_header)
{
  const int64_t size = gridStream->Size();
  struct TSection
  {
    char id[4];
    int32_t length;
  } section{};
  static_assert(sizeof section == 8);
  int32_t version = 0;
  if (!GrdReadExact(*gridStream, section) || !GrdReadExact(*gridStream, version))
    return false;
  // Sections before "GRID" are skipped by their length. Each pass consumes at least the eight
  // header bytes, so the loop ends at "GRID", at a failed read or at the read error.
  for (;;) {
    if (!GrdReadExact(*gridStream, section))
      return false;
    if (std::memcmp(section.id, "GRID", 4) == 0)
      break;
    // Added in 64 bits so that a huge length cannot overflow. A negative one is refused, as it
    // would move back and could repeat the same sections forever.
    const int64_t next = gridStream->Position() + int64_t(section.length);
    if (section.length < 0 || next > size)
      raiseReadError();
    gridStream->SetPosition(next);
  }
#pragma pack(push, 1)
  struct
  {
    int32_t rows, columns;
    double xLL, yLL, xSize, ySize, zMin, zMax, rotation, blank;
  } grid{};
#pragma pack(pop)
  static_assert(sizeof grid == 72);
  if (section.length < int32_t(sizeof grid) || !GrdReadExact(*gridStream, grid))
    return false;
  // The data section follows the grid section, whose length may exceed what was read.
  const int64_t dataHeader = gridStream->Position() - int64_t(sizeof grid) + int64_t(section.length);
  // With the grid body starting at 20 and a length of 80, reading stops at 92 and the next section
  // header lies at 92 - 72 + 80 = 100. The values then start 8 bytes later, at 108.
  if (dataHeader > size)
    raiseReadError();
  gridStream->SetPosition(dataHeader);
  if (!GrdReadExact(*gridStream, section))
    return false;
  dataPosition = gridStream->Position();
  reversedRowOrder = true;
  // The counts are checked before anything is computed from them: one less than INT_MIN is no int.
  if (!GrdCountsUsable(grid.columns, grid.rows))
    return false;
  _header.columns = grid.columns;
  _header.rows = grid.rows;
  _header.xLow = grid.xLL;
  _header.yLow = grid.yLL;
  // This form stores the spacing instead of the far node, so the far node is derived: 5 columns
  // from 100 at a spacing of 10 end at 140.
  _header.xHigh = grid.xLL + double(_header.columns - 1) * grid.xSize;
  _header.yHigh = grid.yLL + double(_header.rows - 1) * grid.ySize;
  _header.xScale = grid.xSize;
  _header.yScale = -grid.ySize;
  _header.minZ = grid.zMin;
  _header.maxZ = grid.zMax;
  _header.hasNoData = true;
  // Narrowed to float just as the values are in readBinaryRows, so that blank cells still compare
  // equal to the mark.
  _header.noData = float(grid.blank);
  if (!GrdCountsUsable(_header.columns, _header.rows) || !std::isfinite(grid.xSize) || !std::isfinite(grid.ySize))
    return false;
  // Values are 8-byte doubles: 100 columns by 50 rows need a section of at least 40000 bytes.
  if (int64_t(section.length) < _header.columns * _header.rows * 8)
    raiseReadError();
  return true;
}

// Expects "DSAA" to be consumed already. The order is fixed: columns, rows, then low and high for
// x, y and z.
bool TGIS_LayerGRD::readSurferAsciiHeader(THeader &_header)
{
  form = TGridForm::SurferAscii;
  reversedRowOrder = true;
  const std::optional<int64_t> columns = GrdParseCount(gridStream->ReadToken());
  const std::optional<int64_t> rows = GrdParseCount(gridStream->ReadToken());
  double numbers[6] = {};
  for (double &number : numbers) {
    const std::optional<double> value = GrdParseNumber(gridStream->ReadToken());
    if (!value)
      return false;
    number = *value;
  }
  if (!columns || !rows || !GrdCountsUsable(*columns, *rows))
    return false;
  _header.columns = *columns;
  _header.rows = *rows;
  _header.xLow = numbers[0];
  _header.xHigh = numbers[1];
  _header.yLow = numbers[2];
  _header.yHigh = numbers[3];
  _header.minZ = numbers[4];
  _header.maxZ = numbers[5];
  _header.xScale = GrdNodeSpacing(numbers[0], numbers[1], *columns);
  _header.yScale = -GrdNodeSpacing(numbers[2], numbers[3], *rows);
  _header.hasNoData = true;
  _header.noData = GrdSurferBlank;
  // The first value is read ahead because readAsciiRows starts with the token held here, not with
  // the stream.
  fileToken = gridStream->ReadToken();
  return true;
}

bool TGIS_LayerGRD::readArcInfoHeader(THeader &_header, TGIS_BufferedStream &_tokens, bool _headerFile)
{
  std::optional<int64_t> columns, rows;
  double yCellSize = 0;
  for (;;) {
    const QString token = _tokens.ReadToken();
    if (token.isEmpty() && _headerFile)
      break;
    // An empty token means the end of the file. Within a grid that leaves no values, so the header
    // is broken; in a header file, a number where a keyword belongs is broken too.
    if (token.isEmpty() || (_headerFile && !GrdStartsWithLetter(token)))
      return false;
    // "nan" has to be tested by name, or a grid whose first cell has no value would lose that cell
    // as an unknown keyword.
    if (!GrdStartsWithLetter(token) || isNotANumberToken(token)) {
      // The first value ends the header.
      fileToken = token;
      break;
    }
    const QString key = token.toUpper();
    if (key == QStringLiteral("DSAA"))
      return !_headerFile && readSurferAsciiHeader(_header);
    static const QStringList known = {
        QStringLiteral("NCOLS"),    QStringLiteral("NROWS"),     QStringLiteral("XLLCORNER"),
        QStringLiteral("YLLCORNER"), QStringLiteral("XLLCENTER"), QStringLiteral("YLLCENTER"),
        QStringLiteral("CELLSIZE"), QStringLiteral("XDIM"),      QStringLiteral("DX"),
        QStringLiteral("YDIM"),     QStringLiteral("DY"),        QStringLiteral("NODATA_VALUE"),
        QStringLiteral("BYTEORDER")};
    if (!known.contains(key)) {
      // A header file of its own gives every keyword a value, also those not needed here.
      if (_headerFile)
        _tokens.ReadToken();
      continue;
    }
    const QString value = _tokens.ReadToken();
    if (key == QStringLiteral("BYTEORDER")) {
      // Letter case does not matter, and any other value selects little-endian.
      bigEndian = value.toUpper() == QStringLiteral("MSBFIRST");
      continue;
    }
    // A grid whose cells without a value are "nan" keeps the layer's own mark for them: every
    // "nan" it holds is read as that mark.
    if (key == QStringLiteral("NODATA_VALUE") && isNotANumberToken(value))
      continue;
    if (key == QStringLiteral("NCOLS") || key == QStringLiteral("NROWS")) {
      const std::optional<int64_t> count = GrdParseCount(value);
      if (!count)
        return false;
      (key == QStringLiteral("NCOLS") ? columns : rows) = count;
      continue;
    }
    const std::optional<double> number = GrdParseNumber(value);
    if (!number)
      return false;
    if (key == QStringLiteral("XLLCORNER"))
      _header.xLow = *number;
    else if (key == QStringLiteral("YLLCORNER"))
      _header.yLow = *number;
    else if (key == QStringLiteral("XLLCENTER")) {
      _header.xCentre = *number;
      _header.hasCentreX = true;
    } else if (key == QStringLiteral("YLLCENTER")) {
      _header.yCentre = *number;
      _header.hasCentreY = true;
    } else if (key == QStringLiteral("YDIM") || key == QStringLiteral("DY"))
      yCellSize = *number;
    else if (key == QStringLiteral("NODATA_VALUE")) {
      _header.noData = float(*number);
      _header.hasNoData = true;
    } else
      _header.xScale = *number;
  }
  // Checked only after the loop, because the keywords may come in any order. A repeated keyword
  // replaces the earlier value.
  if (!columns || !rows || !GrdCountsUsable(*columns, *rows))
    return false;
  _header.columns = *columns;
  _header.rows = *rows;
  // Both 25 and -25 in the file give -25, so rows run southwards whatever the sign.
  _header.yScale = -std::abs(yCellSize);
  return true;
}
