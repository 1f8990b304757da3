/*
 * Draws a symbol along the viewer's point buffer. DrawPolylineWithSymbol lets the two line kinds
 * draw themselves and sends other symbols to DrawRepeated, which works out a step from the
 * symbol's size and gap. BuildChords then resamples the line into the symbol list's buffer, and
 * marks are placed along each chord. The symbol must already be prepared, since its canvas, angle
 * and gap are read from it.
 */
#include "gis/render/GisGdi.h"
#include "gis/render/GisSymbolLine.h"
#include "gis/render/GisSymbolLineEx.h"
#include "gis/render/GisSymbolViewer.h"
#include "gis/render/GisSymbols.h"
#include "platform/rtl/Math.h"

#include <cmath>
#include <optional>

namespace {

struct PointF
{
  double X;
  double Y;
};

TPoint Rounded(PointF p)
{
  return {static_cast<int>(Round(p.X)), static_cast<int>(Round(p.Y))};
}

double Distance(TPoint a, TPoint b)
{
  return std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
}

// Tests only the bounding box, which is enough because the points passed in lie on the segment's
// line; eps absorbs rounding on horizontal and vertical segments.
bool OnSegment(PointF p, TPoint a, TPoint b)
{
  constexpr double eps = 1e-9;
  return p.X >= std::min(a.X, b.X) - eps && p.X <= std::max(a.X, b.X) + eps && p.Y >= std::min(a.Y, b.Y) - eps &&
         p.Y <= std::max(a.Y, b.Y) + eps;
}

// Where the segment's line meets the circle, the point of smaller x (smaller y on a vertical
// segment) taken when it lies on the segment, else the other when that one does.
std::optional<PointF> SegmentCircleHit(TPoint a, TPoint b, TPoint center, double radius)
{
  const double dx = double(b.X) - a.X;
  const double dy = double(b.Y) - a.Y;
  const double fx = double(a.X) - center.X;
  const double fy = double(a.Y) - center.Y;
  const double qa = dx * dx + dy * dy;
  // A zero-length segment has no direction, and the roots below divide by qa.
  if (qa == 0)
    return std::nullopt;
  const double qb = 2 * (fx * dx + fy * dy);
  const double qc = fx * fx + fy * fy - radius * radius;
  const double disc = qb * qb - 4 * qa * qc;
  if (disc < 0)
    return std::nullopt;
  const double root = std::sqrt(disc);
  PointF first{a.X + dx * (-qb - root) / (2 * qa), a.Y + dy * (-qb - root) / (2 * qa)};
  PointF second{a.X + dx * (-qb + root) / (2 * qa), a.Y + dy * (-qb + root) / (2 * qa)};
  const bool vertical = dx == 0;
  if (vertical ? second.Y < first.Y : second.X < first.X)
    std::swap(first, second);
  if (OnSegment(first, a, b))
    return first;
  if (OnSegment(second, a, b))
    return second;
  return std::nullopt;
}

// The line resampled into chords of about one step: the points a circle of that radius cuts out
// along it, with the remainder of each segment in whole steps.
void BuildChords(const std::vector<TPoint> &points, int count, double step, std::vector<TPoint> &chords)
{
  // Needs at least one point. With step 3, (0,0) to (10,0) becomes (0,0), (3,0), (9,0), (10,0):
  // the circle hit, two whole steps of the remaining 7, then the end point.
  chords.clear();
  chords.push_back(points[0]);
  for (int j = 1; j < count; ++j) {
    const TPoint a = points[j - 1];
    const TPoint b = points[j];
    const TPoint last = chords.back();
    if (const std::optional<PointF> hit = SegmentCircleHit(a, b, last, step))
      chords.push_back(Rounded(*hit));
    else if (Distance(last, b) > step)
      chords.push_back(last);
    const TPoint newest = chords.back();
    const double distance = Distance(newest, b);
    if (distance > step) {
      const double along = std::floor(distance / step) * step;
      chords.push_back(Rounded({newest.X + (b.X - newest.X) * along / distance,
                                newest.Y + (b.Y - newest.Y) * along / distance}));
    }
  }
  chords.push_back(points[count - 1]);
}

void DrawRepeated(IGIS_SymbolViewer *viewer, TGIS_SymbolAbstract *symbol, const std::vector<TPoint> &points,
                  int count)
{
  TGIS_GDI *canvas = symbol->SymCanvas();
  if (!canvas)
    return;
  const double angle = symbol->SymAngle();
  // At angle 0 a 20 by 10 symbol with gap 4 gives step 24; at a right angle it gives 14.
  double step = std::max(std::abs(symbol->MeasureWidth() * std::cos(angle)),
                         std::abs(symbol->MeasureHeight() * std::sin(angle))) +
                symbol->SymGap();
  // Keeps step - 1 at 1 or more, so that zero-length chords draw nothing and the placing loop
  // ends.
  if (step < 2)
    step = 2;

  // Shared by the whole process, so nothing called in the loop below may refill it.
  std::vector<TPoint> &chords = GlobalSymbolList()->PointBuffer();
  BuildChords(points, count, step, chords);

  TRect clip = canvas->ClipRect();
  const int margin = symbol->Size();
  // A mark anchored just outside the clip can still reach into it.
  clip = {clip.Left - margin, clip.Top - margin, clip.Right + margin, clip.Bottom + margin};
  for (std::size_t i = 0; i + 1 < chords.size(); ++i) {
    const TPoint from = chords[i];
    const double dx = double(chords[i + 1].X) - from.X;
    const double dy = double(chords[i + 1].Y) - from.Y;
    const double phi = std::atan2(dy, dx);
    const double length = std::hypot(dx, dy);
    // Chord ends are rounded to whole pixels, so a chord can be slightly short; the one-pixel
    // allowance still places its last mark. With step 3, a chord of length 6 gets marks at 0 and
    // 3.
    for (int k = 0; length - k * step >= step - 1; ++k) {
      const int x = from.X + static_cast<int>(Trunc(k * step * std::cos(phi)));
      const int y = from.Y + static_cast<int>(Trunc(k * step * std::sin(phi)));
      if (x < clip.Left || x > clip.Right || y < clip.Top || y > clip.Bottom)
        continue;
      // phi is measured in device pixels, so it already holds the view rotation; that is taken off
      // because absolute is false.
      symbol->PrepareForViewer(false, phi + angle - viewer->RotationAngle());
      symbol->Draw(x, y);
    }
  }
}

} // namespace

void DrawPolylineWithSymbol(IGIS_SymbolViewer *viewer, TGIS_SymbolAbstract *symbol, int count)
{
  if (!viewer || !symbol || count <= 0)
    return;
  const std::vector<TPoint> &points = viewer->DrawBuf();
  // The buffer may hold fewer points than the caller asks for.
  count = std::min(count, static_cast<int>(points.size()));
  if (count <= 0)
    return;
  if (auto *dashes = dynamic_cast<TGIS_SymbolLine *>(symbol))
    dashes->DrawPolyline(viewer, points, count);
  else if (auto *program = dynamic_cast<TGIS_SymbolLineEx *>(symbol))
    program->DrawPolyline(viewer, points, count);
  else
    DrawRepeated(viewer, symbol, points, count);
}
