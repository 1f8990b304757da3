#pragma once

#include "platform/rtl/StringList.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Delphi's in-memory INI file: named sections (in the order they were added) of "Name=Value"
// lines. Section and key names compare without regard to case. Nothing is read from or written
// to a disk: the content moves in and out as lines (GetStrings, SetStrings).
class TMemIniFile
{
public:
  // The value of the key in the section, or the default when either is missing.
  QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
  // Replaces the key's value, appending the key (and the section) when missing.
  void WriteString(const QString &section, const QString &ident, const QString &value);

  bool SectionExists(const QString &section) const;
  bool ValueExists(const QString &section, const QString &ident) const;
  QStringList ReadSections() const;
  // The key names of the section, in order.
  QStringList ReadSection(const QString &section) const;
  void EraseSection(const QString &section);
  void DeleteKey(const QString &section, const QString &ident);
  void Clear();

  // Every section as its "[name]" line, its lines, and an empty line.
  void GetStrings(TStringList &list) const;
  // Replaces the whole content with the lines: blank lines and lines starting with ";" are
  // skipped, "[name]" starts a section, other lines (trimmed, blanks around the first "="
  // removed) belong to the current section; lines before the first section are dropped.
  void SetStrings(const TStringList &list);

private:
  const TStringList *FindSection(const QString &section) const;
  TStringList *FindSection(const QString &section);
  TStringList &AddSection(const QString &section);

  std::vector<std::pair<QString, TStringList>> FSections;
};
