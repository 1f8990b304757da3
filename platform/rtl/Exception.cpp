/*
 * Keeps a message in two forms, the QString and a UTF-8 copy that what() can hand out as a plain
 * pointer.
 */
#include "platform/rtl/Exception.h"

Exception::Exception(const QString &message) : FMessage(message), FUtf8(message.toStdString()) {}

Exception::~Exception() = default;

// Both forms change together, or what() would return the old text.
void Exception::SetMessage(const QString &message)
{
  FMessage = message;
  FUtf8 = message.toStdString();
}

EAbort::EAbort() : Exception(QStringLiteral("Operation aborted")) {}

EListError EListError::IndexOutOfBounds(qsizetype index)
{
  return EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

EListError EListError::DuplicatesNotAllowed()
{
  return EListError(QStringLiteral("Duplicates not allowed"));
}

void Abort()
{
  throw EAbort();
}
