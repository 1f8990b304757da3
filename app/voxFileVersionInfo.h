#pragma once

#include <QString>

// The program's version block, built into it from the project's version: the keys
// "ProductName", "FileDescription", "FileVersion", "ProductVersion", "LegalCopyright", "Comments",
// "OriginalFilename" and "InternalName".
class TvoxFileVersionInfo
{
public:
  // The value of a key, the empty text for a key the block does not have.
  QString VersionKeyValue(const QString &key) const;

  QString ProductName() const { return VersionKeyValue(QStringLiteral("ProductName")); }
  // The program's name as messages give it.
  QString FileDescription() const { return VersionKeyValue(QStringLiteral("FileDescription")); }
  QString FileVersion() const { return VersionKeyValue(QStringLiteral("FileVersion")); }
  QString ProductVersion() const { return VersionKeyValue(QStringLiteral("ProductVersion")); }
  QString LegalCopyright() const { return VersionKeyValue(QStringLiteral("LegalCopyright")); }
  QString Comments() const { return VersionKeyValue(QStringLiteral("Comments")); }
  QString OriginalFilename() const { return VersionKeyValue(QStringLiteral("OriginalFilename")); }
  QString InternalName() const { return VersionKeyValue(QStringLiteral("InternalName")); }
};
