#include "platform/system/FileIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

bool statName(const QString &name, struct stat &info)
{
  return ::lstat(QFile::encodeName(name).constData(), &info) == 0;
}

// Whether the folder lists an entry spelled exactly so; a case-folding file system lists a file
// under the one spelling it keeps.
bool listedAsSpelled(const QFileInfo &name)
{
  return name.dir()
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::NoSort)
      .contains(name.fileName(), Qt::CaseSensitive);
}

} // namespace

bool IsSameFile(const QString &first, const QString &second)
{
  struct stat firstInfo, secondInfo;
  if (!statName(first, firstInfo) || !statName(second, secondInfo))
    return false;
  if (firstInfo.st_dev == secondInfo.st_dev && firstInfo.st_ino == secondInfo.st_ino)
    return true;
  const QFileInfo firstName(first), secondName(second);
  if (firstName.absolutePath() != secondName.absolutePath() ||
      firstName.fileName().compare(secondName.fileName(), Qt::CaseInsensitive) != 0 ||
      firstName.fileName() == secondName.fileName())
    return false;
  return !(listedAsSpelled(firstName) && listedAsSpelled(secondName));
}
