/*
 * Finds the connection kind and the configuration entries of a layer from a text that either holds
 * the entries itself or names a file with them. The text goes through the alias list and is split
 * into lines; a filled Storage entry decides that these lines are the configuration, otherwise the
 * section of a file may replace them. Both readers hand their result over through Deliver, and the
 * two functions that give a single value are built on them.
 */
#include "gis/core/GisLayerConnector.h"

#include "gis/core/GisIniFile.h"
#include "gis/core/GisIniSections.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/core/GisParamsCodecs.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace {

struct TKindEntry
{
  const char *name;
  int32_t kind;
};

// In the order in which they decide.
constexpr TKindEntry kKindEntries[] = {
    {"ADO", gisSqlConnectionAdo},       {"ADO64", gisSqlConnectionAdo}, {"DriverName", gisSqlConnectionDbx},
    {"Sqlite", gisSqlConnectionSqlite}, {"ADONET", gisSqlConnectionAdoNet}, {"OCI", gisSqlConnectionOci},
    {"LIBPQ", gisSqlConnectionLibpq},
};

QString TrimmedValue(const TStringList &entries, const QString &name)
{
  return Trim(entries.Values(name));
}

// The lines of a path text read as an escaped configuration value.
TStringList DecodedLines(const QString &text)
{
  TStringList lines;
  lines.SetText(ParseParamString(text, QString()));
  return lines;
}

bool IsInline(const TStringList &entries)
{
  return !TrimmedValue(entries, QStringLiteral("Storage")).isEmpty();
}

int32_t KindOf(const TStringList &entries)
{
  // The first filled entry in table order wins: with both ADO and Sqlite set the kind is ADO, and
  // an entry left blank is passed over.
  for (const TKindEntry &entry : kKindEntries)
    if (!TrimmedValue(entries, QLatin1String(entry.name)).isEmpty())
      return entry.kind;
  return gisSqlConnectionNone;
}

// The entries of a connector file's "VarovEDE Layer" section.
TStringList FileEntries(const QString &path)
{
  // Reading goes through TGIS_IniFile, so the entries come sorted, and the list is empty when the
  // section is missing.
  TGIS_IniFile ini(path);
  TStringList entries;
  ini.ReadSectionValues(GIS_INI_LAYER_HEADER, entries);
  return entries;
}

bool IsConnectorFileName(const QString &path)
{
  const QString extension = GisExtractFileExt(path);
  return SameText(extension, QStringLiteral(".divez")) || SameText(extension, QStringLiteral(".dudiz"));
}

// The entries into the list, each through the alias list once more.
void Deliver(const TStringList &entries, TStringList &list)
{
  list.Clear();
  for (const QString &line : entries)
    list.Add(GisResolveAliases(line));
}

} // namespace

int32_t GisSqlConnectionKindEx(const QString &config, TStringList &list, bool noFile)
{
  const QString text = GisResolveAliases(config);
  TStringList entries = DecodedLines(text);
  int32_t kind = gisSqlConnectionNone;
  if (IsInline(entries)) {
    kind = KindOf(entries);
  } else if (!noFile && IsConnectorFileName(text)) {
    const QString path = GisAbsolutePath(QString(), text);
    if (GisFileExists(path)) {
      entries = FileEntries(path);
      kind = KindOf(entries);
    } else {
      // A connector file that does not exist still counts as ADO, and the caller gets the lines of
      // the path text itself.
      kind = gisSqlConnectionAdo;
    }
  }
  Deliver(entries, list);
  return kind;
}

int32_t GisSqlConnectionKind(const QString &config, TStringList &list)
{
  return GisSqlConnectionKindEx(config, list, false);
}

int32_t GisSqlConfigValue(const QString &config, const QString &name, QString &value)
{
  TStringList entries;
  const int32_t kind = GisSqlConnectionKind(GisResolveAliases(config), entries);
  value = TrimmedValue(entries, name);
  return kind;
}

void GisReadLayerConfig(const QString &path, TStringList &list)
{
  const QString text = GisResolveAliases(path);
  TStringList entries = DecodedLines(text);
  if (!IsInline(entries)) {
    // The caller's list stays untouched on this return, not emptied, so entries already in it
    // remain. Any existing file is read as an INI text here, whereas GisSqlConnectionKindEx asks
    // for a connector extension first.
    if (!GisFileExists(text))
      return;
    entries = FileEntries(GisAbsolutePath(QString(), text));
  }
  Deliver(entries, list);
}

QString GisLayerConfigValue(const QString &path, const QString &name)
{
  TStringList entries;
  GisReadLayerConfig(GisResolveAliases(path), entries);
  return TrimmedValue(entries, name);
}
