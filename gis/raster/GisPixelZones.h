#pragma once

#include "platform/rtl/Color.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The comma-separated zone texts of a raster style, read as its colour tables need them. Colours
// come out as 0x00RRGGBB (red in bits 16-23).

// A full-colour mapping zone: from colour, to colour, target colour, and an optional trailing
// "RGB" or "BGR" (any letter case; "RGB" when missing).
class T_ParseZones
{
public:
  explicit T_ParseZones(const QString &_text);

  // The fields, less the trailing "RGB" or "BGR".
  int32_t Count() const { return FCount; }
  bool IsRGB() const { return FIsRGB; }
  // A field as a colour: names and red:green:blue triplets (and numbers of a "BGR" zone) have
  // red and blue exchanged; $010101 in the first two fields is 0; an empty field is 0.
  uint32_t ReadRGB(int32_t _index) const;
  // A field as a number with either decimal separator; nothing when it does not read.
  std::optional<double> ReadFloat(int32_t _index) const;

private:
  QStringList FFields;
  int32_t FCount = 0;
  bool FIsRGB = true;
};

// The values of a channel, gray or transparency zone: each field through the style's colour parser
// and taken as 0x00RRGGBB as it stands (a field that does not read is 0).
std::vector<uint32_t> ParseZoneColors(const QString &_text);

// A channel or gray map zone: lo, hi, from and to (lo and hi of level 0 read as $010101). With three
// values to equals from; with two, from and to keep the previous zone's (passed in and updated).
struct T_MapZone
{
  uint32_t Lo = 0;
  uint32_t Hi = 0;
  uint32_t From = 0;
  uint32_t To = 0;
};
// False when the text has fewer than two values.
bool ParseMapZone(const QString &_text, T_MapZone &_zone);

// Splits the text at commas and reads the first _n + 1 tokens as style colours into _values
// (resized to fit); how many were read, -1 for a text without tokens.
int32_t ParseParamColorList(const QString &_text, std::vector<TColor> &_values, int32_t _n);
