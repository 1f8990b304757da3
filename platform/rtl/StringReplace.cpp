/*
 * Replaces one or all occurrences of a pattern in a copy of the text, leaving the search to
 * QString.
 */
#include "platform/rtl/StringReplace.h"

QString StringReplace(const QString &text, const QString &oldPattern, const QString &newPattern,
                      TReplaceFlags flags)
{
  // Qt finds an empty pattern at every position, so without this the new text would be inserted
  // instead of nothing happening.
  if (oldPattern.isEmpty())
    return text;
  const Qt::CaseSensitivity cs = (flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  QString result = text;
  if (flags & rfReplaceAll)
    return result.replace(oldPattern, newPattern, cs);
  const qsizetype at = result.indexOf(oldPattern, 0, cs);
  if (at >= 0)
    result.replace(at, oldPattern.size(), newPattern);
  return result;
}
