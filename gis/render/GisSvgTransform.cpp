/*
 * Reduces an SVG transform list to one affine matrix. svgParseTrans cuts the text into names and
 * argument lists, FunctionMatrix turns each pair into a matrix, and svgMatrixMultiply joins it to
 * the caller's matrix. The six values a to f map (x, y) to (a*x + c*y + e, b*x + d*y + f).
 */
#include "gis/render/GisSvgAttrib.h"

#include "gis/render/GisSvgValues.h"

#include <cmath>
#include <numbers>

namespace {

double Radians(double degrees)
{
  return degrees * std::numbers::pi / 180;
}

T_SVGMatrix Translation(double tx, double ty)
{
  return {1, 0, 0, 1, tx, ty};
}

// The matrix of one function, or false when the name is unknown or its arguments do not fit.
bool FunctionMatrix(const QString &name, const std::vector<double> &args, T_SVGMatrix &result)
{
  const std::size_t count = args.size();
  if (name == QLatin1String("matrix")) {
    if (count != 6)
      return false;
    result = {args[0], args[1], args[2], args[3], args[4], args[5]};
    return true;
  }
  if (count == 0)
    return false;
  if (name == QLatin1String("translate")) {
    result = Translation(args[0], count > 1 ? args[1] : 0);
    return true;
  }
  if (name == QLatin1String("scale")) {
    // A single factor serves both axes, whereas a single translate argument leaves y unmoved.
    result = {args[0], 0, 0, count > 1 ? args[1] : args[0], 0, 0};
    return true;
  }
  if (name == QLatin1String("rotate")) {
    const double angle = Radians(args[0]);
    const T_SVGMatrix rotation{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
    // Moves the centre to the origin, turns, and moves back: rotate(90, 10, 0) leaves (10, 0)
    // where it is.
    if (count >= 3)
      result = svgMatrixMultiply(svgMatrixMultiply(Translation(args[1], args[2]), rotation),
                                 Translation(-args[1], -args[2]));
    else
      result = rotation;
    return true;
  }
  if (name == QLatin1String("skewX")) {
    result = {1, 0, std::tan(Radians(args[0])), 1, 0, 0};
    return true;
  }
  if (name == QLatin1String("skewY")) {
    result = {1, std::tan(Radians(args[0])), 0, 1, 0, 0};
    return true;
  }
  return false;
}

} // namespace

// The product applies t first and then m, so in a list the function written last reaches the
// points first.
T_SVGMatrix svgMatrixMultiply(const T_SVGMatrix &m, const T_SVGMatrix &t)
{
  return {m[0] * t[0] + m[2] * t[1],        m[1] * t[0] + m[3] * t[1],        m[0] * t[2] + m[2] * t[3],
          m[1] * t[2] + m[3] * t[3],        m[0] * t[4] + m[2] * t[5] + m[4], m[1] * t[4] + m[3] * t[5] + m[5]};
}

void svgParseTrans(const QString &value, T_SVGMatrix &matrix)
{
  qsizetype at = 0;
  while (at < value.size()) {
    const qsizetype open = value.indexOf(QLatin1Char('('), at);
    if (open < 0)
      break;
    qsizetype close = value.indexOf(QLatin1Char(')'), open + 1);
    // Without a closing bracket the rest of the text is the argument list, and the loop then ends.
    if (close < 0)
      close = value.size();
    QString name = value.mid(at, open - at).trimmed();
    // A comma between two functions ends up in front of the second name, as in ", rotate".
    while (name.startsWith(QLatin1Char(',')))
      name = name.mid(1).trimmed();
    const std::vector<double> args = svgParseNumbers(value.mid(open + 1, close - open - 1));
    T_SVGMatrix function;
    if (FunctionMatrix(name, args, function))
      matrix = svgMatrixMultiply(matrix, function);
    at = close + 1;
  }
}
