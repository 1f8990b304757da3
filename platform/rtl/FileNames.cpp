/*
 * Splits file names by scanning backwards, so the last delimiter or dot is met first.
 */
#include "platform/rtl/FileNames.h"

namespace {

bool IsNameDelimiter(QChar c)
{
  return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':');
}

} // namespace

qsizetype LastFileNameDelimiter(const QString &name)
{
  for (qsizetype i = name.size() - 1; i >= 0; --i)
    if (IsNameDelimiter(name[i]))
      return i;
  return -1;
}

qsizetype FileExtensionStart(const QString &name)
{
  for (qsizetype i = name.size() - 1; i >= 0; --i) {
    if (name[i] == QLatin1Char('.'))
      return i;
    // A dot further left belongs to a folder: "a.b/c" has no extension.
    if (IsNameDelimiter(name[i]))
      return -1;
  }
  return -1;
}

QString ChangeFileExt(const QString &name, const QString &extension)
{
  const qsizetype dot = FileExtensionStart(name);
  // "a.txt" with ".bak" gives "a.bak".
  return (dot < 0 ? name : name.left(dot)) + extension;
}
