#pragma once

#include <QChar>
#include <QString>

// Numbers to and from text independently of the user's decimal separator: stored files hold
// "." and are read whether they hold "." or ",".

// The text as a double with "." or "," as decimal separator: optional blanks, an optional
// sign, digits with at most one separator, an optional exponent, optional blanks; no grouping.
// The calling thread's remembered separator is tried first, then the other one, and the one
// that worked is remembered. A text neither reads raises EConvertError naming the text.
double GisStrToFloatAnySep(const QString &text);
// The separator the calling thread tries first: "," when the locale's decimal separator was
// "," and no text has been read yet, otherwise the one of the last text read.
QChar GisThreadDecimalSeparator();

// The general number form with at most 15 significant digits and "." (1E15, 1E-5, 0.1, -2.5).
QString GisFloatToStrDot(double value);
// The value rounded to digits decimals, ties to even on its binary value (digits may be
// negative to round to tens, hundreds, ...); a value too large to have such decimals comes back
// unchanged. Digits outside -20 to 20 raise EGIS_Exception.
double GisRoundToDigits(int digits, double value);
// GisRoundToDigits, then as GisFloatToStrDot.
QString GisFloatToStrDotRounded(int digits, double value);

// The sine and cosine of the angle (radians).
void GisSinCos(double angle, double &sinValue, double &cosValue);
