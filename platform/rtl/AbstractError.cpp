/*
 * Builds and throws the exception that carries the fixed text "Abstract Error".
 */
#include "platform/rtl/AbstractError.h"

EAbstractError::EAbstractError() : Exception(QStringLiteral("Abstract Error")) {}

void AbstractError()
{
  throw EAbstractError();
}
