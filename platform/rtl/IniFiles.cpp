/*
 * Answers whether a key exists by searching the lines a derived class's ReadSection delivers.
 */
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/StringList.h"

TCustomIniFile::~TCustomIniFile() = default;

bool TCustomIniFile::ValueExists(const QString &section, const QString &key)
{
  TStringList lines;
  ReadSection(section, lines);
  return lines.IndexOf(key) >= 0;
}
