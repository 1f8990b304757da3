#pragma once

#include "tests/support/OgrInfoFixture.h"
#include "tests/support/ReferenceTools.h"

// What `ogrinfo -ro -al` (with the extra arguments) reads from a data file now (a failed check
// when GDAL is missing).
inline OgrInfoLayer OgrInfoNow(const QString &path, const QStringList &extra = {})
{
  return ParseOgrInfoLayer(QString::fromUtf8(RunReferenceTool(
      QStringLiteral("ogrinfo"), QStringList{QStringLiteral("-ro"), QStringLiteral("-al")} + extra + QStringList{path})));
}
