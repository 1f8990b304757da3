/*
 * Converts typed settings values to their stored text and back, with the overload chosen by the
 * value's type. The two directions mirror each other, and enumerations handled here share one name
 * table for both, so a written name can be read again.
 */
#include "project/voxSettingsParameterText.h"

#include "platform/rtl/SysUtils.h"

#include <array>

namespace {

// A name's position is its enumerator's number, so the order must follow the enumeration:
// "GISZOOM" matches index 2.
constexpr std::array<const char *, 6> kViewerModeNames{"gisSelect", "gisDrag", "gisZoom",
                                                      "gisEdit", "gisZoomEx", "gisUserDefined"};
constexpr std::array<const char *, 4> kDesignStyleNames{"dsUnknown", "dsNew", "dsOld", "dsAuto"};

template <typename Enum, size_t N>
bool EnumFromName(const std::array<const char *, N> &names, const QString &text, Enum &value)
{
  for (size_t i = 0; i < N; ++i)
    if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
      value = Enum(i);
      return true;
    }
  return false;
}

} // namespace

QString ParameterToText(const QString &AValue)
{
  return AValue;
}

QString ParameterToText(bool AValue)
{
  return AValue ? QStringLiteral("True") : QStringLiteral("False");
}

QString ParameterToText(int AValue)
{
  return IntToStr(AValue);
}

QString ParameterToText(TGIS_ViewerMode AValue)
{
  // A value beyond the table makes at() throw instead of reading past its end.
  return QLatin1String(kViewerModeNames.at(AValue));
}

QString ParameterToText(TMapCoordinateDisplayType AValue)
{
  return MapCoordinateDisplayTypeName(AValue);
}

QString ParameterToText(TDesignStyle AValue)
{
  return QLatin1String(kDesignStyleNames.at(AValue));
}

bool ParameterFromText(const QString &AText, QString &AValue)
{
  AValue = AText;
  return true;
}

bool ParameterFromText(const QString &AText, bool &AValue)
{
  // The comparison is case-sensitive, so "true" and "1" both read as false, and the call still
  // reports success.
  AValue = AText == QLatin1String("True");
  return true;
}

bool ParameterFromText(const QString &AText, int &AValue)
{
  // When StrToInt raises, the assignment is not reached and AValue keeps its earlier value.
  AValue = StrToInt(AText);
  return true;
}

bool ParameterFromText(const QString &AText, TGIS_ViewerMode &AValue)
{
  return EnumFromName(kViewerModeNames, AText, AValue);
}

bool ParameterFromText(const QString &AText, TMapCoordinateDisplayType &AValue)
{
  return MapCoordinateDisplayTypeFromName(AText, AValue);
}

bool ParameterFromText(const QString &AText, TDesignStyle &AValue)
{
  return EnumFromName(kDesignStyleNames, AText, AValue);
}
