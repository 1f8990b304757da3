#include "project/voxDebugFiles.h"

#include "platform/security/SecretMasking.h"
#include "platform/system/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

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
  return bool(WriteFileAtomically(fileName, MaskSecrets(text).toUtf8(), TAtomicFileRights::OwnerOnly));
}
