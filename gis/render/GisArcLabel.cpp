// Labels laid along a line: the chord search over the part's device points (with Flow the
// needed chord shrinks pixel by pixel), the offset beside or on the line, the reversal of chords
// drawn from right to left, the trimming to the text, the allocation of the four corners, the
// box and the halo.
//
// Lengths along the line are sums of rounded segment lengths kept in 64 bits: a long line at a
// big zoom would overflow 32-bit sums into negative lengths.

#include "gis/render/GisArcLabel.h"

#include "gis/core/GisColors.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisLabelsArea.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeDrawing.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace {

// The deviation of a point whose projection falls outside its chord: no chord with it is kept.
constexpr double ArcLabelOutsideChord = 16777215;
// The canvas's one-line text alignment for labels along lines.
constexpr int ArcLabelTextAlignment = 4;
// Text is measured within this many pixels each way.
constexpr int ArcLabelMeasureLimit = 1000;

double ArcLabelDistance(TPoint a, TPoint b) { return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y); }

std::int64_t ArcLabelSegment(TPoint a, TPoint b) { return Round(ArcLabelDistance(a, b)); }

// Both ends moved across the chord from p to q by offset pixels: a positive offset moves them
// to the left of the direction of travel as the screen shows it.
void ShiftArcChord(TPoint &p, TPoint &q, double offset)
{
  const double theta = std::atan2(double(p.X) - q.X, double(p.Y) - q.Y);
  const auto dx = std::int32_t(Round(offset * std::cos(theta)));
  const auto dy = std::int32_t(Round(offset * std::sin(theta)));
  p = TPoint{p.X - dx, p.Y + dy};
  q = TPoint{q.X - dx, q.Y + dy};
}

// The point distance pixels from `from` toward `to` (negative: backwards), each coordinate
// step rounded.
TPoint ArcLabelPointToward(TPoint from, TPoint to, double distance)
{
  const double length = ArcLabelDistance(from, to);
  if (length == 0)
    return from;
  return TPoint{from.X + std::int32_t(Round(distance * (double(to.X) - from.X) / length)),
                from.Y + std::int32_t(Round(distance * (double(to.Y) - from.Y) / length))};
}

// The largest distance of the points strictly between the chord's ends from the chord; a point
// whose projection falls outside the chord counts as ArcLabelOutsideChord.
double ArcChordDeviation(std::span<const TPoint> points, std::int32_t from, std::int32_t to)
{
  const TPoint p = points[std::size_t(from)], q = points[std::size_t(to)];
  const double vx = double(q.X) - p.X, vy = double(q.Y) - p.Y;
  const double squared = vx * vx + vy * vy;
  double deviation = 0;
  for (std::int32_t k = from + 1; k < to; ++k) {
    const double wx = double(points[std::size_t(k)].X) - p.X, wy = double(points[std::size_t(k)].Y) - p.Y;
    const double t = (wx * vx + wy * vy) / squared;
    const double distance = t < 0 || t > 1 ? ArcLabelOutsideChord : std::abs(wx * vy - wy * vx) / std::sqrt(squared);
    deviation = std::max(deviation, distance);
  }
  return deviation;
}

struct TArcChord
{
  std::int32_t End = 0;
  double Deviation = 0;
};

// From point start, the first point at least need pixels away in a straight line ends the chord;
// False when the path walked exceeds maxPath or the points run out first. The path is checked
// before each step, so the step that ends the chord may go beyond it: a line of one segment
// longer than the text takes the text.
bool FindArcChord(std::span<const TPoint> points, std::int32_t start, std::int64_t need, std::int64_t maxPath,
                  TArcChord &chord)
{
  std::int64_t path = 0;
  for (std::size_t d = std::size_t(start) + 1; d < points.size(); ++d) {
    if (path > maxPath)
      return false;
    path += ArcLabelSegment(points[d - 1], points[d]);
    if (ArcLabelDistance(points[std::size_t(start)], points[d]) >= double(need)) {
      chord.End = std::int32_t(d);
      chord.Deviation = ArcChordDeviation(points, start, chord.End);
      return true;
    }
  }
  return false;
}

// Half the drawn line's width in pixels: the line and its outline on both sides.
std::int32_t ArcLineGap(TGIS_Viewer &viewer, TGIS_ParamsLine &line)
{
  const std::int64_t size = std::int64_t(line.Width()) + 2 * std::int64_t(line.OutlineWidth());
  const auto clamped = std::int32_t(std::clamp<std::int64_t>(size, std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
  return viewer.TwipsToPixels(clamped) / 2;
}

// Puts the canvas rotation back however the drawing of a turned label ends.
struct TArcLabelTransformationReset
{
  TGIS_GDI &canvas;
  bool active = false;
  void Set(double angle, TPoint origin)
  {
    canvas.SetTransformation(angle, origin.X, origin.Y);
    active = true;
  }
  void Reset()
  {
    if (active)
      canvas.ResetTransformation();
    active = false;
  }
  ~TArcLabelTransformationReset() { Reset(); }
};

} // namespace

T_arcLabel::T_arcLabel(TGIS_Shape &shape, const QString &text, std::int32_t part, TGIS_ShapeArc &preparedShape)
    : FShape(preparedShape), FViewer(shape.Viewer()), FLayer(shape.Layer()), FUid(shape.Uid()), partNum(part),
      labelTxt(text), shapeParams(*shape.Params())
{
  if (FViewer)
    lineGap = ArcLineGap(*FViewer, *shapeParams.Line());
}

bool T_arcLabel::DrawLabel()
{
  if (!FViewer || !FViewer->Canvas() || FShape.IsEmpty() || labelTxt.isEmpty())
    return false;
  TGIS_Viewer &viewer = *FViewer;
  TGIS_GDI &canvas = *viewer.Canvas();
  FShape.PrepareDrawBufLabel(partNum, drawBufSize);
  if (drawBufSize < 2)
    return false;
  // The buffer may grow while the label is placed no more; a copy keeps the points at hand.
  const std::vector<TPoint> points(viewer.DrawBuf().begin(), viewer.DrawBuf().begin() + drawBufSize);

  TGIS_ParamsLabel &labels = *shapeParams.Labels();
  TFont font = labels.Font();
  font.SetColor(GisNonZeroColor(font.Color()));
  if (FLayer)
    font.SetCharset(TFontCharset(FLayer->Charset()));
  canvas.Font()->Assign(font);
  const std::unique_ptr<TBitmap> fillBitmap = GisCanvasBitmapOf(labels.Bitmap());
  const std::unique_ptr<TBitmap> outlineBitmap = GisCanvasBitmapOf(labels.OutlineBitmap());
  const std::int32_t outlineWidth = viewer.TwipsToPixels(labels.OutlineWidth());
  canvas.SetFillBrush(labels.Color(), fillBitmap.get(), labels.Pattern());
  canvas.SetOutlinePen(labels.OutlineColor(), labels.OutlineStyle(), outlineBitmap.get(), labels.OutlinePattern(),
                       outlineWidth);

  const TSize limit{ArcLabelMeasureLimit, ArcLabelMeasureLimit};
  const TSize measured = TGIS_LabelsArea::TextExtent(canvas, labelTxt, limit, gisLabelAlignmentFollow);
  const std::int32_t w = measured.cx, h = measured.cy;
  if (w < 1 || h <= 0)
    return false;

  std::int64_t length = 0;
  for (std::size_t k = 1; k < points.size(); ++k)
    length += ArcLabelSegment(points[k - 1], points[k]);
  const std::int64_t skip = std::max<std::int64_t>(0, (length - w) / 4);
  const std::int64_t maxPath = length - skip;

  std::int32_t i = -1;
  std::int64_t walked = 0;
  for (std::size_t k = 0; k + 1 < points.size(); ++k) {
    walked += ArcLabelSegment(points[k], points[k + 1]);
    if (walked > skip) {
      i = std::int32_t(k);
      break;
    }
  }
  if (i < 0)
    return false;

  const TGIS_LabelPositions positions = labels.Position();
  const bool flow = positions.testFlag(gisLabelPositionFlow);
  const bool centred = positions.testFlag(gisLabelPositionMiddleCenter);
  std::int64_t need = w;
  for (;;) {
    TArcChord chord;
    if (!FindArcChord(points, i, need, maxPath, chord)) {
      if (!flow)
        return false;
      if (--need <= 1)
        return false;
      continue;
    }
    const std::int32_t start = i++;
    if (chord.Deviation > h / 3)
      continue;

    TPoint p = points[std::size_t(start)], q = points[std::size_t(chord.End)];
    ShiftArcChord(p, q, centred ? -double(h / 2) : chord.Deviation + lineGap);
    const bool reversed = p.X >= q.X;
    if (reversed)
      std::swap(p, q);
    const std::int64_t u = (Round(ArcLabelDistance(p, q)) - w) / 2;
    p = ArcLabelPointToward(p, q, double(u));
    q = ArcLabelPointToward(p, q, double(w));
    TPoint pAcross = p, qAcross = q;
    ShiftArcChord(pAcross, qAcross, reversed ? -h : h);

    if (labels.Allocator() &&
        !viewer.LabelsReg().AllocateEx(viewer.ScreenToMap(p), viewer.ScreenToMap(q), viewer.ScreenToMap(qAcross),
                                       viewer.ScreenToMap(pAcross), FLayer ? FLayer->Serial() : 0, FUid))
      continue;

    const TPoint origin = reversed ? p : pAcross;
    TRect drawRect{origin.X, origin.Y, origin.X + w, origin.Y + h};
    const double angle = -std::atan2(double(p.Y) - q.Y, double(q.X) - p.X);
    TArcLabelTransformationReset transformation{canvas};
    if (angle != 0) {
      transformation.Set(angle, origin);
      const TSize turned = TGIS_LabelsArea::TextExtent(canvas, labelTxt, limit, gisLabelAlignmentFollow);
      drawRect = TRect{0, 0, turned.cx, turned.cy};
    }
    if (labels.Pattern() == bsSolid) {
      const std::int32_t e = outlineWidth / 2;
      const TPoint box[4] = {{drawRect.Left - 3 - e, drawRect.Top - 1 - e},
                             {drawRect.Right + 3 + e, drawRect.Top - 1 - e},
                             {drawRect.Right + 3 + e, drawRect.Bottom + 1 + e},
                             {drawRect.Left - 3 - e, drawRect.Bottom + 1 + e}};
      canvas.Polygon(std::span<const TPoint>(box));
    }
    transformation.Reset();
    canvas.Brush()->SetStyle(bsClear);
    canvas.Pen()->SetColor(labels.Color());
    const bool halo = labels.Pattern() == bsClear && !labels.Bitmap() && labels.Color() != clNone &&
                      (labels.Color() & 0xFFFFFF) != (font.Color() & 0xFFFFFF);
    canvas.DrawText(labelTxt, drawRect, ArcLabelTextAlignment, angle, origin, halo, true);
    return true;
  }
}

bool DrawLabelAlongArc(TGIS_Shape &shape, TGIS_ShapeArc &preparedShape, std::int32_t part, const QString &text)
{
  if (text.isEmpty())
    return false;
  T_arcLabel label(shape, text, part, preparedShape);
  return label.DrawLabel();
}
