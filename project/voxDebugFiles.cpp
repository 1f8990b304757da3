#include "project/voxDebugFiles.h"

#include "platform/security/SecretMasking.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool WriteDebugFile(const QString &fileName, const QString &text)
{
  if (fileName.isEmpty())
    return false;
  const QString folder = QFileInfo(fileName).path();
  if (!QFileInfo::exists(folder)) {
    if (!QDir().mkpath(folder))
      return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  // Before anything is written, so that the text is never readable by others.
  if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return false;
  file.write(MaskSecrets(text).toUtf8());
  return file.commit();
}
