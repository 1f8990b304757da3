#pragma once

#include <QString>

#include <cstdint>

class TStringList;

// Typed values of Name=Value lists, found by the list's own name lookup (without regard to
// case) and trimmed; an empty value gives the default.

QString GisListString(const TStringList &list, const QString &name, const QString &defaultValue);
// A value that is not an integer raises EGIS_Exception (invalid parameter) with the
// reference text name=value and code 0.
int32_t GisListInteger(const TStringList &list, const QString &name, int32_t defaultValue);
// Read with "." or "," as decimal separator (GisStrToFloatAnySep); an unreadable value raises
// as GisListInteger does.
double GisListFloat(const TStringList &list, const QString &name, double defaultValue);
