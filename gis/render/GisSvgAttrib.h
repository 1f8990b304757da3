#pragma once

#include "platform/rtl/Color.h"

#include <QString>

#include <array>

// An affine matrix (a, b, c, d, e, f): x' = a x + c y + e, y' = b x + d y + f.
using T_SVGMatrix = std::array<double, 6>;

inline constexpr T_SVGMatrix svgIdentityMatrix{1, 0, 0, 1, 0, 0};

// One set of presentation attributes: the root defaults, or a copy of the enclosing set that the
// element's own attributes then change.
struct T_SVGAttrib
{
  T_SVGMatrix matrix = svgIdentityMatrix;
  TColor fillColor = 0;
  double fillOpacity = 1;
  TColor strokeColor = 0;
  double strokeOpacity = 1;
  double strokeWidth = 1;
  double opacity = 1;
  bool hasFill = true;
  bool hasStroke = false;
  bool visible = true;
  // 0 means 10 when a text is read.
  double fontSize = 0;
  QString fontFamily;
  QString textAnchor;
};

// m × t: t acts first on a point, m after it.
T_SVGMatrix svgMatrixMultiply(const T_SVGMatrix &m, const T_SVGMatrix &t);

// Applies a "transform" text to the matrix: its functions act on points from right to left.
// Unknown functions are skipped; a bad number raises.
void svgParseTrans(const QString &value, T_SVGMatrix &matrix);
