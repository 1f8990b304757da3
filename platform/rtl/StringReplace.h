#pragma once

#include <QString>

// Delphi's StringReplace: the first occurrence of the old pattern, or all of them, replaced by
// the new pattern; the search is case-sensitive unless rfIgnoreCase is given. An empty old pattern
// leaves the text as it is.
enum TReplaceFlag { rfReplaceAll = 0x1, rfIgnoreCase = 0x2 };
using TReplaceFlags = int;

QString StringReplace(const QString &text, const QString &oldPattern, const QString &newPattern,
                      TReplaceFlags flags);
