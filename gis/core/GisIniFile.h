#pragma once

#include "gis/core/GisUtilsText.h"
#include "platform/rtl/IniFiles.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

// Hashing and equality of section and key names: the kernel's case-insensitive ordinal comparer.
using TGIS_IniNameHash = TGIS_OrdinalIHash;
using TGIS_IniNameEqual = TGIS_OrdinalIEqual;

// The entries of one section: key to value. A key keeps the spelling of its first writing.
using TGIS_IniSection = std::unordered_map<QString, QString, TGIS_IniNameHash, TGIS_IniNameEqual>;

// The text a file gets for a value held in memory (section, key and value as held); the value in
// memory stays as it is.
using TGIS_IniFileValueFilter =
    std::function<QString(const QString &section, const QString &key, const QString &value)>;

// Told of a change of the content: the section and the key written or deleted; the key empty when
// the whole section was erased; both empty when the whole content is cleared or replaced (told
// before a new text is parsed: a listener marks what it keeps as stale and reads the text later).
using TGIS_IniFileChange = std::function<void(const QString &section, const QString &key)>;

// The largest file an INI object reads; configuration and project texts are far smaller.
inline constexpr qint64 GIS_INI_MAX_FILE_SIZE = 64 * 1024 * 1024;

// A whole INI text held in memory: sections of key=value entries. Section and key names compare
// without regard to case; sections keep the order of their creation, keys are written sorted. A
// text that repeats a section, or a key within a section, is refused.
//
// The file named at creation is read once then; every read and write works in memory, and only
// UpdateFile writes the file back. Callers keeping texts elsewhere move the whole content with
// SetStrings and GetStrings, and may give an empty file name.
class TGIS_IniFile : public TCustomIniFile
{
public:
  // Loads the file (LoadFile): a missing file, or an empty name, gives an empty INI.
  explicit TGIS_IniFile(const QString &fileName);
  ~TGIS_IniFile() override;

  // Replaces the content with that of the file named at creation. A byte-order mark selects
  // UTF-8 or UTF-16 (either byte order); a file without one is UTF-8 when its bytes are valid
  // UTF-8, else text in the system's ANSI code page. Lines end at CR, LF or CR LF.
  // A file that cannot be read raises EGIS_Exception (file read error); one larger than
  // GIS_INI_MAX_FILE_SIZE, holding NUL characters or broken UTF-8 after a UTF-8 mark raises
  // EGIS_Exception (wrong format); the content is then empty.
  void LoadFile();

  // Frees every section; drops the read cache.
  void Clear();
  // Replaces the content by parsing the lines: each line trimmed; empty lines, lines starting
  // with ";" and lines before the first section are skipped; "[name]" opens a section; other
  // lines are split at their first "=" (lines without one are skipped). A section or key met
  // twice raises EListError "Duplicates not allowed", leaving what was parsed before that line.
  void SetStrings(const TStringList &lines);
  // Appends the content as INI lines: per section in section order its "[name]" header, its
  // key=value lines sorted as whole lines without regard to case, and an empty line.
  void GetStrings(TStringList &lines) const;
  // The same with every value passed through the filter, as UpdateFile would write it.
  void GetStrings(TStringList &lines, const TGIS_IniFileValueFilter &fileValue) const;

  // The value, or the default when the section or the key does not exist.
  QString ReadString(const QString &section, const QString &key, const QString &defaultValue) override;
  // Creates the section when needed; sets or adds the key. A line break cannot stand in an INI
  // line: in a value it is written as the escape "\n", in a section or key name as a blank.
  void WriteString(const QString &section, const QString &key, const QString &value) override;
  // Both give the section's key=value lines (sorted as on output); the list is emptied first and
  // stays empty for a missing section.
  void ReadSection(const QString &section, TStringList &list) override;
  void ReadSectionValues(const QString &section, TStringList &list) override;
  // Appends the section names in section order.
  void ReadSections(TStringList &list) override;
  // True when the section exists, with or without keys.
  bool TestSection(const QString &section) const;
  // Removes the section wherever it stands; nothing when absent.
  void EraseSection(const QString &section) override;
  // Removes the key; an emptied section stays.
  void DeleteKey(const QString &section, const QString &key) override;
  // Writes the content to the file as UTF-8 with a byte-order mark and CR LF after every line,
  // starting with an empty line. The text goes to a temporary file in the same folder which then
  // replaces the file, so a failure never leaves a half-written file. A file that cannot be
  // written raises EGIS_Exception (file write error); the content in memory stays.
  void UpdateFile() override;
  // The same with every value passed through the filter on its way to the file.
  void UpdateFile(const TGIS_IniFileValueFilter &fileValue);

  // The stored value of the key, nothing when the section or the key does not exist.
  std::optional<QString> FindValue(const QString &section, const QString &key) const;

  // The one listener of changes (none: nothing is told), for callers that keep indexes of the text.
  void SetOnChange(TGIS_IniFileChange onChange) { FOnChange = std::move(onChange); }

  // The section that ReadString last found (nil before the first such read, after Clear,
  // SetStrings and the erasure of that section).
  const TGIS_IniSection *LastSec() const { return lastSection; }

private:
  // The content as INI lines (GetStrings), each value passed through the filter when one is given.
  void AppendLines(TStringList &lines, const TGIS_IniFileValueFilter &fileValue) const;
  // Creates an empty section at the end of the order; a name present in any case raises
  // EListError "Duplicates not allowed" and adds nothing.
  TGIS_IniSection &AddSection(const QString &name);
  const TGIS_IniSection *FindSection(const QString &name) const;
  TGIS_IniSection *FindSection(const QString &name);
  void DropCache();
  void Changed(const QString &section, const QString &key) const;

  std::unordered_map<QString, std::unique_ptr<TGIS_IniSection>, TGIS_IniNameHash, TGIS_IniNameEqual> lstSections;
  QString lastSectionName;
  TGIS_IniSection *lastSection = nullptr;
  QStringList lstSectionNames;
  TGIS_IniFileChange FOnChange;
};
