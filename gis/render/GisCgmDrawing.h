#pragma once

#include "platform/rtl/Color.h"
#include "platform/rtl/Graphics.h"
#include "platform/rtl/Types.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

// A CGM drawing compiled for drawing as a symbol: polylines and polygons with integer points in
// scaled VDC units, y pointing down, each with the fill, pen and brush of its time.

enum TGIS_CgmRecordKind : std::int32_t
{
  gisCgmRecordPolyline = 1,
  gisCgmRecordPolygon = 2,
};

struct TGIS_CgmRecord
{
  TGIS_CgmRecordKind Kind = gisCgmRecordPolyline;
  TColor FillColor = 0;
  TBrushStyle BrushStyle = bsClear;
  TColor PenColor = 0;
  std::int32_t PenWidth = 1;
  TPenStyle PenStyle = psSolid;
  std::vector<TPoint> Points;
};

struct TGIS_CgmDrawing
{
  bool Binary = false;
  std::vector<TGIS_CgmRecord> Records;
  // The VDC extent as stored (x1, y1, x2, y2 in Left, Top, Right, Bottom), scaled, y not turned.
  TRect Extent{0, 0, 0, 0};
  // The natural height the style size maps to; 0 when the file set no extent.
  double Height = 0;
  // From a clear-text scaling mode; 0 when none was read.
  double InTwips = 0;
};

// What one file may compile to; beyond either the compilation fails.
inline constexpr std::size_t GisCgmMaxPoints = 1000000;
inline constexpr std::size_t GisCgmMaxRecordBytes = 64u * 1024u * 1024u;

// Compiles a whole CGM file: binary when its first byte is 0, clear text when it starts with
// "BEGMF" in any case. Raises EConvertError for anything else, a clear-text number that does not
// convert, a coordinate beyond the 32-bit range, or a drawing past the limits. A binary file cut
// short keeps what was compiled before the cut.
TGIS_CgmDrawing GisCompileCgm(const QByteArray &bytes);
