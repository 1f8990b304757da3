/*
 * Reads typed settings from Name=Value lists. Each getter trims the value it looks up and returns
 * the default when nothing is left; the numeric getters pass a text they cannot read to
 * RaiseBadParam, so a bad value is reported and not replaced by the default.
 */
#include "gis/core/GisUtilsLists.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsNumbers.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace {

[[noreturn]] void RaiseBadParam(const QString &name, const QString &value)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_BADPARAM), name + QLatin1Char('=') + value, 0);
}

} // namespace

QString GisListString(const TStringList &list, const QString &name, const QString &defaultValue)
{
  const QString value = Trim(list.Values(name));
  return value.isEmpty() ? defaultValue : value;
}

int32_t GisListInteger(const TStringList &list, const QString &name, int32_t defaultValue)
{
  const QString value = Trim(list.Values(name));
  if (value.isEmpty())
    return defaultValue;
  int32_t result;
  if (!TryStrToInt(value, result))
    RaiseBadParam(name, value);
  return result;
}

double GisListFloat(const TStringList &list, const QString &name, double defaultValue)
{
  const QString value = Trim(list.Values(name));
  if (value.isEmpty())
    return defaultValue;
  try {
    return GisStrToFloatAnySep(value);
  } catch (const EConvertError &) {
    // This throws and never returns, so the function needs no return statement after the handler.
    RaiseBadParam(name, value);
  }
}
