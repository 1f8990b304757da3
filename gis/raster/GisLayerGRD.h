#pragma once

#include "gis/raster/GisLayerPixel.h"

#include <cstdint>
#include <memory>
#include <vector>

class TGIS_BufferedFileStream;
class TGIS_BufferedStream;

// Elevation-type grids: the three Surfer forms (binary 6 "DSBB", binary 7 "DSRB", ASCII "DSAA"),
// Arc/Info ASCII grids (a header of keywords such as NCOLS) and binary float grids (".flt": rows of
// 32-bit floats from the north, the same keywords in a ".hdr" beside it, BYTEORDER telling the
// byte order), which the viewer's grid export writes. The header gives the size, the
// extent and the value range; the values are loaded into rows of floats (row 0 the northernmost),
// or, for ASCII grids above RowOffsetThreshold cells, only where each row starts in the file is
// kept and rows are parsed again when asked for. Rows are served as values and, through the pixel
// layer's ramps and zones, as colours.
//
// Surfer files store node positions: n nodes from low to high are (high - low) / (n - 1) apart,
// and the raster reaches half a spacing past the outer nodes.
class TGIS_LayerGRD : public TGIS_LayerPixel
{
public:
  TGIS_LayerGRD();
  ~TGIS_LayerGRD() override;

  // The file exists and starts as a grid of one of the Surfer or Arc/Info ASCII forms, or is a
  // ".flt" whose ".hdr" starts with the keywords; or it does not exist yet.
  bool PreRecognize(const QString &_path, QString &_replacement) override;
  bool ReadPixelValue(const TPoint &_cell, TGIS_DoubleArray &_values) override;
  int32_t ReadGridLineInternal(float *_buffer, int32_t _line, int32_t _left, int32_t _count) override;
  // Every value that is not the no-data value widens MinHeight .. MaxHeight.
  virtual void RecalcMinMax();

  // ASCII grids with more cells than this keep row positions instead of values.
  static constexpr int64_t DefaultRowOffsetThreshold = 20'000'000;
  int64_t RowOffsetThreshold = DefaultRowOffsetThreshold;
  bool IsRowOffsetMode() const { return rowOffsetMode; }

protected:
  void StampAndReadConfig() override;
  int32_t ReadBitmapLine(uint8_t *_buffer, int32_t _linenr, int32_t _start, int32_t _bytes) override;

private:
  enum class TGridForm { ArcInfoAscii, ArcInfoFloat, SurferAscii, Surfer6, Surfer7 };
  // What the header said, before it is placed on the layer.
  struct THeader
  {
    int64_t columns = 0;
    int64_t rows = 0;
    double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
    double xScale = 0, yScale = 0;
    double xCentre = 0, yCentre = 0;
    bool hasCentreX = false, hasCentreY = false;
    double minZ = 0, maxZ = 0;
    bool hasNoData = false;
    float noData = GIS_GRID_NOVALUE;
  };

  // The header of the detected form; false for a broken one (the layer then opens empty).
  bool readHeader(THeader &_header);
  bool readSurfer6Header(THeader &_header);
  bool readSurfer7Header(THeader &_header);
  bool readSurferAsciiHeader(THeader &_header);
  // The keywords from _tokens; in a grid the first value ends them, in a header file of its own
  // (_headerFile) the end of the file does.
  bool readArcInfoHeader(THeader &_header, TGIS_BufferedStream &_tokens, bool _headerFile);
  bool readFloatGridHeader(THeader &_header);
  // Size, scales and extent from the header.
  void placeGrid(const THeader &_header);
  void readGridData();
  void readBinaryRows();
  void readAsciiRows();
  // Row _row's values in row-offset mode into lineBuffer, parsed up to column _last.
  void readOffsetRow(int32_t _row, int32_t _last);
  // The values of row _row (from column 0 to at least _last), or nullptr outside the grid.
  const float *rowValues(int32_t _row, int32_t _last);
  float parseValue(const QString &_token) const;
  // "nan" in any letter case, signed or not: a value that is no number, which has no value.
  static bool isNotANumberToken(const QString &_token);
  bool isNoData(float _value) const { return _value == FNoDataValue; }
  [[noreturn]] void raiseReadError() const;
  void releaseData();

  TGIS_GridArray arGrid;
  std::vector<int64_t> rowsPos;
  std::vector<float> firstCol;
  std::vector<float> lineBuffer;
  std::unique_ptr<TGIS_BufferedFileStream> gridStream;
  QString fileName;
  QString fileToken;
  TGridForm form = TGridForm::ArcInfoAscii;
  bool bigEndian = false;
  bool reversedRowOrder = false;
  bool isBinary = false;
  int32_t surferVersion = 0;
  int64_t dataPosition = 0;
  bool rowOffsetMode = false;
};

// Whether the path names a binary float grid (".flt"), and the header file that places it: the
// ".hdr" beside it, found in any letter case.
bool GisIsFloatGridPath(const QString &_path);
QString GisFloatGridHeaderPath(const QString &_path);
