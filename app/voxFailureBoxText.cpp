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

QString voxFailureBoxText(const QString &AText, const QString &AFileName)
{
  QString text = AText;
  if (!AFileName.isEmpty() && !AText.contains(AFileName))
    text += QStringLiteral("\n\nFile: ") + QDir::toNativeSeparators(AFileName);
  text += (text.contains(QLatin1String("\n\n")) ? QStringLiteral("\n") : QStringLiteral("\n\n")) +
          QStringLiteral("Log file: ") + voxLogFileName();
  return text;
}
