#pragma once

#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QString>

// The program's own named resources, kept as Qt resources: a resource of type T named N is the
// file ":/T/N". Names compare exactly.

// A resource the program does not have.
class EResNotFound : public Exception
{
public:
  using Exception::Exception;
};

// The type of raw data resources.
inline const QString RT_RCDATA = QStringLiteral("RCDATA");

// The whole content of the resource; EResNotFound "Resource N not found" when there is none.
QByteArray ReadResource(const QString &name, const QString &resType);
