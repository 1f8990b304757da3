/*
 * Holds an INI text in memory as hash maps, one per section, and moves it between that form, lists
 * of lines and a file. Loading runs from raw bytes through the choice of encoding to SetStrings,
 * which parses; saving runs from AppendLines, which sorts and formats, to one atomic write. The
 * map finds a section by name and the list of names keeps the order, so both must hold the same
 * names. ReadString remembers its last section by pointer, so whatever frees a section has to drop
 * that pointer first.
 */
#include "gis/core/GisIniFile.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisException.h"
#include "gis/core/GisReadOnlyFile.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisUtilsText.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/system/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

[[noreturn]] void RaiseBadFormat(const QString &fileName, const QString &reason)
{
  throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEBADFORMAT), Exception(reason), fileName, 0);
}

// Strict decoding: nothing when the bytes are not valid in the encoding.
std::optional<QString> Decode(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
  // Stateless makes a sequence cut off at the end of the bytes an error too, instead of keeping it
  // back for a further call.
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError())
    return std::nullopt;
  return text;
}

// The text of a file's bytes (see TGIS_IniFile::LoadFile).
QString DecodeFile(const QString &fileName, const QByteArray &bytes)
{
  QString text;
  if (bytes.startsWith(kUtf8Bom)) {
    // A mark settles the encoding: broken bytes after it are refused, not tried again in the ANSI
    // code page.
    const std::optional<QString> decoded = Decode(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    if (!decoded)
      RaiseBadFormat(fileName, QStringLiteral("The text is not valid UTF-8."));
    text = *decoded;
  } else if (bytes.startsWith(kUtf16LeBom) || bytes.startsWith(kUtf16BeBom)) {
    const auto encoding = bytes.startsWith(kUtf16LeBom) ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
    text = QStringDecoder(encoding, QStringConverter::Flag::Stateless).decode(QByteArrayView(bytes).sliced(2));
  } else if (const std::optional<QString> utf8 = Decode(QStringConverter::Utf8, bytes)) {
    // Files written on this system without a mark are UTF-8; text in the ANSI code page with
    // characters beyond ASCII is practically never valid UTF-8.
    text = *utf8;
  } else {
    text = GisCodePageToWide(bytes, 0);
  }
  // This also catches UTF-16 text without a mark: "[a]" stored as 5B 00 61 00 5D 00 is valid
  // UTF-8, so it gets this far as letters with NULs between them.
  if (text.contains(QChar(u'\0')))
    RaiseBadFormat(fileName, QStringLiteral("The file holds NUL characters: it is no text."));
  return text;
}

[[noreturn]] void RaiseFileError(TGIS_MessageId message, const QString &fileName, const QString &reason,
                                 QFileDevice::FileError code)
{
  throw EGIS_Exception(GisLocalizedText(message), Exception(reason), fileName, int32_t(code));
}

// Reads at most the size limit; a longer file is refused.
QByteArray ReadBytes(const QString &fileName, const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    RaiseFileError(GIS_RS_ERR_FILEREAD, fileName, file.errorString(), file.error());
  const QString tooLarge = QStringLiteral("The file is larger than %1 bytes.").arg(GIS_INI_MAX_FILE_SIZE);
  if (file.size() > GIS_INI_MAX_FILE_SIZE)
    RaiseBadFormat(fileName, tooLarge);
  // Read in pieces: a file may grow meanwhile, and pseudo files report no size at all.
  QByteArray bytes;
  bytes.reserve(file.size());
  for (;;) {
    const QByteArray piece = file.read(64 * 1024);
    // An empty piece means either the end or a failure, so the error is asked first; otherwise a
    // failed read would pass for a complete, shorter file.
    if (file.error() != QFileDevice::NoError)
      RaiseFileError(GIS_RS_ERR_FILEREAD, fileName, file.errorString(), file.error());
    if (piece.isEmpty())
      return bytes;
    bytes += piece;
    if (bytes.size() > GIS_INI_MAX_FILE_SIZE)
      RaiseBadFormat(fileName, tooLarge);
  }
}

// The text with each line break ("\r\n", "\r" or "\n") put as the given replacement.
QString ReplaceLineBreaks(const QString &text, const QString &replacement)
{
  if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
    return text;
  QString result = text;
  // The pair goes first: were "\r" replaced before it, "a\r\nb" would get two replacements for one
  // break.
  result.replace(QLatin1String("\r\n"), replacement);
  result.replace(QLatin1Char('\r'), replacement);
  result.replace(QLatin1Char('\n'), replacement);
  return result;
}

// A name as it can stand in one INI line.
QString SingleLineName(const QString &name)
{
  return ReplaceLineBreaks(name, QStringLiteral(" "));
}

// A value as it can stand in one INI line: a line break becomes the escape "\n".
QString SingleLineValue(const QString &value)
{
  // The escape stays in the stored value: ReadString hands back a backslash and an "n", not a line
  // break.
  return ReplaceLineBreaks(value, QStringLiteral("\\n"));
}

// The entries as key=value lines in output order: sorted without regard to case, lines that
// differ only in case ordered by their code units, so the order never depends on the locale
// or on the hash layout.
QStringList SortedLines(const QString &name, const TGIS_IniSection &section, const TGIS_IniFileValueFilter &fileValue)
{
  QStringList lines;
  lines.reserve(qsizetype(section.size()));
  for (const auto &[key, value] : section)
    lines.append(key + QLatin1Char('=') + (fileValue ? fileValue(name, key, value) : value));
  std::sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
    const int c = AnsiCompareText(a, b);
    return c != 0 ? c < 0 : a < b;
  });
  return lines;
}

} // namespace

TGIS_IniFile::TGIS_IniFile(const QString &fileName) : TCustomIniFile(fileName)
{
  LoadFile();
}

TGIS_IniFile::~TGIS_IniFile() = default;

void TGIS_IniFile::LoadFile()
{
  // Cleared first, so a missing file or a failure while reading or decoding leaves an empty
  // content and not the old one.
  Clear();
  if (GisIsStrEmpty(FileName()) || !GisFileExists(FileName()))
    return;
  // The bytes and then the text go as soon as they are used: a file near the size limit would
  // otherwise be held three times over while it is parsed.
  TStringList lines;
  {
    const QString text = DecodeFile(FileName(), ReadBytes(FileName(), GisLocateFile(FileName())));
    lines.SetText(text);
  }
  SetStrings(lines);
}

void TGIS_IniFile::DropCache()
{
  // The null pointer, not the empty name, marks an unused cache, since "[]" opens a section whose
  // name is empty.
  lastSectionName.clear();
  lastSection = nullptr;
}

void TGIS_IniFile::Changed(const QString &section, const QString &key) const
{
  if (FOnChange)
    FOnChange(section, key);
}

void TGIS_IniFile::Clear()
{
  // The listener runs while the old entries still stand. The cache is dropped after it, because a
  // read from the listener could fill the cache again just before the sections are freed.
  Changed(QString(), QString());
  DropCache();
  lstSections.clear();
  lstSectionNames.clear();
}

TGIS_IniSection &TGIS_IniFile::AddSection(const QString &name)
{
  // Tested before the map is touched: operator[] would return the existing section, and the
  // assignment below would free its entries. The returned reference stays valid as further
  // sections are added, which SetStrings and the read cache rely on.
  if (lstSections.count(name) != 0)
    throw EListError::DuplicatesNotAllowed();
  auto &section = lstSections[name];
  section = std::make_unique<TGIS_IniSection>();
  lstSectionNames.append(name);
  return *section;
}

const TGIS_IniSection *TGIS_IniFile::FindSection(const QString &name) const
{
  const auto found = lstSections.find(name);
  return found == lstSections.end() ? nullptr : found->second.get();
}

TGIS_IniSection *TGIS_IniFile::FindSection(const QString &name)
{
  const auto found = lstSections.find(name);
  return found == lstSections.end() ? nullptr : found->second.get();
}

void TGIS_IniFile::SetStrings(const TStringList &lines)
{
  Clear();
  TGIS_IniSection *current = nullptr;
  for (const QString &raw : lines) {
    const QString line = Trim(raw);
    if (line.isEmpty() || line.front() == QLatin1Char(';'))
      continue;
    // Both brackets are needed: "[ Main ]" opens the section "Main", while "[a]=b" ends in another
    // character and is read as the key "[a]".
    if (line.front() == QLatin1Char('[') && line.back() == QLatin1Char(']')) {
      current = &AddSection(Trim(line.mid(1, line.size() - 2)));
      continue;
    }
    if (current == nullptr)
      continue;
    // Only the first "=" splits, so "url = a=b" gives the key "url" and the value "a=b"; "=x"
    // gives an empty key.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
      continue;
    const QString key = TrimRight(line.left(equals));
    // emplace would silently keep the first value of a repeated key, so the repeat is looked for
    // beforehand.
    if (current->count(key) != 0)
      throw EListError::DuplicatesNotAllowed();
    current->emplace(key, TrimLeft(line.mid(equals + 1)));
  }
}

void TGIS_IniFile::GetStrings(TStringList &lines) const
{
  AppendLines(lines, {});
}

void TGIS_IniFile::GetStrings(TStringList &lines, const TGIS_IniFileValueFilter &fileValue) const
{
  AppendLines(lines, fileValue);
}

// Lines are added behind what the list already holds. The section is dereferenced unchecked, which
// works only while every name in the order list has its section in the map.
void TGIS_IniFile::AppendLines(TStringList &lines, const TGIS_IniFileValueFilter &fileValue) const
{
  for (const QString &name : lstSectionNames) {
    lines.Add(QLatin1Char('[') + name + QLatin1Char(']'));
    for (const QString &line : SortedLines(name, *FindSection(name), fileValue))
      lines.Add(line);
    lines.Add(QString());
  }
}

QString TGIS_IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
  // The names are compared exactly here although sections match without regard to case: another
  // spelling costs one lookup, finds the same section and becomes the remembered one.
  if (lastSection == nullptr || section != lastSectionName) {
    TGIS_IniSection *found = FindSection(section);
    if (found == nullptr)
      return defaultValue;
    lastSection = found;
    lastSectionName = section;
  }
  const auto entry = lastSection->find(key);
  return entry == lastSection->end() ? defaultValue : entry->second;
}

std::optional<QString> TGIS_IniFile::FindValue(const QString &section, const QString &key) const
{
  const TGIS_IniSection *found = FindSection(section);
  if (found == nullptr)
    return std::nullopt;
  const auto entry = found->find(key);
  if (entry == found->end())
    return std::nullopt;
  return entry->second;
}

void TGIS_IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
  // The names are cleaned before the lookup, so that "a\r\nb" finds the section stored as "a b"
  // and does not try to add it again.
  const QString sectionName = SingleLineName(section);
  TGIS_IniSection *target = FindSection(sectionName);
  if (target == nullptr)
    target = &AddSection(sectionName);
  const QString stored = SingleLineValue(value);
  const QString keyName = SingleLineName(key);
  const auto entry = target->find(keyName);
  if (entry == target->end())
    target->emplace(keyName, stored);
  else
    entry->second = stored;
  Changed(sectionName, keyName);
}

void TGIS_IniFile::ReadSection(const QString &section, TStringList &list)
{
  ReadSectionValues(section, list);
}

void TGIS_IniFile::ReadSectionValues(const QString &section, TStringList &list)
{
  list.Clear();
  if (const TGIS_IniSection *found = FindSection(section))
    for (const QString &line : SortedLines(section, *found, {}))
      list.Add(line);
}

void TGIS_IniFile::ReadSections(TStringList &list)
{
  for (const QString &name : lstSectionNames)
    list.Add(name);
}

bool TGIS_IniFile::TestSection(const QString &section) const
{
  return FindSection(section) != nullptr;
}

void TGIS_IniFile::EraseSection(const QString &section)
{
  const auto found = lstSections.find(section);
  if (found == lstSections.end())
    return;
  // Compared by address, because the cached name may be spelled differently from the one given
  // here. Without this the cache would point to freed memory.
  if (lastSection == found->second.get())
    DropCache();
  lstSections.erase(found);
  const TGIS_IniNameEqual equal;
  // The list is searched with the map's own equality: a plain comparison would leave "Main"
  // standing after "MAIN" is erased, and AppendLines would then look up a section that is gone.
  lstSectionNames.removeIf([&](const QString &name) { return equal(name, section); });
  Changed(section, QString());
}

void TGIS_IniFile::DeleteKey(const QString &section, const QString &key)
{
  // erase reports how many entries went, so a listener hears nothing of a key that was not there.
  if (TGIS_IniSection *found = FindSection(section); found && found->erase(key) != 0)
    Changed(section, key);
}

void TGIS_IniFile::UpdateFile()
{
  UpdateFile({});
}

void TGIS_IniFile::UpdateFile(const TGIS_IniFileValueFilter &fileValue)
{
  // The complete text is built before the disk is touched, so a filter that raises leaves the old
  // file as it was.
  TStringList lines;
  AppendLines(lines, fileValue);
  if (!lines.IsEmpty() && !lines[0].isEmpty())
    lines.Insert(0, QString());

  QByteArray bytes = kUtf8Bom;
  // For one section "A" with k=v the lines are "", "[A]", "k=v" and "": 3 bytes of mark and 2 + 5
  // + 5 + 2 make 17 bytes. Without sections the file is the mark alone.
  for (const QString &line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }

  const QString path = GisFileNameToWrite(FileName());
  // A read-only file is not replaced, although its folder would allow that.
  if (GisIsReadOnlyFile(path))
    RaiseFileError(GIS_RS_ERR_FILEWRITE, FileName(), QStringLiteral("Permission denied"),
                   QFileDevice::PermissionsError);
  if (const TAtomicFileWrite written = WriteFileAtomically(path, bytes); !written)
    RaiseFileError(GIS_RS_ERR_FILEWRITE, FileName(), written.ErrorText, written.Error);
}
