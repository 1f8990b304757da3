/*
 * Shows a compiled CGM drawing as a symbol. The constructors hand the bytes to Compile, which
 * keeps the extent and the natural height that Prepare later divides by to get the scale.
 * Measuring and offsets need just the extent and scale, so they go on working after ClearCache,
 * while Draw needs the records and compiles again when they are gone. Draw turns, scales and
 * shifts the points of each record into a reused buffer before painting it.
 */
#include "gis/render/GisSymbolCGM.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/render/GisCgmDrawing.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisSymbolSources.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The key without a "?" suffix, made absolute.
QString CgmPathOfKey(const QString &key)
{
  const qsizetype question = key.indexOf(QLatin1Char('?'));
  return GisAbsolutePath(QString(), question < 0 ? key : key.left(question));
}

int CgmScaled(double value, double scale) { return static_cast<int>(Round(value * scale)); }

} // namespace

TGIS_SymbolCGM::TGIS_SymbolCGM(const QString &key) : TGIS_SymbolAbstract(key)
{
  FIsFileBased = true;
  Compile(GisSymbolFileBytes(CgmPathOfKey(key)));
}

TGIS_SymbolCGM::TGIS_SymbolCGM(const QString &key, TStream *stream) : TGIS_SymbolAbstract(key)
{
  FIsFileBased = false;
  Compile(GisSymbolStreamBytes(stream));
}

TGIS_SymbolCGM::~TGIS_SymbolCGM() = default;

void TGIS_SymbolCGM::Compile(const QByteArray &bytes)
{
  // Compiled into a local first: if that raises, the fields and any earlier drawing stay as they
  // were.
  auto drawing = std::make_unique<TGIS_CgmDrawing>(GisCompileCgm(bytes));
  FBinary = drawing->Binary;
  cgmVDCEXT = drawing->Extent;
  if (drawing->Height > 0)
    symHeight = drawing->Height;
  if (drawing->InTwips != 0)
    symInTwips = drawing->InTwips;
  // Prepare divides by symHeight and treats 0 as unknown, so a drawing without a height counts as
  // 1 high.
  if (symHeight == 0)
    symHeight = 1;
  metaStream = std::move(drawing);
}

int TGIS_SymbolCGM::GetWidth()
{
  // Twice the farther side, a width symmetrical about the origin: Left -100 and Right 300 at scale
  // 0.1 give 60, where MeasureWidth gives 40. The conversion to double comes before abs because
  // the lowest int has no positive counterpart.
  return 2 * CgmScaled(std::max(std::abs(double(cgmVDCEXT.Left)), std::abs(double(cgmVDCEXT.Right))), symScale);
}

int TGIS_SymbolCGM::GetHeight()
{
  return 2 * CgmScaled(std::max(std::abs(double(cgmVDCEXT.Top)), std::abs(double(cgmVDCEXT.Bottom))), symScale);
}

int TGIS_SymbolCGM::MeasureWidth()
{
  return CgmScaled(cgmVDCEXT.Right, symScale) - CgmScaled(cgmVDCEXT.Left, symScale);
}

int TGIS_SymbolCGM::MeasureHeight()
{
  return CgmScaled(cgmVDCEXT.Bottom, symScale) - CgmScaled(cgmVDCEXT.Top, symScale);
}

void TGIS_SymbolCGM::CalculateOffset(TGIS_LabelPosition position)
{
  const double x1 = cgmVDCEXT.Left;
  const double y1 = cgmVDCEXT.Top;
  const double x2 = cgmVDCEXT.Right;
  const double y2 = cgmVDCEXT.Bottom;
  double x = 0;
  double y = 0;
  // Centring ignores both the position and FCenter. The sums are 64-bit because two ints could
  // overflow.
  if (FAutoCenter) {
    // Halves truncated toward zero, as integer division does.
    x = -double((std::int64_t(cgmVDCEXT.Left) + cgmVDCEXT.Right) / 2);
    y = double((std::int64_t(cgmVDCEXT.Top) + cgmVDCEXT.Bottom) / 2);
  } else {
    switch (position) {
    // The edge facing the reference point is brought onto it: with x from -10 to 30, left
    // positions shift by -30 and right ones by 10.
    case gisLabelPositionUpLeft: x = -x2; y = -y2; break;
    case gisLabelPositionUpCenter: y = -y2; break;
    case gisLabelPositionUpRight: x = -x1; y = -y2; break;
    case gisLabelPositionMiddleLeft: x = -x2; break;
    case gisLabelPositionMiddleCenter: break;
    case gisLabelPositionMiddleRight: x = -x1; break;
    case gisLabelPositionDownLeft: x = -x2; y = -y1; break;
    case gisLabelPositionDownCenter: y = -y1; break;
    case gisLabelPositionDownRight: x = -x1; y = -y1; break;
    default: break;
    }
    // Percentages refer to the larger side in drawing units: a 200 by 100 drawing with Center.X 10
    // moves by 20 before scaling.
    const double f = std::max(x2 - x1, y2 - y1);
    if (f != 0) {
      x += double(Round(f * FCenter.X / 100));
      y += double(Round(f * FCenter.Y / 100));
    }
  }
  symOffset = {CgmScaled(x, symScale), CgmScaled(y, symScale)};
}

// A pointer obtained from Drawing() is dead after this; the extent and height remain.
void TGIS_SymbolCGM::ClearCache() { metaStream.reset(); }

void TGIS_SymbolCGM::Draw(int x, int y)
{
  if (symSize < 1 || !symCanvas)
    return;
  try {
    if (!metaStream)
      Compile(GisSymbolFileBytes(CgmPathOfKey(FName)));
    for (const TGIS_CgmRecord &record : metaStream->Records) {
      const int count = static_cast<int>(record.Points.size());
      if (count < 1)
        continue;
      const TColor brushColor = symColor1 == GIS_RENDER_COLOR ? record.FillColor : symColor1;
      symCanvas->Brush()->SetColor(brushColor);
      symCanvas->Brush()->SetStyle(record.BrushStyle);
      // Thin lines stay visible: width 3 at scale 0.1 rounds to 0 and is raised to 1.
      symCanvas->Pen()->SetWidth(std::max(static_cast<int>(Round(record.PenWidth * symScale)), 1));
      symCanvas->Pen()->SetStyle(record.PenStyle);
      if (record.PenStyle != psClear)
        symCanvas->Pen()->SetColor(symColor2 == GIS_RENDER_COLOR ? record.PenColor : symColor2);
      // An unfilled record shows no brush, so the first style colour goes to its line. This must
      // follow the pen colour set above, which it replaces.
      if (record.BrushStyle == bsClear)
        symCanvas->Pen()->SetColor(symColor1 == GIS_RENDER_COLOR ? record.PenColor : symColor1);
      drawBuf.resize(record.Points.size());
      for (std::size_t i = 0; i < record.Points.size(); ++i) {
        const double px = record.Points[i].X;
        const double py = record.Points[i].Y;
        // The point turns about the drawing's origin and is scaled; symOffset is added afterwards
        // because it is already rotated and in pixels.
        drawBuf[i] = {static_cast<int>(Round((px * symCos - py * symSin) * symScale)) + x + symOffset.X,
                      static_cast<int>(Round((px * symSin + py * symCos) * symScale)) + y + symOffset.Y};
      }
      const std::span<const TPoint> points(drawBuf.data(), drawBuf.size());
      // A polyline that returns to its start is painted as a polygon and so takes the brush. The
      // stored points are compared, so ends that merely round to the same pixel do not close it.
      const bool closedLine = record.Kind == gisCgmRecordPolyline && record.Points.front().X == record.Points.back().X &&
                              record.Points.front().Y == record.Points.back().Y;
      if (record.Kind == gisCgmRecordPolygon || closedLine)
        symCanvas->Polygon(points, count);
      else
        symCanvas->Polyline(points, count);
    }
  } catch (...) {
    // A drawing that cannot be rebuilt, or a canvas failure, draws nothing further.
  }
}

std::unique_ptr<TGIS_SymbolAbstract> GisBuildSymbolCGM(const QString &key, TStream *stream)
{
  return stream ? std::make_unique<TGIS_SymbolCGM>(key, stream) : std::make_unique<TGIS_SymbolCGM>(key);
}
