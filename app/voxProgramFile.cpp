/*
 * Splits the resolved path of the running executable, looked up once through /proc/self/exe, into
 * its parts.
 */
#include "app/voxProgramFile.h"

#include <QFileInfo>

namespace {

const QFileInfo &ProgramFile()
{
  static const QFileInfo file(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
  return file;
}

} // namespace

QString ActualExePath()
{
  return ProgramFile().path() + QLatin1Char('/');
}

QString ActualExeName()
{
  return ProgramFile().fileName();
}

QString ActualExeNameWoExt()
{
  // Only the last suffix goes: "tool.v2.bin" gives "tool.v2".
  return ProgramFile().completeBaseName();
}
