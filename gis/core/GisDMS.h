#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// Angles (radians) as degrees, minutes and seconds: split, formatted, parsed and combined.
//
// Kinds of angle text: 0 plain (the sign carried by the degrees), 1 longitude (E or W follows),
// 2 latitude (N or S follows). Every range failure raises EGIS_Exception with
// GIS_RS_ERR_COORDINATE_INVALID and code 0; its reference is the offending angle in degrees
// (FloatToStr) for splitting and combining, the text given for parsing.

// Splits the angle (within -2π to 2π) into its sign (-1 for a negative angle, else +1), whole
// degrees, minutes (0 to 59), seconds (0 to 59) and the fraction of a second as an integer of
// decimals digits (decimals clamped to 0..15). Degrees within 1e-9 of a whole number are taken as
// that number; the fraction rounds half to even and carries into seconds, minutes and degrees.
void GisRadToDMSParts(double angle, int decimals, int &sign, int &degrees, int &minutes, int &seconds,
                      int64_t &fraction);
// As GisRadToDMSParts for an angle within -π/2 to π/2.
void GisLatitudeToDMSParts(double angle, int decimals, int &sign, int &degrees, int &minutes, int &seconds,
                           int64_t &fraction);
// As GisRadToDMSParts for an angle up to 2π: one above π is reduced by 2π, and the result must
// lie within -π to π.
void GisLongitudeToDMSParts(double angle, int decimals, int &sign, int &degrees, int &minutes, int &seconds,
                            int64_t &fraction);

// The text of an angle of the kind: degrees with the degree sign, minutes with "'", seconds (with
// decimals, when there are any) with the double quote, for longitudes and latitudes a blank and
// the hemisphere letter. With zeroFill the degrees have three digits (two for latitudes) and
// minutes and seconds two. Without spaces every blank is removed. A plain negative angle shows a
// minus before the degrees, also when they are 0. An unknown kind raises the invalid-parameter
// error.
QString GisFormatDMS(int kind, bool spaces, int decimals, double angle, bool zeroFill);
QString GisRadToDMSEx(bool spaces, int decimals, bool zeroFill, double angle);
QString GisLongitudeToDMSEx(bool spaces, int decimals, bool zeroFill, double angle);
QString GisLatitudeToDMSEx(bool spaces, int decimals, bool zeroFill, double angle);
// The Ex forms with blanks, two decimals and no zero fill.
QString GisRadToDMS(double angle);
QString GisLongitudeToDMS(double angle);
QString GisLatitudeToDMS(double angle);

// sign x (|degrees| + |minutes| / 60 + |seconds| / 3600) in radians, within -2π to 2π. The sign
// is -1 when the degrees are negative, whatever sign is given; otherwise -1 for a negative sign
// and +1 for any other (0 too).
double GisDMSPartsToRad(int sign, double degrees, double minutes, double seconds);
// GisDMSPartsToRad, within -π/2 to π/2.
double GisDMSPartsToLatitude(int sign, double degrees, double minutes, double seconds);
// GisDMSPartsToRad; a result above π is reduced by 2π and must then lie within -π to π.
double GisDMSPartsToLongitude(int sign, double degrees, double minutes, double seconds);
double GisDMSValuesToLatitude(double degrees, double minutes, double seconds);
double GisDMSValuesToLongitude(double degrees, double minutes, double seconds);

// Reads an angle text as users type it: "45 30 15 N", "45°30'15\"N", "N45:30:15", "45/30",
// "-45.5", "45,5 S". A hemisphere letter may stand at the end or at the start; "," counts as
// decimal separator. A plain number gives the degrees (a negative one sets the sign character
// "-"); otherwise up to three parts separated by the degree sign, "'", "\"", ":", "/" or blanks,
// where only the last may have decimals and minutes and seconds lie within 0 to 60 (exclusive).
// The sign character is blank, "-" or the hemisphere letter; negative degrees with a letter
// fail. A minus before degrees of 0 counts ("-0 30" is negative). Failures raise the silent
// abort (EAbort).
void GisParseDMSText(const QString &text, double &degrees, double &minutes, double &seconds, QChar &sign);
// The parsed angle; a hemisphere letter fails.
double GisDMSToRad(const QString &text);
// The parsed latitude: blank, "+" or N are north, "-" or S south; E and W fail.
double GisDMSToLatitude(const QString &text);
// The parsed longitude: blank, "+" or E are east, "-" or W west; N and S fail.
double GisDMSToLongitude(const QString &text);
