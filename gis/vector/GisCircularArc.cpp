/*
 * Fits a circle to three points and turns the arc through them into a polyline.
 * GisCircleThroughPoints3D does the fit in X and Y, and GisCircularArcPoints steps along the
 * result; GisCircularStringPoints does this for each triple of a control list and joins the arcs.
 * Two angle conventions meet here: Start and Stop of the fit are negated, while the arc code
 * measures plain mathematical angles and takes only the centre and radius from the fit.
 */
#include "gis/vector/GisCircularArc.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double CoincidenceTolerance = 1e-8;
constexpr double TwoPi = 2 * std::numbers::pi;

bool SamePlacePoints(const TGIS_Point3D &a, const TGIS_Point3D &b)
{
  // Z and M are ignored, so ends that differ only in height still count as one place.
  return std::abs(a.X - b.X) < CoincidenceTolerance && std::abs(a.Y - b.Y) < CoincidenceTolerance;
}

// The angles the callers stroke with: negated mathematical angles, the stop reached from the
// start by passing the second point's angle.
void SetStartStop(TGIS_CircleThroughPoints &fit, const TGIS_Point3D &p1, const TGIS_Point3D &p2,
                  const TGIS_Point3D &p3)
{
  const auto angle = [&fit](const TGIS_Point3D &p) { return -std::atan2(p.Y - fit.Center.Y, p.X - fit.Center.X); };
  const double a1 = angle(p1);
  double a2 = angle(p2);
  double a3 = angle(p3);
  // Rising angles are tried first. Points at 0, 90 and 180 degrees have the negated angles 0, -90
  // and -180, which rise to 0, 270 and 540; that is more than a full turn, so the second pass
  // lowers them to 0, -90 and -180, and Stop ends below Start.
  while (a2 < a1)
    a2 += TwoPi;
  while (a3 < a2)
    a3 += TwoPi;
  if (a3 - a1 > TwoPi) {
    while (a2 > a1)
      a2 -= TwoPi;
    while (a3 > a2)
      a3 -= TwoPi;
  }
  fit.Start = a1;
  fit.Stop = a3;
}

} // namespace

TGIS_CircleThroughPoints GisCircleThroughPoints3D(const TGIS_Point3D &p1, const TGIS_Point3D &p2,
                                                  const TGIS_Point3D &p3)
{
  TGIS_CircleThroughPoints fit;
  fit.Start = 0;
  fit.Stop = TwoPi;
  const double centerZ = p1.Z + (p3.Z - p2.Z) / 2;
  if (SamePlacePoints(p1, p3)) {
    fit.Center = TGIS_Point3D{(p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2, centerZ, 0};
    fit.Radius = std::hypot(p1.X - fit.Center.X, p1.Y - fit.Center.Y);
    fit.Success = true;
    SetStartStop(fit, p1, p2, p3);
    return fit;
  }

  // Reordered so that neither slope is vertical where it can be avoided.
  TGIS_Point3D a = p1;
  TGIS_Point3D b = p2;
  TGIS_Point3D c = p3;
  if (a.X == b.X || a.Y == b.Y)
    std::swap(b, c);
  if (b.X == c.X)
    std::swap(a, b);
  if (b.X == a.X || c.X == b.X)
    return fit;
  const double ma = (b.Y - a.Y) / (b.X - a.X);
  const double mb = (c.Y - b.Y) / (c.X - b.X);
  if ((ma == 0 && mb == 0) || std::abs(mb - ma) < CoincidenceTolerance)
    return fit;

  const double cx = (ma * mb * (a.Y - c.Y) + mb * (a.X + b.X) - ma * (b.X + c.X)) / (2 * (mb - ma));
  // The bisector of a horizontal chord cannot be solved for Y this way; when ma is 0, mb is not,
  // since two zeros returned above.
  const double cy = ma != 0 ? -(cx - (a.X + b.X) / 2) / ma + (a.Y + b.Y) / 2
                            : -(cx - (b.X + c.X) / 2) / mb + (b.Y + c.Y) / 2;
  const double sideA = std::hypot(b.X - a.X, b.Y - a.Y);
  const double sideB = std::hypot(c.X - b.X, c.Y - b.Y);
  const double sideC = std::hypot(a.X - c.X, a.Y - c.Y);
  const double s = (sideA + sideB + sideC) / 2;
  fit.Center = TGIS_Point3D{cx, cy, centerZ, 0};
  fit.Radius = sideA * sideB * sideC / (4 * std::sqrt(s * (s - sideA) * (s - sideB) * (s - sideC)));
  fit.Success = true;
  // Takes the points as passed, not a, b and c, whose order may have been swapped and would change
  // the direction.
  SetStartStop(fit, p1, p2, p3);
  return fit;
}

TGIS_CircleThroughPoints GisCircleThroughPoints(const TGIS_Point &p1, const TGIS_Point &p2, const TGIS_Point &p3)
{
  TGIS_CircleThroughPoints fit = GisCircleThroughPoints3D(TGIS_Point3D{p1.X, p1.Y, 0, 0}, TGIS_Point3D{p2.X, p2.Y, 0, 0},
                                                         TGIS_Point3D{p3.X, p3.Y, 0, 0});
  fit.Center.Z = 0;
  return fit;
}

std::vector<TGIS_Point3D> GisCircularArcPoints(const TGIS_Point3D &p1, const TGIS_Point3D &p2,
                                               const TGIS_Point3D &p3)
{
  const TGIS_CircleThroughPoints fit = GisCircleThroughPoints3D(p1, p2, p3);
  if (!fit.Success)
    return {p1, p3};

  const double cx = fit.Center.X;
  const double cy = fit.Center.Y;
  const double t1 = std::atan2(p1.Y - cy, p1.X - cx);
  const double t2 = std::atan2(p2.Y - cy, p2.X - cx);
  const double t3 = std::atan2(p3.Y - cy, p3.X - cx);
  double sweep;
  // The sweep is signed, positive counterclockwise. When t2 does not lie between t1 and t3, the
  // arc crosses the jump of atan2 at pi: angles of 170, -170 and -150 degrees give -320 + 360 =
  // 40.
  if (SamePlacePoints(p1, p3))
    sweep = TwoPi;
  else if ((t1 < t2 && t2 < t3) || (t3 < t2 && t2 < t1))
    sweep = t3 - t1;
  else if (t1 > t3)
    sweep = t3 - t1 + TwoPi;
  else if (t1 < t3)
    sweep = t3 - t1 - TwoPi;
  else
    sweep = 0;

  constexpr double QuarterTurn = std::numbers::pi / 2;
  constexpr double StepsPerQuarter = 32;
  // Rounded down, and the loop below stops one step short, so from one step up the closing segment
  // to p3 is one to two steps long. A half circle has 64 steps and 65 points.
  const auto steps = static_cast<std::int64_t>(std::floor(std::abs(StepsPerQuarter * sweep / QuarterTurn)));
  const double step = std::copysign(QuarterTurn / StepsPerQuarter, sweep);

  std::vector<TGIS_Point3D> points;
  points.reserve(std::size_t(std::max<std::int64_t>(steps, 1)) + 1);
  points.push_back(p1);
  // Z and M run evenly with the angle from the first point's to the third's, as other readers of
  // curves densify them; the second point only places the circle.
  for (std::int64_t k = 1; k < steps; ++k) {
    const double turned = double(k) * step;
    const double angle = t1 + turned;
    // The loop body needs at least two steps, so sweep is not zero here; turned has the same sign,
    // which keeps share between 0 and 1.
    const double share = turned / sweep;
    points.push_back(TGIS_Point3D{cx + fit.Radius * std::cos(angle), cy + fit.Radius * std::sin(angle),
                                  p1.Z + share * (p3.Z - p1.Z), p1.M + share * (p3.M - p1.M)});
  }
  points.push_back(p3);
  return points;
}

std::vector<TGIS_Point3D> GisCircularStringPoints(const std::vector<TGIS_Point3D> &controls, bool keepStraightMiddle)
{
  std::vector<TGIS_Point3D> line;
  for (std::size_t i = 0; i + 2 < controls.size(); i += 2) {
    const TGIS_Point3D &p1 = controls[i];
    const TGIS_Point3D &p2 = controls[i + 1];
    const TGIS_Point3D &p3 = controls[i + 2];
    std::vector<TGIS_Point3D> arc = GisCircularArcPoints(p1, p2, p3);
    // The fit is asked again because the size of arc cannot tell: a successful arc of under two
    // steps also holds just its ends.
    if (keepStraightMiddle && !GisCircleThroughPoints3D(p1, p2, p3).Success)
      arc = {p1, p2, p3};
    line.insert(line.end(), arc.begin() + (line.empty() ? 0 : 1), arc.end());
  }
  return line;
}
