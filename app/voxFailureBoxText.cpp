/*
 * Builds the text of a failure box and finds the log file name it points to.
 */
#include "app/voxFailureBoxText.h"

#include "app/voxAppHelper.h"
#include "app/voxFileLogger.h"

#include <QDir>

QString voxLogFileName()
{
  const TvoxFileLogger *logger = voxAppHelper().FileLogger();
  const QString name = logger && !logger->FileName().isEmpty() ? logger->FileName() : TvoxFileLogger::DefaultFileName();
  return QDir::toNativeSeparators(name);
}

QString voxFailureBoxText(const QString &AText, const QString &AFileName, const QStringList &ADetails)
{
  QStringList lines = ADetails;
  // The name is compared as given, before its separators become native, so a text naming the file
  // in another spelling still gets the line.
  if (!AFileName.isEmpty() && !AText.contains(AFileName))
    lines << QStringLiteral("File: ") + QDir::toNativeSeparators(AFileName);
  lines << QStringLiteral("Log file: ") + voxLogFileName();
  return AText + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}
