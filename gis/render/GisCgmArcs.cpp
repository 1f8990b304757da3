/*
 * Flattens an elliptical arc into points by turning the ellipse until its first diameter lies
 * along the x axis, measuring the start and end angles there, and turning each computed point
 * back. The coordinates stay whole numbers after the turn, which lets the angle helpers compare
 * them for equality. Each resulting coordinate passes the range check of GisCgmToInt32, so an arc
 * too large for 32 bits raises instead of wrapping.
 */
#include "gis/render/GisCgmArcs.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

struct CgmArcPoint
{
  double X;
  double Y;
};

CgmArcPoint RotatedCgmPoint(TPoint p, double theta)
{
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  return {double(Round(p.X * c - p.Y * s)), double(Round(p.X * s + p.Y * c))};
}

double ClampedCgmRatio(double numerator, double denominator)
{
  if (denominator == 0)
    return 0;
  return std::clamp(numerator / denominator, -1.0, 1.0);
}

double CgmStartAngle(const CgmArcPoint &c, const CgmArcPoint &s, double a)
{
  if (s.Y == c.Y)
    return c.X > s.X ? std::numbers::pi : 0;
  if (s.X == c.X)
    return c.Y > s.Y ? -std::numbers::pi / 2 : std::numbers::pi / 2;
  // acos covers only 0 to pi; a point with a smaller y than the centre takes the negative angle.
  const double alpha = std::acos(ClampedCgmRatio(s.X - c.X, a));
  return c.Y > s.Y ? -alpha : alpha;
}

double CgmEndAngle(const CgmArcPoint &c, const CgmArcPoint &e, double b)
{
  if (e.Y == c.Y)
    return c.X > e.X ? std::numbers::pi : 0;
  if (e.X == c.X)
    return c.Y > e.Y ? -std::numbers::pi / 2 : std::numbers::pi / 2;
  // asin covers only the right half, so points left of the centre are mirrored: a gamma of pi/4
  // becomes 3*pi/4.
  const double gamma = std::asin(ClampedCgmRatio(e.Y - c.Y, b));
  if (c.Y > e.Y && c.X > e.X)
    return -std::numbers::pi - gamma;
  if (c.Y <= e.Y && c.X > e.X)
    return std::numbers::pi - gamma;
  return gamma;
}

} // namespace

std::int32_t GisCgmToInt32(double value)
{
  // This first test keeps Round well within 64 bits. 2147483647.5 passes it, rounds to the even
  // 2147483648 and is caught by the second test.
  if (!std::isfinite(value) || value > double(std::numeric_limits<std::int32_t>::max()) + 0.5 ||
      value < double(std::numeric_limits<std::int32_t>::min()) - 0.5)
    throw EConvertError(QStringLiteral("A CGM coordinate is out of range"));
  const std::int64_t rounded = Round(value);
  if (rounded > std::numeric_limits<std::int32_t>::max() || rounded < std::numeric_limits<std::int32_t>::min())
    throw EConvertError(QStringLiteral("A CGM coordinate is out of range"));
  return std::int32_t(rounded);
}

std::vector<TPoint> GisCgmFlattenArc(TPoint centre, TPoint first, TPoint second, TPoint start, TPoint end)
{
  // Turning by theta puts first on the negative x axis; a first already there gives 0 and needs no
  // rotation.
  const double theta = std::atan2(double(first.Y) - centre.Y, double(centre.X) - first.X);
  CgmArcPoint c{double(centre.X), double(centre.Y)};
  CgmArcPoint p1{double(first.X), double(first.Y)};
  CgmArcPoint p2{double(second.X), double(second.Y)};
  CgmArcPoint s{double(start.X), double(start.Y)};
  CgmArcPoint e{double(end.X), double(end.Y)};
  if (theta != 0) {
    c = RotatedCgmPoint(centre, theta);
    p1 = RotatedCgmPoint(first, theta);
    p2 = RotatedCgmPoint(second, theta);
    s = RotatedCgmPoint(start, theta);
    e = RotatedCgmPoint(end, theta);
  }
  const double a = std::hypot(p1.X - c.X, p1.Y - c.Y);
  const double b = std::hypot(p2.X - c.X, p2.Y - c.Y);
  double alpha = CgmStartAngle(c, s, a);
  const double beta = CgmEndAngle(c, e, b);
  double sweep;
  if (e.X == s.X && e.Y == s.Y) {
    alpha = 0;
    sweep = 2 * std::numbers::pi;
  } else {
    // fmod keeps the sign of its dividend; adding 4*pi makes that positive for any pair of angles.
    sweep = std::fmod(alpha - beta + 4 * std::numbers::pi, 2 * std::numbers::pi);
  }
  const int n = sweep < std::numbers::pi / 4 ? 11 : sweep < std::numbers::pi / 2 ? 22 : sweep < std::numbers::pi ? 45 : 89;
  const double cosTheta = std::cos(theta);
  const double sinTheta = std::sin(theta);
  std::vector<TPoint> points;
  points.reserve(std::size_t(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double phi = alpha - i * sweep / n;
    const double dx = a * std::cos(phi) * cosTheta + b * std::sin(phi) * sinTheta;
    const double dy = b * std::sin(phi) * cosTheta - a * std::cos(phi) * sinTheta;
    points.push_back({GisCgmToInt32(double(centre.X) + double(Round(dx))), GisCgmToInt32(double(centre.Y) + double(Round(dy)))});
  }
  return points;
}
