#pragma once

#include "gis/core/GisLayerModes.h"
#include "gis/core/GisTypesUI.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Graphics.h"

#include <QString>

#include <cstdint>
#include <memory>

class TGIS_Bitmap;

// The value codecs of style and configuration texts: each parse function turns a stored text into a
// value, falling back to the given default for a text it cannot read, and never raises; each format
// function gives the text to store. The INI object returns "nil" for a missing key, so "nil" (exactly,
// lower case) always reads as the default. Keywords are read without regard to case and written as
// listed. Numbers are read and written independently of the user's locale.

// Strings ------------------------------------------------------------------------------------------

// Reads a stored text. An empty text or "nil" gives the default. A text starting with "@" is taken
// verbatim from its second character on (a lone "@" reads as itself). Otherwise the escapes are
// expanded: "\n" becomes CR LF, "\\" one backslash; any other backslash, a final one included, stays
// as written.
QString ParseParamString(const QString &text, const QString &defaultValue);

// The text to store, on one line: every line break (CR LF, a lone CR or a lone LF) becomes "\n" and a
// backslash is doubled; everything else is copied. A text beginning with "@", or the text "nil", is
// written behind the verbatim prefix "@" instead (when it has no line break), so it reads back unchanged.
QString FormatParamString(const QString &text);

// Numbers and switches -----------------------------------------------------------------------------

// "YES", "TRUE", "1" give True; "NO", "FALSE", "0" give False; anything else the default.
bool ParseParamBoolean(const QString &text, bool defaultValue);
// "YES" or "NO".
QString FormatParamBoolean(bool value);

// An empty text gives 0; "RENDER" gives GIS_RENDER_SIZE; otherwise a decimal integer, or a hexadecimal
// one after "$" (up to $FFFFFFFF, the top bit giving a negative value). Anything else gives the
// default. Style sizes are such integers, in their bands: negative for pixels, positive for twips,
// from 1,000,000,000 on for twips that scale with the map.
std::int32_t ParseParamInteger(const QString &text, std::int32_t defaultValue);
// Decimal, so GIS_RENDER_SIZE is written "-268435455".
QString FormatParamInteger(std::int32_t value);

// An empty text gives 0; otherwise a number with "." or "," as decimal separator; anything else the
// default.
double ParseParamFloat(const QString &text, double defaultValue);
// The shortest decimal text with "." ("1.5", "1.7E308").
QString FormatParamFloat(double value);

// Colours ------------------------------------------------------------------------------------------

// One of the sixteen colour names or "RENDER" (GIS_RENDER_COLOR); an integer, decimal or "$"
// hexadecimal (any value with a non-zero top byte and 13 in its low 24 bits is GIS_RENDER_COLOR); or
// "r:g:b" with decimal channels, each cut to its low 8 bits. A text that does not read gives the
// default. Every result but that of "nil" passes GisNonZeroColor, so "0" and "BLACK" read as $010101.
TColor ParseParamColor(const QString &text, TColor defaultValue);
// The name of exactly one of the sixteen named colours, "RENDER" for GIS_RENDER_COLOR, otherwise "$"
// and upper-case hexadecimal digits without leading zeros (stored black $010101 is "$10101").
QString FormatParamColor(TColor value);

// Keyword values -----------------------------------------------------------------------------------

// "SOLID", "DASH", "DOT", "DASHDOT", "DASHDOTDOT", "CLEAR" (psSolid to psClear).
TPenStyle ParseParamPen(const QString &text, TPenStyle defaultValue);
// The same words; the other pen styles give an empty text.
QString FormatParamPen(TPenStyle value);

// "SOLID", "TRANSPARENT" (bsClear), "HORIZONTAL", "VERTICAL", "FDIAGONAL", "BDIAGONAL", "CROSS",
// "DIAGCROSS".
TBrushStyle ParseParamPattern(const QString &text, TBrushStyle defaultValue);
QString FormatParamPattern(TBrushStyle value);

// "BOX", "CIRCLE", "CROSS", "DIAGCROSS", "TRIANGLEUP", "TRIANGLEDOWN", "TRIANGLELEFT", "TRIANGLERIGHT".
TGIS_MarkerStyle ParseParamMarker(const QString &text, TGIS_MarkerStyle defaultValue);
QString FormatParamMarker(TGIS_MarkerStyle value);

// "SINGLE", "LEFTJUSTIFY", "CENTER", "RIGHTJUSTIFY", "FOLLOW".
TGIS_LabelAlignment ParseParamAlignment(const QString &text, TGIS_LabelAlignment defaultValue);
QString FormatParamAlignment(TGIS_LabelAlignment value);

// "PIE", "BAR".
TGIS_ChartStyle ParseParamChart(const QString &text, TGIS_ChartStyle defaultValue);
QString FormatParamChart(TGIS_ChartStyle value);

// "OnDem", "AboveDem", "AboveZero".
TGIS_3DGroundType ParseParamGround(const QString &text, TGIS_3DGroundType defaultValue);
QString FormatParamGround(TGIS_3DGroundType value);

// "Off", "Lowest".
TGIS_3DBasementType ParseParamBasement(const QString &text, TGIS_3DBasementType defaultValue);
QString FormatParamBasement(TGIS_3DBasementType value);

// "OFF", "STANDARD", "AGRESSIVE".
TGIS_LayerDormantMode ParseParamDormant(const QString &text, TGIS_LayerDormantMode defaultValue);
QString FormatParamDormant(TGIS_LayerDormantMode value);

// "Dem", "Shapes"; any other text but "nil" gives gis3DLayerTypeOff.
TGIS_3DLayerType ParseParam3DLayerType(const QString &text, TGIS_3DLayerType defaultValue);
// "Dem", "Shapes", "Off".
QString FormatParam3DLayerType(TGIS_3DLayerType value);

// "SingleUser", "MultiUser"; any other text but "nil" gives gisDefault. (The mode is never written.)
TGIS_MultiUser ParseParamMultiUser(const QString &text, TGIS_MultiUser defaultValue);

// Reads a character set number from its name or its decimal number ("ANSI" or "0", "RUSSIAN" or
// "204", ...). Any other text, the empty one included, gives the default.
int ParseParamFontCharset(const QString &text, int defaultValue);
// The name of a character set; "DEFAULT" for 1 and for every number without a name.
QString FormatParamFontCharset(int value);

// Sets ---------------------------------------------------------------------------------------------

// Words separated by ":", read from left to right starting with the empty set: "UPLEFT", "UPCENTER",
// "UPRIGHT", "MIDDLELEFT", "MIDDLECENTER", "MIDDLERIGHT", "DOWNLEFT", "DOWNCENTER", "DOWNRIGHT" and
// "FLOW" add their position; "ANY" replaces the set with every box position but the upper left
// ($1FE); any other word, an empty one included, replaces the set with the default.
TGIS_LabelPositions ParseParamPosition(const QString &text, TGIS_LabelPositions defaultValue);
// The words of the positions in the set, in bit order, joined by ":"; an empty set gives "".
QString FormatParamPosition(TGIS_LabelPositions value);

// Words separated by ":", read from left to right starting with no style: "NORMAL" clears the styles,
// "BOLD", "ITALIC", "UNDERLINE", "STRIKEOUT" add one; any other word, an empty one included, makes
// the result the default.
TFontStyles ParseParamFontStyle(const QString &text, TFontStyles defaultValue);
// "NORMAL" for no style, else the words of the styles in the order above joined by ":".
QString FormatParamFontStyle(TFontStyles value);

// Bitmaps -----------------------------------------------------------------------------------------

// "nil" gives a copy of the default (none when there is none); an empty text gives no bitmap; any
// other text a bitmap loaded from that file (TGIS_Bitmap::LoadFromFile), or a copy of the default
// when the file does not load. The caller owns the result.
std::unique_ptr<TGIS_Bitmap> ParseParamBitmap(const QString &text, const TGIS_Bitmap *defaultValue);
// The bitmap's Path; no bitmap gives an empty text.
QString FormatParamBitmap(const TGIS_Bitmap *value);
