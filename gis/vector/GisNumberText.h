#pragma once

#include <QStringView>

// A number of a geometry text: an optional sign, digits with at most one decimal separator ("."
// or ","), at least one digit, an optional exponent; nothing else, no blanks. Reads without
// making a copy of the text; False (value unchanged) for anything else, also for a value beyond
// the range of a double.
bool GisParseNumberText(QStringView token, double &value);
