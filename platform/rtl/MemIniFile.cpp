/*
 * Keeps INI content as an ordered vector of section names with their line lists. There is no
 * index: a lookup by name walks the sections through FindSection, then the lines of the one found.
 * SetStrings parses plain lines into this structure and GetStrings writes it out again, without
 * the comments and blank lines that parsing dropped.
 */
#include "platform/rtl/MemIniFile.h"

#include "platform/rtl/SysUtils.h"

const TStringList *TMemIniFile::FindSection(const QString &section) const
{
  // The first match wins, so of two sections with equal names the earlier one answers lookups by
  // name.
  for (const auto &entry : FSections)
    if (entry.first.compare(section, Qt::CaseInsensitive) == 0)
      return &entry.second;
  return nullptr;
}

TStringList *TMemIniFile::FindSection(const QString &section)
{
  return const_cast<TStringList *>(std::as_const(*this).FindSection(section));
}

// Appends without looking for an existing section of that name. The reference holds only until
// FSections next grows or loses an element, so use it at once.
TStringList &TMemIniFile::AddSection(const QString &section)
{
  FSections.emplace_back(section, TStringList());
  return FSections.back().second;
}

QString TMemIniFile::ReadString(const QString &section, const QString &ident, const QString &defaultValue) const
{
  const TStringList *lines = FindSection(section);
  if (!lines)
    return defaultValue;
  const qsizetype index = lines->IndexOfName(ident);
  return index < 0 ? defaultValue : lines->ValueFromIndex(index);
}

void TMemIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
  TStringList *lines = FindSection(section);
  if (!lines)
    lines = &AddSection(section);
  const QString line = ident + QLatin1Char('=') + value;
  const qsizetype index = lines->IndexOfName(ident);
  // Replacing in place keeps the key's position among its neighbours; the line takes over the
  // spelling of ident.
  if (index >= 0)
    lines->SetStrings(index, line);
  else
    lines->Add(line);
}

bool TMemIniFile::SectionExists(const QString &section) const
{
  return FindSection(section) != nullptr;
}

bool TMemIniFile::ValueExists(const QString &section, const QString &ident) const
{
  const TStringList *lines = FindSection(section);
  return lines && lines->IndexOfName(ident) >= 0;
}

QStringList TMemIniFile::ReadSections() const
{
  QStringList names;
  for (const auto &entry : FSections)
    names << entry.first;
  return names;
}

QStringList TMemIniFile::ReadSection(const QString &section) const
{
  QStringList names;
  // A line without "=" appears here as an empty name, so the result has one entry per stored line.
  if (const TStringList *lines = FindSection(section))
    for (qsizetype i = 0; i < lines->Count(); ++i)
      names << lines->Names(i);
  return names;
}

void TMemIniFile::EraseSection(const QString &section)
{
  for (auto it = FSections.begin(); it != FSections.end(); ++it)
    if (it->first.compare(section, Qt::CaseInsensitive) == 0) {
      // Erasing invalidates the iterator, so the loop must not go on after it.
      FSections.erase(it);
      return;
    }
}

void TMemIniFile::DeleteKey(const QString &section, const QString &ident)
{
  if (TStringList *lines = FindSection(section)) {
    const qsizetype index = lines->IndexOfName(ident);
    if (index >= 0)
      lines->Delete(index);
  }
}

void TMemIniFile::Clear()
{
  FSections.clear();
}

void TMemIniFile::GetStrings(TStringList &list) const
{
  for (const auto &entry : FSections) {
    list.Add(QLatin1Char('[') + entry.first + QLatin1Char(']'));
    list.AddStrings(entry.second);
    list.Add(QString());
  }
}

void TMemIniFile::SetStrings(const TStringList &list)
{
  Clear();
  TStringList *lines = nullptr;
  for (const QString &raw : list) {
    // Trimming first lets indented comments and section headers be recognised too.
    const QString line = Trim(raw);
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
      continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      lines = &AddSection(Trim(line.mid(1, line.size() - 2)));
      continue;
    }
    if (!lines)
      continue;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Only the first "=" divides: "a = b = c" is stored as "a=b = c". A line without one is kept
    // whole, so GetStrings still returns it, though no key lookup finds it.
    if (equals >= 0)
      lines->Add(Trim(line.left(equals)) + QLatin1Char('=') + Trim(line.mid(equals + 1)));
    else
      lines->Add(line);
  }
}
