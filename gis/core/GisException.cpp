#include "gis/core/GisException.h"

#include "platform/rtl/Format.h"

namespace {

// Exactly three characters: an optional sign and decimal digits.
int32_t ErrorNumberOf(const QString &message)
{
  if (message.size() < 3)
    return 0;
  int32_t value = 0;
  bool digits = false;
  for (qsizetype i = 0; i < 3; ++i) {
    const char16_t c = message[i].unicode();
    if (i == 0 && (c == u'-' || c == u'+'))
      continue;
    if (c < u'0' || c > u'9')
      return 0;
    value = value * 10 + (c - u'0');
    digits = true;
  }
  if (!digits)
    return 0;
  return message[0] == QLatin1Char('-') ? -value : value;
}

} // namespace

QString GisFormatExceptionMessage(const QString &message, const QString &refString, int32_t refCode)
{
  // The message is never a printf format: Format parses it itself and raises on anything
  // that does not fit, which selects the next fall-back.
  try {
    return Format(message, {refString, refCode});
  } catch (const EConvertError &) {
  }
  try {
    return Format(message, {refCode, refString});
  } catch (const EConvertError &) {
  }
  return message;
}

EGIS_Exception::EGIS_Exception(const QString &message, const QString &refString, int32_t refCode)
    : Exception(GisFormatExceptionMessage(message, refString, refCode)),
      ErrNo(ErrorNumberOf(message)),
      RefString(refString),
      RefCode(refCode)
{
}

EGIS_Exception::EGIS_Exception(const QString &message, const Exception &inner, const QString &refString,
                               int32_t refCode)
    : EGIS_Exception(message + QStringLiteral("\r\n") + inner.Message(), refString, refCode)
{
}
