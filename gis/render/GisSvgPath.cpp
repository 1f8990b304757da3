/*
 * Turns path data, ellipses and rounded rectangles into points handed to a sink. For a path, Run
 * takes tokens one by one: a letter goes to Command, which sets how many numbers it needs, and
 * Execute runs once that many have gathered. Curves are halved until flat, and arcs are first cut
 * into cubic pieces that take the same way. FCurrent and FControl carry the position and last
 * control point from one command to the next, so the order of execution matters.
 */
#include "gis/render/GisSvgPath.h"

#include "gis/render/GisSvgValues.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct PathPoint
{
  double X, Y;
};

PathPoint Mid(PathPoint a, PathPoint b)
{
  return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

// The squared distance from p to the segment a-b (to a when the segment has no length).
double svgSegmentDistance2(PathPoint p, PathPoint a, PathPoint b)
{
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  const double length2 = dx * dx + dy * dy;
  // For p (3, 4) and the segment (0, 0)-(10, 0), t is 0.3 and the result 16. Clamping t measures
  // to the nearer end when p lies beyond the segment.
  double t = 0;
  if (length2 > 0) {
    t = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
  }
  const double ex = a.X + t * dx - p.X;
  const double ey = a.Y + t * dy - p.Y;
  return ex * ex + ey * ey;
}

// Bounds the halving: depths 0 to 12 may add a point, so one curve gives at most 4096 inner points
// even if it never gets flat.
constexpr int MaxFlattenDepth = 12;
constexpr int MaxPathNumbers = 10;
// Pieces of an arc: a little more than a quarter turn each, so a quarter circle is one piece.
constexpr double ArcPieceAngle = 1.5717963267948966;

class PathReader
{
public:
  PathReader(const QString &data, double tol, T_SVGPathSink &sink) : FData(data), FTol2(tol * tol), FSink(sink) {}

  T_SVGPathShape Run();

private:
  // The next token: a number or one command character; empty at the end.
  bool NextToken(QString &token, bool &isNumber);
  void Command(QChar letter);
  void Execute();
  void AddPoint(PathPoint p)
  {
    FSink.svgPathAddPoint(p.X, p.Y);
  }
  void Cubic(PathPoint c1, PathPoint c2, PathPoint end);
  void Quadratic(PathPoint c, PathPoint end);
  void ArcTo(double rx, double ry, double rotation, double largeArc, double sweep, PathPoint end);
  void FlattenCubic(PathPoint p1, PathPoint p2, PathPoint p3, PathPoint p4, int depth);
  void FlattenQuadratic(PathPoint p1, PathPoint p2, PathPoint p3, int depth);
  // The control point mirrored through the current point, for the smooth curves: current (10, 0)
  // and control (8, 5) give (12, -5).
  PathPoint Reflected() const { return {2 * FCurrent.X - FControl.X, 2 * FCurrent.Y - FControl.Y}; }

  // Held by reference, so the text must outlive the reader.
  const QString &FData;
  qsizetype FAt = 0;
  double FTol2;
  T_SVGPathSink &FSink;

  PathPoint FCurrent{0, 0};
  PathPoint FControl{0, 0};
  double FNumbers[MaxPathNumbers] = {};
  int FCount = 0;
  int FNeeded = 0;
  QChar FCommand;
  T_SVGPathShape FShape;
};

bool IsPathNumberChar(QChar c)
{
  const ushort u = c.unicode();
  return (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.' || u == 'e' || u == 'E';
}

bool PathReader::NextToken(QString &token, bool &isNumber)
{
  const qsizetype size = FData.size();
  while (FAt < size && (FData[FAt].unicode() <= ' ' || FData[FAt] == QLatin1Char(',')))
    ++FAt;
  if (FAt >= size)
    return false;
  const qsizetype start = FAt;
  if (!IsPathNumberChar(FData[FAt])) {
    ++FAt;
    token = FData.mid(start, 1);
    isNumber = false;
    return true;
  }
  // Leading signs are skipped first because a sign ends the loop below. Without this step "-5"
  // would give an empty token and FAt would not move on.
  while (FAt < size && (FData[FAt] == QLatin1Char('+') || FData[FAt] == QLatin1Char('-')))
    ++FAt;
  while (FAt < size && IsPathNumberChar(FData[FAt])) {
    const QChar c = FData[FAt];
    // A sign starts a new number unless it belongs to an exponent: "10-5" is two tokens, "1e-5" is
    // one.
    if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && FData[FAt - 1] != QLatin1Char('e') &&
        FData[FAt - 1] != QLatin1Char('E'))
      break;
    ++FAt;
  }
  token = FData.mid(start, FAt - start);
  isNumber = true;
  return true;
}

// A result of 0, for a close or an unknown letter, makes Run discard the numbers that follow.
int NumbersNeeded(QChar letter)
{
  switch (letter.toLower().unicode()) {
  case 'a':
    return 7;
  case 'c':
    return 6;
  case 'h':
  case 'v':
    return 1;
  case 'l':
  case 'm':
  case 't':
    return 2;
  case 'q':
  case 's':
    return 4;
  default:
    return 0;
  }
}

T_SVGPathShape PathReader::Run()
{
  QString token;
  bool isNumber = false;
  while (NextToken(token, isNumber)) {
    if (!isNumber) {
      Command(token[0]);
      continue;
    }
    const double value = svgParseNumber(token);
    if (FNeeded == 0)
      continue;
    if (FCount < MaxPathNumbers)
      FNumbers[FCount++] = value;
    if (FCount >= FNeeded) {
      // The command stays set after it runs, so "L 1 1 2 2" draws two lines.
      Execute();
      FCount = 0;
    }
  }
  // A move ends only the subpath before it, so the last one is ended here.
  if (FSink.svgPathPointCount() > 0) {
    FSink.svgPathAddPart();
    ++FShape.Parts;
  }
  return FShape;
}

void PathReader::Command(QChar letter)
{
  FCommand = letter;
  FNeeded = NumbersNeeded(letter);
  // Numbers left from an incomplete repetition belong to no command.
  FCount = 0;
  if (letter == QLatin1Char('M') || letter == QLatin1Char('m')) {
    // The first move finds no points and so ends no part.
    if (FSink.svgPathPointCount() > 0) {
      FSink.svgPathAddPart();
      ++FShape.Parts;
    }
    FSink.svgPathStartSubpath();
  } else if (letter == QLatin1Char('Z') || letter == QLatin1Char('z')) {
    FShape.Closed = true;
    FSink.svgPathClose(FCurrent.X, FCurrent.Y);
  }
}

void PathReader::Execute()
{
  const bool relative = FCommand.isLower();
  const double *n = FNumbers;
  // Relative numbers are offsets from the current point: "l 5 0" at (10, 10) goes to (15, 10). An
  // opening "m" acts as absolute because FCurrent starts at (0, 0).
  const PathPoint base = relative ? FCurrent : PathPoint{0, 0};
  switch (FCommand.toLower().unicode()) {
  case 'm':
  case 'l':
    FCurrent = {base.X + n[0], base.Y + n[1]};
    AddPoint(FCurrent);
    // Further pairs after a move draw lines.
    if (FCommand == QLatin1Char('M'))
      FCommand = QLatin1Char('L');
    else if (FCommand == QLatin1Char('m'))
      FCommand = QLatin1Char('l');
    break;
  case 'h':
    FCurrent.X = base.X + n[0];
    AddPoint(FCurrent);
    break;
  case 'v':
    FCurrent.Y = base.Y + n[0];
    AddPoint(FCurrent);
    break;
  case 'c':
    Cubic({base.X + n[0], base.Y + n[1]}, {base.X + n[2], base.Y + n[3]}, {base.X + n[4], base.Y + n[5]});
    break;
  case 's':
    Cubic(Reflected(), {base.X + n[0], base.Y + n[1]}, {base.X + n[2], base.Y + n[3]});
    break;
  case 'q':
    Quadratic({base.X + n[0], base.Y + n[1]}, {base.X + n[2], base.Y + n[3]});
    break;
  case 't':
    Quadratic(Reflected(), {base.X + n[0], base.Y + n[1]});
    break;
  case 'a':
    ArcTo(n[0], n[1], n[2], n[3], n[4], {base.X + n[5], base.Y + n[6]});
    break;
  default:
    break;
  }
}

// The start point is already in the sink and flattening adds only inner points, so the exact end
// is added here. FControl is kept for a smooth command that may follow.
void PathReader::Cubic(PathPoint c1, PathPoint c2, PathPoint end)
{
  FlattenCubic(FCurrent, c1, c2, end, 0);
  AddPoint(end);
  FControl = c2;
  FCurrent = end;
}

void PathReader::Quadratic(PathPoint c, PathPoint end)
{
  FlattenQuadratic(FCurrent, c, end, 0);
  AddPoint(end);
  FControl = c;
  FCurrent = end;
}

void PathReader::FlattenCubic(PathPoint p1, PathPoint p2, PathPoint p3, PathPoint p4, int depth)
{
  if (depth > MaxFlattenDepth)
    return;
  const PathPoint p12 = Mid(p1, p2);
  const PathPoint p23 = Mid(p2, p3);
  const PathPoint p34 = Mid(p3, p4);
  const PathPoint p123 = Mid(p12, p23);
  const PathPoint p234 = Mid(p23, p34);
  const PathPoint m = Mid(p123, p234);
  // The first level is split without a test, since the middle of an S-shaped curve can lie on its
  // chord: (0, 0), (0, 10), (10, -10), (10, 0) has its middle at (5, 0). Both sides are squared,
  // which saves a root.
  if (depth > 0 && svgSegmentDistance2(m, p1, p4) < FTol2) {
    AddPoint(m);
    return;
  }
  // The first half goes first to keep the points in order along the curve.
  FlattenCubic(p1, p12, p123, m, depth + 1);
  FlattenCubic(m, p234, p34, p4, depth + 1);
}

void PathReader::FlattenQuadratic(PathPoint p1, PathPoint p2, PathPoint p3, int depth)
{
  if (depth > MaxFlattenDepth)
    return;
  const PathPoint p12 = Mid(p1, p2);
  const PathPoint p23 = Mid(p2, p3);
  const PathPoint m = Mid(p12, p23);
  // As with cubics the first level is split untested, so a straight curve still gives two inner
  // points.
  if (depth > 0 && svgSegmentDistance2(m, p1, p3) < FTol2) {
    AddPoint(m);
    return;
  }
  FlattenQuadratic(p1, p12, m, depth + 1);
  FlattenQuadratic(m, p23, p3, depth + 1);
}

void PathReader::ArcTo(double rx, double ry, double rotation, double largeArc, double sweep, PathPoint end)
{
  const PathPoint start = FCurrent;
  if (start.X == end.X && start.Y == end.Y)
    return;
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (rx == 0 || ry == 0) {
    // An arc without a radius is a straight line to its end.
    AddPoint(end);
    FCurrent = end;
    FControl = end;
    return;
  }
  const double phi = rotation * std::numbers::pi / 180;
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  const double hx = (start.X - end.X) / 2;
  const double hy = (start.Y - end.Y) / 2;
  const double x1 = cosPhi * hx + sinPhi * hy;
  const double y1 = -sinPhi * hx + cosPhi * hy;

  // Above 1 the radii are too small to span the two ends, and both grow by the same factor. From
  // (0, 0) to (20, 0) with radii 5, lambda is 4 and the radii become 10.
  const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double d = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  if (d == 0)
    return;
  // After such growth the difference is 0 up to rounding; the absolute value keeps a slightly
  // negative one from giving NaN. The sign chosen next picks one of the two possible centres.
  double s = std::sqrt(std::abs(rx * rx * ry * ry / d - 1));
  if ((largeArc == 1) == (sweep == 1))
    s = -s;
  const double cxp = s * rx * y1 / ry;
  const double cyp = -s * ry * x1 / rx;
  const double cx = cosPhi * cxp - sinPhi * cyp + (start.X + end.X) / 2;
  const double cy = sinPhi * cxp + cosPhi * cyp + (start.Y + end.Y) / 2;

  const double ux = (x1 - cxp) / rx;
  const double uy = (y1 - cyp) / ry;
  const double vx = (-x1 - cxp) / rx;
  const double vy = (-y1 - cyp) / ry;
  const double uLength = std::hypot(ux, uy);
  if (uLength == 0)
    return;
  // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. acos covers
  // only half a turn, so the sign of uy selects the other half.
  double theta1 = std::acos(std::clamp(ux / uLength, -1.0, 1.0));
  if (uy < 0)
    theta1 = -theta1;
  const double uvLength = uLength * std::hypot(vx, vy);
  if (uvLength == 0)
    return;
  double delta = std::acos(std::clamp((ux * vx + uy * vy) / uvLength, -1.0, 1.0));
  if (ux * vy - uy * vx < 0)
    delta = -delta;
  // Makes the angle run in the direction of sweep: with sweep 1, -pi/2 becomes 3 pi/2, which is
  // then cut into three pieces.
  if (sweep == 1 && delta < 0)
    delta += 2 * std::numbers::pi;
  else if (sweep != 1 && delta > 0)
    delta -= 2 * std::numbers::pi;

  const int pieces = static_cast<int>(std::ceil(std::abs(delta) / ArcPieceAngle));
  const auto onEllipse = [&](double ex, double ey) {
    return PathPoint{cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey};
  };
  for (int k = 0; k < pieces; ++k) {
    const double a = theta1 + k * delta / pieces;
    const double b = theta1 + (k + 1) * delta / pieces;
    const double sinQuarter = std::sin((b - a) / 4);
    // Length of the control arms relative to the radius, about 0.5523 for a quarter turn. It is
    // negative when the angle decreases, which turns the arms round to match.
    const double kappa = 8.0 / 3 * sinQuarter * sinQuarter / std::sin((b - a) / 2);
    const PathPoint c1 = onEllipse(rx * (std::cos(a) - kappa * std::sin(a)), ry * (std::sin(a) + kappa * std::cos(a)));
    const PathPoint c2 = onEllipse(rx * (std::cos(b) + kappa * std::sin(b)), ry * (std::sin(b) - kappa * std::cos(b)));
    Cubic(c1, c2, onEllipse(rx * std::cos(b), ry * std::sin(b)));
  }
  // The pieces left their own control point and a computed end; resetting both removes rounding
  // drift and makes Reflected return the end itself.
  FCurrent = end;
  FControl = end;
}

} // namespace

T_SVGPathShape svgParsePathData(const QString &data, double tol, T_SVGPathSink &sink)
{
  return PathReader(data, tol, sink).Run();
}

void svgEllipseRing(T_SVGPathSink &sink, double cx, double cy, double rx, double ry)
{
  constexpr int steps = 89;
  // A negative rx starts the ring on the left; flipping the y radius with it keeps the direction
  // of travel the same.
  const double yRadius = rx < 0 ? -std::abs(ry) : std::abs(ry);
  for (int i = 0; i <= steps; ++i) {
    const double theta = -i * 2 * std::numbers::pi / steps;
    sink.svgPathAddPoint(cx + rx * std::cos(theta), cy + yRadius * std::sin(theta));
  }
}

void svgRoundedRect(T_SVGPathSink &sink, double x, double y, double w, double h, double rx, double ry)
{
  constexpr double pi = std::numbers::pi;
  struct Corner
  {
    double Cx, Cy, Start, End;
  };
  const Corner corners[] = {
      {x + rx, y + ry, pi, 3 * pi / 2},
      {x + w - rx, y + ry, 3 * pi / 2, 2 * pi},
      {x + w - rx, y + h - ry, 0, pi / 2},
      {x + rx, y + h - ry, pi / 2, pi},
  };
  for (const Corner &corner : corners)
    for (int k = 0;; ++k) {
      // Steps of 0.1 radian stop at 1.5, short of the quarter's 1.5708; the next corner's first
      // point then continues the outline.
      const double t = corner.Start + k * 0.1;
      if (t > corner.End)
        break;
      sink.svgPathAddPoint(corner.Cx + rx * std::cos(t), corner.Cy + ry * std::sin(t));
    }
  // Repeats the first corner's starting point, at angle pi.
  sink.svgPathAddPoint(x, y + ry);
}
