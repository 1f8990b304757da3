/*
 * Refuses an empty name, makes the owner-only folder, then masks the text before any of it reaches
 * the atomic write.
 */
#include "project/voxDebugFiles.h"

#include "platform/security/SecretMasking.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/FileAccess.h"

#include <QFileInfo>

bool WriteDebugFile(const QString &fileName, const QString &text)
{
  if (fileName.isEmpty())
    return false;
  if (!MakeOwnerOnlyFolder(QFileInfo(fileName).path()))
    return false;
  return bool(WriteFileAtomically(fileName, MaskSecrets(text).toUtf8(), TAtomicFileRights::OwnerOnly));
}
