#pragma once

#include "platform/rtl/Color.h"

#include <QString>

#include <vector>

// The value rules of SVG presentation attributes.

// A colour keyword's value (red in the low byte), looked up without regard to case; "none" is
// white. False when the name is no keyword.
bool svgColorKeyword(const QString &name, TColor &color);
// The number of colour keywords besides "none".
int svgColorKeywordCount();

// "#rgb", "#rrggbb", "rgb(r, g, b)" or a keyword; never 0: black, an empty value and anything not
// understood (currentColor, gradient references) give $010101.
TColor svgParseColor(const QString &value);

// A number with an optional unit: "cm", "mm", "in" and "pt" give twips, any other unit leaves the
// number as it is; an empty or unreadable number is 0.
double svgParseLength(const QString &value);

// Numbers separated by commas and white space; raises on anything that is not a number.
std::vector<double> svgParseNumbers(const QString &value);

// A plain number ("." or "," as decimal separator); raises on anything else.
double svgParseNumber(const QString &value);
