#include "gis/core/GisCodePages.h"

#include "gis/core/GisVariant.h"
#include "platform/rtl/Encoding.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int32_t DEFAULT_CHARSET = 1;

struct CodePageCharset
{
  int32_t CodePage;
  int32_t Charset;
};

// The system's translation of a code page to a GDI character set, in ascending code page order.
constexpr CodePageCharset kCharsets[] = {
    {42, 2},     // symbol
    {874, 222},  // Thai
    {932, 128},  // Shift-JIS
    {936, 134},  // GB2312
    {949, 129},  // Hangeul
    {950, 136},  // Big5
    {1250, 238}, // Eastern European
    {1251, 204}, // Cyrillic
    {1252, 0},   // ANSI
    {1253, 161}, // Greek
    {1254, 162}, // Turkish
    {1255, 177}, // Hebrew
    {1256, 178}, // Arabic
    {1257, 186}, // Baltic
    {1258, 163}, // Vietnamese
    {1361, 130}, // Johab
};

const TEncoding &RequireEncoding(int32_t codePage)
{
  const TEncoding *encoding = TEncoding::GetEncoding(codePage);
  if (!encoding)
    throw EEncodingError::InvalidCodePage(codePage);
  return *encoding;
}

// The length of the text in bytes[from, from + limit): up to the first zero byte.
qsizetype ZeroTerminatedLength(const QByteArray &bytes, qsizetype from, qsizetype limit)
{
  const char *start = bytes.constData() + from;
  const void *zero = std::memchr(start, 0, size_t(limit));
  return zero ? static_cast<const char *>(zero) - start : limit;
}

QString DecodeRange(const TEncoding &encoding, const QByteArray &bytes, qsizetype from, qsizetype limit)
{
  if (from < 0 || from >= bytes.size() || limit <= 0)
    return QString();
  limit = std::min(limit, bytes.size() - from);
  return encoding.GetString(bytes.constData() + from, ZeroTerminatedLength(bytes, from, limit));
}

// The bytes an 8-bit string variant stands for.
QByteArray AnsiBytesOf(const Variant &value)
{
  return GisWideToCodePage(value.AsString(), GisSystemCodePage());
}

} // namespace

int32_t GisSystemCodePage()
{
  return DefaultSystemCodePage();
}

bool GisSetSystemCodePage(int32_t codePage)
{
  return SetDefaultSystemCodePage(codePage);
}

int32_t GisCodePageToCharset(int32_t codePage)
{
  const auto *end = std::end(kCharsets);
  const auto *found = std::lower_bound(std::begin(kCharsets), end, codePage,
                                       [](const CodePageCharset &entry, int32_t cp) { return entry.CodePage < cp; });
  return found != end && found->CodePage == codePage ? found->Charset : DEFAULT_CHARSET;
}

// The platform's decoding asks for precomposed characters and retries without that request for code
// pages that refuse it; iconv composes where its table does (1258) and needs no retry.
QString GisCodePageToWide(const QByteArray &text, int32_t codePage)
{
  const TEncoding *encoding = TEncoding::GetEncoding(codePage);
  return encoding ? encoding->GetString(text) : QString();
}

QByteArray GisWideToCodePage(const QString &text, int32_t codePage)
{
  const TEncoding *encoding = TEncoding::GetEncoding(codePage);
  return encoding ? encoding->GetBytes(text) : QByteArray();
}

QByteArray GisRecodeAnsi(const QByteArray &text, int32_t fromCodePage, int32_t toCodePage)
{
  if (fromCodePage == toCodePage)
    return text;
  return GisWideToCodePage(GisCodePageToWide(text, fromCodePage), toCodePage);
}

QByteArray GisStringToAsciiBytes(const QString &text)
{
  QByteArray bytes(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    bytes[i] = c < 0x80 ? char(c) : '?';
  }
  return bytes;
}

QString GisBytesToString(const QByteArray &bytes)
{
  return DecodeRange(RequireEncoding(0), bytes, 0, bytes.size());
}

QString GisBytesToStringMax(const QByteArray &bytes, int32_t maximum)
{
  return DecodeRange(RequireEncoding(0), bytes, 0, maximum);
}

QString GisBytesToStringCP(const QByteArray &bytes, int32_t maximum, int32_t codePage)
{
  return DecodeRange(RequireEncoding(codePage), bytes, 0, maximum);
}

QString GisBytesRangeToStringCP(const QByteArray &bytes, int32_t index, int32_t count, int32_t codePage)
{
  return DecodeRange(RequireEncoding(codePage), bytes, index, count);
}

QByteArray GisVarToAnsiCodePage(const Variant &value, int32_t fromCodePage, int32_t toCodePage)
{
  switch (GisVarKind(value)) {
  case 11: return GisRecodeAnsi(AnsiBytesOf(value), fromCodePage, toCodePage);
  case 12: return GisWideToCodePage(value.AsString(), toCodePage);
  default: return AnsiBytesOf(value);
  }
}

QString GisVarToWideCodePage(const Variant &value, int32_t codePage)
{
  if (GisVarKind(value) == 11)
    return GisCodePageToWide(AnsiBytesOf(value), codePage);
  return value.AsString();
}
