/*
 * Builds the text of WMS requests and decides how a service address and its credentials may be
 * used. Values are percent-encoded first, then joined to the address by GisWmsBuildRequestUrl,
 * which does no encoding itself and so expects finished parameters. The axis functions settle
 * whether GisWmsBoxText writes x or y first. The functions keep no state between calls, so the
 * caller carries results from one to the next.
 */
#include "gis/sources/web/GisWmsRequests.h"

#include "gis/core/GisTemplate.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/core/GisUtilsUrl.h"
#include "gis/cs/GisCsAxisOrder.h"

#include <QUrl>

namespace {

QString NameOfParameter(const QString &_parameter)
{
  // A parameter without "=" counts as a bare name, so "map" and "map=a" clash.
  const qsizetype equals = _parameter.indexOf(QLatin1Char('='));
  return equals < 0 ? _parameter : _parameter.left(equals);
}

bool HasParameterNamed(const QStringList &_parameters, const QString &_name)
{
  for (const QString &parameter : _parameters)
    if (NameOfParameter(parameter).compare(_name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

bool IsUnreserved(char _c)
{
  return (_c >= 'A' && _c <= 'Z') || (_c >= 'a' && _c <= 'z') || (_c >= '0' && _c <= '9') || _c == '-' ||
         _c == '.' || _c == '_' || _c == '~';
}

} // namespace

QString GisWmsBuildRequestUrl(const QString &_request, const QString &_base)
{
  if (_base.isEmpty())
    return QString();
  QString base = _base;
  QString request = _request;
  const QString baseQuery = GisUrlQuery(base);
  // Base query "map=a&version=1.1.1" with request "VERSION=1.3.0" keeps just "map=a", so the
  // server doesn't receive two versions. With either side empty there is nothing to clash and the
  // texts stay as written.
  if (!request.isEmpty() && !baseQuery.isEmpty()) {
    const QStringList requestParameters = request.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    QStringList kept;
    for (const QString &parameter : baseQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts))
      if (!HasParameterNamed(requestParameters, NameOfParameter(parameter)))
        kept.append(parameter);
    base = GisUrlBase(base) + kept.join(QLatin1Char('&'));
    request = requestParameters.join(QLatin1Char('&'));
  }
  // The separator is added below, so one already ending the base would be doubled: "wms?" becomes
  // "wms" and gets "?" back, while "wms?map=a&" becomes "wms?map=a" and gets "&".
  while (base.endsWith(QLatin1Char('?')))
    base.chop(1);
  while (base.endsWith(QLatin1Char('&')))
    base.chop(1);
  const bool hasQuery = base.indexOf(QLatin1Char('?'), 1) > 0;
  return base + (hasQuery ? QLatin1Char('&') : QLatin1Char('?')) + request;
}

QString GisWmsEncodeValue(const QString &_value, bool _keep_path_chars)
{
  static const char digits[] = "0123456789abcdef";
  QString result;
  for (const char c : _value.toUtf8()) {
    if (IsUnreserved(c) || (_keep_path_chars && (c == '/' || c == ':'))) {
      result += QLatin1Char(c);
      continue;
    }
    // Plain char may be signed, and a negative value would index before the digits. The letter é
    // is the UTF-8 bytes c3 a9, written "%c3%a9".
    const auto byte = static_cast<unsigned char>(c);
    result += QLatin1Char('%');
    result += QLatin1Char(digits[byte >> 4]);
    result += QLatin1Char(digits[byte & 0x0f]);
  }
  return result;
}

QString GisWmsEncodeLayerList(const QStringList &_names)
{
  QStringList encoded;
  // Encoding before joining turns a comma inside a name into "%2c", so it can't be taken for the
  // separator between layers.
  for (const QString &name : _names)
    encoded.append(GisWmsEncodeValue(name, false));
  return encoded.join(QLatin1Char(','));
}

QString GisWmsBoxText(const TGIS_Extent &_extent, bool _swap_axes)
{
  const double values[] = {_extent.XMin, _extent.YMin, _extent.XMax, _extent.YMax};
  // Positions in values: the second row swaps within each corner, so XMin 10, YMin 50, XMax 20,
  // YMax 60 is written 50,10,60,20.
  const int order[2][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}};
  QStringList parts;
  for (const int index : order[_swap_axes ? 1 : 0])
    parts.append(GisFloatToStrDot(values[index]));
  return parts.join(QLatin1Char(','));
}

bool GisWmsSwapsAxes(bool _inverse_xy, const QString &_srs_name, const QString &_code)
{
  if (_inverse_xy)
    return true;
  // Under another parameter name, such as "SRS", the code isn't looked at and x stays first.
  if (_srs_name.compare(QLatin1String("CRS"), Qt::CaseInsensitive) != 0)
    return false;
  const QLatin1String prefix("EPSG:");
  if (!_code.startsWith(prefix, Qt::CaseInsensitive))
    return false;
  bool number = false;
  const int epsg = _code.mid(prefix.size()).toInt(&number);
  // toInt clears number for text such as "EPSG:abc", which keeps the registry lookup from seeing
  // the 0 it returns.
  return number && GisCsEpsgIsNorthFirst(epsg);
}

int32_t GisWmsCrsNamespaceEpsg(const QString &_code)
{
  static const struct
  {
    const char *Code;
    int32_t Epsg;
  } CrsCodes[] = {{"CRS:84", 4326}, {"CRS:83", 4269}, {"CRS:27", 4267}};
  const QString code = _code.trimmed();
  for (const auto &entry : CrsCodes)
    if (code.compare(QLatin1String(entry.Code), Qt::CaseInsensitive) == 0)
      return entry.Epsg;
  return 0;
}

bool GisWmsSameOrigin(const QString &_a, const QString &_b)
{
  const QUrl a(_a);
  const QUrl b(_b);
  // Two addresses without a host would otherwise compare as equal. Checking a is enough, since b's
  // host must match it below.
  if (!a.isValid() || !b.isValid() || a.host().isEmpty())
    return false;
  const auto defaultPort = [](const QUrl &_url) {
    return _url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
  };
  // The default port stands in for a missing one, so an https address without a port matches the
  // same host with 443, but not one with 8443.
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

QString GisWmsExpandCredential(const QString &_text, const TGIS_WmsPasswordEvent &_event, TGIS_Object *_sender)
{
  return GisExpandTemplate(_text, nullptr, false, [&](const QString &_name) {
    // Calling an empty std::function throws, hence the test before the call.
    return _event ? _event(_sender, _name) : _name;
  });
}
