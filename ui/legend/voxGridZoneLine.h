#pragma once

#include "platform/rtl/Color.h"

#include <QString>

// One altitude zone line of the Grid page: minimum "," maximum "," colour, optionally "," legend.
struct TvoxGridZoneLine
{
  double Min = 0;
  double Max = 0;
  // A style colour (red in the low byte); white when missing or unreadable.
  TColor Color = 0xFFFFFF;
  QString Legend;
};

// The line split as the tokenizer reads it: missing or non-numeric numbers give 0, a missing or
// unreadable colour white, a missing legend an empty one; items past the fourth are ignored.
TvoxGridZoneLine GridZoneLineRead(const QString &_line);
// The line of the items: the numbers as the shortest text with ".", the colour in the style colour
// notation, and the trimmed legend when it is not empty, quoted as the tokenizer reads it when it
// holds "," or a double quote.
QString GridZoneLineWrite(double _min, double _max, TColor _color, const QString &_legend);
