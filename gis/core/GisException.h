#pragma once

#include "platform/rtl/Exception.h"

#include <cstdint>

// The kernel's failure: a message of the localized table with its placeholders filled from
// a reference text and a reference code, and the error number that the message begins with.
class EGIS_Exception : public Exception
{
public:
  EGIS_Exception(const QString &message, const QString &refString, int32_t refCode);
  // Wraps a lower-level failure: its message becomes the second line.
  EGIS_Exception(const QString &message, const Exception &inner, const QString &refString, int32_t refCode);

  // The first three characters of the unformatted message as a number (21 for a text
  // beginning "0217"), 0 when they are not one.
  int32_t ErrNo = 0;
  QString RefString;
  int32_t RefCode = 0;
};

// Fills the %s and %d placeholders from (reference text, reference code); when they do not
// fit, from (reference code, reference text); when neither fits, the message unchanged.
QString GisFormatExceptionMessage(const QString &message, const QString &refString, int32_t refCode);
