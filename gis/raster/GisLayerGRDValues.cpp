// The grid layer's values: binary rows read whole, ASCII rows token by token, and, for ASCII grids
// too large to load, the position of each row so that it can be parsed again when asked for.
// Sizes are checked against the file before anything is allocated; a grid that ends early keeps
// no-data in the cells it did not reach.

#include "gis/raster/GisLayerGRD.h"

#include "gis/core/GisBufferedFileStream.h"
#include "gis/core/GisException.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/SysUtils.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t GrdProgressRows = 500;

} // namespace

bool TGIS_LayerGRD::isNotANumberToken(const QString &_token)
{
  const QStringView magnitude = _token.startsWith(QLatin1Char('-')) || _token.startsWith(QLatin1Char('+'))
                                    ? QStringView(_token).mid(1)
                                    : QStringView(_token);
  return magnitude.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0;
}

float TGIS_LayerGRD::parseValue(const QString &_token) const
{
  if (isNotANumberToken(_token))
    return FNoDataValue;
  double value = 0;
  try {
    value = GisStrToFloatAnySep(_token);
  } catch (const Exception &) {
    raiseReadError();
  }
  const float single = float(value);
  // Surfer marks blanks with its huge value; anything from there up, and values that are no
  // numbers, have no value.
  if (std::isnan(single) || (FNoDataValue > 1e38f && single >= FNoDataValue))
    return FNoDataValue;
  return single;
}

void TGIS_LayerGRD::readGridData()
{
  const int64_t cells = int64_t(FBitWidth) * int64_t(FBitHeight);
  rowOffsetMode = !isBinary && cells > RowOffsetThreshold;
  if (isBinary)
    readBinaryRows();
  else
    readAsciiRows();
}

void TGIS_LayerGRD::readBinaryRows()
{
  const int64_t valueSize = surferVersion == 7 ? 8 : 4;
  const int64_t rowBytes = int64_t(FBitWidth) * valueSize;
  if (dataPosition + rowBytes * FBitHeight > gridStream->Size())
    raiseReadError();
  arGrid.assign(std::size_t(FBitHeight), TGIS_SingleArray(std::size_t(FBitWidth), FNoDataValue));
  gridStream->SetPosition(dataPosition);
  std::vector<uint8_t> raw(static_cast<std::size_t>(rowBytes));
  TGIS_Viewer *viewer = Viewer();
  for (int32_t k = 0; k < FBitHeight; ++k) {
    if (viewer && k % GrdProgressRows == 0) {
      bool abort = false;
      viewer->BusyShake(viewer, gridStream->Position(), gridStream->Size(), abort);
      if (abort)
        return;
    }
    if (gridStream->Read(raw.data(), int32_t(rowBytes)) != int32_t(rowBytes))
      raiseReadError();
    TGIS_SingleArray &row = arGrid[std::size_t(reversedRowOrder ? FBitHeight - 1 - k : k)];
    for (int32_t c = 0; c < FBitWidth; ++c) {
      float value;
      if (valueSize == 8) {
        double wide;
        std::memcpy(&wide, raw.data() + std::size_t(c) * 8, 8);
        value = float(wide);
      } else {
        const uint8_t *bytes = raw.data() + std::size_t(c) * 4;
        value = bigEndian ? qFromBigEndian<float>(bytes) : qFromLittleEndian<float>(bytes);
      }
      if (std::isnan(value) || (FNoDataValue > 1e38f && value >= FNoDataValue))
        value = FNoDataValue;
      row[std::size_t(c)] = value;
    }
  }
}

void TGIS_LayerGRD::readAsciiRows()
{
  // Every value takes at least one character and one separator. A grid cut short keeps no-data in
  // the rest, but counts that would not fit twice into the rest of the file are no grid cut short:
  // they would only allocate memory no file holds.
  const int64_t cells = int64_t(FBitWidth) * int64_t(FBitHeight);
  const int64_t left = gridStream->Size() - gridStream->Position() + fileToken.size() + 1;
  if (cells > left + 1)
    raiseReadError();
  if (rowOffsetMode) {
    rowsPos.assign(std::size_t(FBitHeight), -1);
    firstCol.assign(std::size_t(FBitHeight), FNoDataValue);
  } else {
    arGrid.assign(std::size_t(FBitHeight), TGIS_SingleArray(std::size_t(FBitWidth), FNoDataValue));
  }
  TGIS_Viewer *viewer = Viewer();
  for (int32_t k = 0; k < FBitHeight; ++k) {
    if (viewer && k % GrdProgressRows == 0) {
      bool abort = false;
      viewer->BusyShake(viewer, gridStream->Position(), gridStream->Size(), abort);
      if (abort)
        return;
    }
    const std::size_t row = std::size_t(reversedRowOrder ? FBitHeight - 1 - k : k);
    for (int32_t c = 0; c < FBitWidth; ++c) {
      if (fileToken.isEmpty())
        return;
      const float value = parseValue(fileToken);
      if (!isNoData(value)) {
        FMinZ = std::min(FMinZ, value);
        FMaxZ = std::max(FMaxZ, value);
      }
      if (!rowOffsetMode) {
        arGrid[row][std::size_t(c)] = value;
      } else if (c == 0) {
        firstCol[row] = value;
        rowsPos[row] = gridStream->Position();
      }
      fileToken = gridStream->ReadToken();
    }
  }
}

void TGIS_LayerGRD::readOffsetRow(int32_t _row, int32_t _last)
{
  std::fill(lineBuffer.begin(), lineBuffer.end(), FNoDataValue);
  if (_row < 0 || std::size_t(_row) >= rowsPos.size() || rowsPos[std::size_t(_row)] < 0 || lineBuffer.empty())
    return;
  try {
    if (!gridStream)
      gridStream = std::make_unique<TGIS_BufferedFileStream>(fileName, gisStreamRead);
    lineBuffer[0] = firstCol[std::size_t(_row)];
    gridStream->SetPosition(rowsPos[std::size_t(_row)]);
    const int32_t last = std::min(_last, int32_t(lineBuffer.size()) - 1);
    for (int32_t c = 1; c <= last; ++c) {
      const QString token = gridStream->ReadToken();
      if (token.isEmpty())
        return;
      lineBuffer[std::size_t(c)] = parseValue(token);
    }
  } catch (const EGIS_Exception &) {
    throw;
  } catch (const Exception &) {
    raiseReadError();
  }
}
