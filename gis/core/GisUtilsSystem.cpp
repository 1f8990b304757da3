/*
 * Answers the kernel's questions to the operating system and loads run-time libraries.
 * GisLoadLibrary puts a relative name below the program folder, in the subfolder chosen by
 * GisEnvironment, and lets GisLocateFile settle the spelling on disk before loading.
 */
#include "gis/core/GisUtilsSystem.h"

#include "gis/core/GisEnvironmentInfo.h"
#include "gis/core/GisUtilsFiles.h"
#include "platform/rtl/Format.h"
#include "platform/system/DynamicLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

namespace {

QString ProgramFolder()
{
  // Resolved once through the link to the running executable, then kept for the process.
  static const QString folder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
  return folder;
}

} // namespace

QString GisLastErrorText()
{
  // Copied before anything else, since the calls below may change errno.
  const int error = errno;
  char buffer[256];
  // The GNU strerror_r returns the text, which may or may not lie in the buffer.
  const QString text = QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
  return Format(QStringLiteral("%s (errno %d)"), {text, error});
}

bool GisIsMetricLocale()
{
  return QLocale().measurementSystem() != QLocale::ImperialUSSystem;
}

QString GisKitCommonFolder()
{
  // Without a data folder there is no kit folder (never one below the root).
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return data.isEmpty() ? QString() : data + QStringLiteral("/VarovEDE");
}

QString &GisLibrarySubfolder32()
{
  static QString folder = QStringLiteral("bin");
  return folder;
}

QString &GisLibrarySubfolder64()
{
  static QString folder = QStringLiteral("bin");
  return folder;
}

void *GisLoadLibrary(const QString &fileName)
{
  if (fileName.isEmpty())
    return nullptr;
  QString path = fileName;
  // Done before the test for an absolute name, so that a leading "\" counts as a root too.
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!path.startsWith(QLatin1Char('/'))) {
    const QString &subfolder = GisEnvironment().Is64() ? GisLibrarySubfolder64() : GisLibrarySubfolder32();
    path = ProgramFolder() + QLatin1Char('/') + subfolder + QLatin1Char('/') + path;
  }
  return LoadDynamicLibrary(GisLocateFile(path));
}
