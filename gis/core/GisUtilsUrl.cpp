/*
 * Takes URLs apart and puts them together as plain text, maps image content types to numbers and
 * composes the user agent text. The parameter functions rest on one split at the first "?":
 * GisUrlBase keeps everything up to and including it, GisUrlQuery gives what follows, and
 * GisUrlParams cuts that at each "&". Parameters stay encoded throughout; only GisUrlParamValue
 * decodes, and only the value it returns.
 */
#include "gis/core/GisUtilsUrl.h"

#include "gis/core/GisTokenizer.h"
#include "gis/core/GisUtilsFileNames.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/system/SystemRelease.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Counted in characters after the "?"; GisUrlQuery cuts off what lies beyond.
constexpr qsizetype kMaxQueryLength = 16384;

int HexDigit(QChar c)
{
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9')
    return u - u'0';
  if (u >= u'A' && u <= u'F')
    return u - u'A' + 10;
  if (u >= u'a' && u <= u'f')
    return u - u'a' + 10;
  return -1;
}

bool IsQuerySeparator(QChar c)
{
  return c == QLatin1Char('?') || c == QLatin1Char('&');
}

// The number whose digits start at at (0 when there are none, at most 99999); at moves past them.
int LeadingNumber(const QChar *&at, const QChar *end)
{
  // Limiting the value at every digit keeps a long run from overflowing: the largest intermediate
  // is 99999 * 10 + 9.
  int value = 0;
  for (; at != end && *at >= QLatin1Char('0') && *at <= QLatin1Char('9'); ++at)
    value = std::min(value * 10 + (at->unicode() - '0'), 99999);
  return value;
}

QString EnvironmentValue(const char *name)
{
  const char *value = std::getenv(name);
  return value ? QString::fromLocal8Bit(value) : QString();
}

} // namespace

QString GisUrlServer(const QString &url)
{
  const QString resolved = GisResolveAliases(url);
  const qsizetype slashes = resolved.indexOf(QStringLiteral("//"));
  if (slashes < 0)
    return QString();
  const qsizetype start = slashes + 2;
  qsizetype end = start;
  while (end < resolved.size() && resolved[end] != QLatin1Char('/') && !IsQuerySeparator(resolved[end]))
    ++end;
  return resolved.mid(start, end - start);
}

QString GisUrlBase(const QString &url)
{
  const qsizetype question = url.indexOf(QLatin1Char('?'));
  return question < 0 ? url : url.left(question + 1);
}

QString GisUrlQuery(const QString &url)
{
  const qsizetype question = url.indexOf(QLatin1Char('?'));
  return question < 0 ? QString() : url.mid(question + 1, kMaxQueryLength);
}

TStringList GisUrlParams(const QString &url)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.Execute(GisUrlQuery(url), QStringLiteral("&"));
  return tokenizer.Result();
}

// A missing name and an empty value both give the empty text. A malformed escape in the value
// raises EConvertError from GisUrlDecode.
QString GisUrlParamValue(const QString &url, const QString &name)
{
  const TStringList params = GisUrlParams(url);
  const qsizetype index = params.IndexOfName(name);
  return index < 0 ? QString() : GisUrlDecode(params.ValueFromIndex(index));
}

QString GisUrlRemoveParam(const QString &url, const QString &name)
{
  TStringList params = GisUrlParams(url);
  const qsizetype index = params.IndexOfName(name);
  // Only the first parameter of that name goes; a repeated one stays.
  if (index >= 0)
    params.Delete(index);
  return GisUrlBase(url) + params.Lines().join(QLatin1Char('&'));
}

QString GisUrlAddParam(const QString &url, const QString &parameter)
{
  if (parameter.isEmpty())
    return url;
  // A base that already ends in "?" needs no separator: "a?" becomes "a?x=1", while "a" gets a "?"
  // and "a?y=2" an "&" before the parameter.
  if (url.endsWith(QLatin1Char('?')))
    return url + parameter;
  if (url.indexOf(QLatin1Char('?')) < 1)
    return url + QLatin1Char('?') + parameter;
  return url + QLatin1Char('&') + parameter;
}

QString GisUrlDecode(const QString &text)
{
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('+')) {
      result += QLatin1Char(' ');
    } else if (c == QLatin1Char('%')) {
      // A missing digit counts as invalid, so a text ending in "%" or "%4" raises like "%zz" does,
      // with the position of the "%" counted from 1.
      const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
      if (high < 0 || low < 0)
        throw EConvertError(
            Format(QStringLiteral("Error decoding URL style (%%XX) encoded string at position %d"), {i + 1}));
      // Each escape yields one character with a code from 0 to 255: "%41" is 4 * 16 + 1 = 65, "A".
      result += QChar(char16_t(high * 16 + low));
      i += 2;
    } else {
      result += c;
    }
  }
  return result;
}

// The first separator becomes "?" and all later ones "&", whichever they were: "a&b=1?c=2" turns
// into "a?b=1&c=2".
QString GisUrlFixSeparators(const QString &url)
{
  QString result = url;
  bool first = true;
  for (QChar &c : result) {
    if (!IsQuerySeparator(c))
      continue;
    c = first ? QLatin1Char('?') : QLatin1Char('&');
    first = false;
  }
  return result;
}

int GisImageKindFromMime(const QString &contentType, bool forResponse)
{
  const auto is = [&contentType](const char *mime) {
    return contentType.startsWith(QLatin1String(mime), Qt::CaseInsensitive);
  };
  if (is("image/gif"))
    return 1;
  if (is("image/jpeg") || is("image/jpg"))
    return 2;
  // Types are matched by their beginning, so this longer form must be tested before plain
  // "image/png", which would match it too.
  if (is("image/png; mode=24bit"))
    return forResponse ? 3 : 4;
  if (is("image/png"))
    return 3;
  return 0;
}

QString GisHttpUserAgent(const QString &product)
{
  QString system;
  int major = 0;
  int minor = 0;
  if (const std::optional<TSystemRelease> release = CurrentSystemRelease()) {
    system = release->Name;
    const QChar *at = release->Release.constData();
    const QChar *end = at + release->Release.size();
    // LeadingNumber moves at to the first character that is no digit, so "5.15.0" gives 5, then 15
    // after the dot; the rest is ignored.
    major = LeadingNumber(at, end);
    if (at != end && *at == QLatin1Char('.'))
      minor = LeadingNumber(++at, end);
  }
  system.replace(QLatin1Char('_'), QLatin1Char('+'));

  QString platform;
  if (EnvironmentValue("PROCESSOR_ARCHITEW6432") == QLatin1String("AMD64"))
    platform = QStringLiteral("WOW64");
  // Tested last, so it wins when both variables say AMD64. With neither, the platform field stays
  // empty.
  if (EnvironmentValue("PROCESSOR_ARCHITECTURE") == QLatin1String("AMD64"))
    platform = QStringLiteral("Win64;+x64");

  const QString token = product.isEmpty() ? QStringLiteral("zaz") : product;
  return Format(QStringLiteral("Mozilla/4.0+(%s+%d.%d;+%s;+%s)"), {system, major, minor, platform, token});
}
