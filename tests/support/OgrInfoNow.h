#pragma once

#include "tests/support/OgrInfoFixture.h"
#include "tests/support/ReferenceTools.h"

// What `ogrinfo -ro -al` reads from a data file now (a failed check when GDAL is missing).
inline OgrInfoLayer OgrInfoNow(const QString &path)
{
  return ParseOgrInfoLayer(
      QString::fromUtf8(RunReferenceTool(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), path})));
}
