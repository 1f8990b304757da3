/*
 * Scans the arguments in order and stops at the first match.
 */
#include "platform/rtl/CmdLine.h"

bool FindCmdLineSwitch(const QStringList &arguments, const QString &name)
{
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString &argument = arguments[i];
    // The size test comes first, so an empty argument is not indexed; a lone "-" is skipped too.
    if (argument.size() < 2 || (argument[0] != QLatin1Char('-') && argument[0] != QLatin1Char('/')))
      continue;
    if (QStringView(argument).mid(1).compare(name, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}
