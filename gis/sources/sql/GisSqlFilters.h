#pragma once

#include "platform/rtl/DateTime.h"

#include <QString>

#include <functional>

class TStringList;

// Helpers over the SQL tokens of user filters, before a filter goes to the server. Quoted
// identifiers and literals are never touched; plain identifiers compare without regard to case.

// The text with every plain identifier equal to name written as newName.
QString GisSqlReplaceIdentifier(const QString &sql, const QString &name, const QString &newName);

// The text with its date macros written as the dialect's literals: $date(y,m,d), $time(h,n,s,ms),
// $datetime(y,m,d,h,n,s,ms), $now and $today, by the dialect's $date, $time and $datetime patterns.
// A macro with no, too many or impossible arguments disappears. A name other than the five, or a
// missing "(", raises EAbort; an argument that is no integer raises the variant conversion error.
QString GisSqlExpandMacros(const QString &sql, const TStringList &dialect);

// Whether the text uses one of the names (separated by line breaks) as a plain identifier.
bool GisSqlUsesIdentifiers(const QString &sql, const QString &names);

// The clock of $now and $today; the local time unless replaced.
std::function<TDateTime()> &GisSqlMacroClock();
