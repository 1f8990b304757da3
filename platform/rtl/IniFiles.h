#pragma once

#include <QString>

class TStringList;

// The abstract INI file: a file name fixed at creation and the operations on sections of
// key=value entries that every INI class provides.
class TCustomIniFile
{
public:
  explicit TCustomIniFile(const QString &fileName) : FFileName(fileName) {}
  TCustomIniFile(const TCustomIniFile &) = delete;
  TCustomIniFile &operator=(const TCustomIniFile &) = delete;
  virtual ~TCustomIniFile();

  const QString &FileName() const { return FFileName; }

  virtual QString ReadString(const QString &section, const QString &key, const QString &defaultValue) = 0;
  virtual void WriteString(const QString &section, const QString &key, const QString &value) = 0;
  // The lines describing the section's entries, replacing the list's content.
  virtual void ReadSection(const QString &section, TStringList &list) = 0;
  // Appends the section names.
  virtual void ReadSections(TStringList &list) = 0;
  // The section's key=value lines, replacing the list's content.
  virtual void ReadSectionValues(const QString &section, TStringList &list) = 0;
  virtual void EraseSection(const QString &section) = 0;
  virtual void DeleteKey(const QString &section, const QString &key) = 0;
  virtual void UpdateFile() = 0;

  // Whether one of the lines ReadSection gives equals the key (without regard to case).
  // Classes whose ReadSection gives key=value lines therefore answer False for every key.
  bool ValueExists(const QString &section, const QString &key);

private:
  const QString FFileName;
};
