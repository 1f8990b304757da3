/*
 * Maps the names stored by numbered INI sections to the lowest number that stores them. Find fills
 * the map when it is stale, Build scans the sections in number order, and Changed merely marks the
 * map stale, so a run of edits costs one rebuild at the next look-up.
 */
#include "gis/viewer/GisIniFamilyIndex.h"

#include "gis/core/GisIniFile.h"
#include "gis/core/GisIniSections.h"
#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/viewer/GisIni.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

const QString kFamilyNameKey = QStringLiteral("Name");
const QString kFamilyPathKey = QStringLiteral("Path");

bool IsAsciiNumber(QStringView text)
{
  // An empty range satisfies all_of, hence the separate test. "12" passes, "12.3" and "12 1" do
  // not.
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
  });
}

} // namespace

QString GisIniStoredLayerName(TGIS_IniFile &ini, const QString &section)
{
  // A Name made only of slashes ends up empty here and falls through to Path.
  const QString name = GisIniStoredName(ini.ReadString(section, kFamilyNameKey, QString()));
  if (!name.isEmpty())
    return name;
  return GisExtractFileNameNoExt(ParseParamString(ini.ReadString(section, kFamilyPathKey, QString()), QString()));
}

int32_t TGIS_IniFamilyIndex::Find(TGIS_IniFile &ini, const QString &name, const QString &bare)
{
  if (!FValid)
    Build(ini);
  int32_t first = 0;
  // The lower number wins, whichever text matched: name in family 7 and bare in family 3 give 3.
  for (const QString *candidate : {&name, &bare}) {
    const auto found = FFirstByName.constFind(*candidate);
    if (found != FFirstByName.cend() && (first == 0 || *found < first))
      first = *found;
  }
  return first;
}

void TGIS_IniFamilyIndex::Build(TGIS_IniFile &ini)
{
  FFirstByName.clear();
  // The families are numbered without gaps: the first that stores no name ends them.
  for (int32_t n = 1; n < GIS_INI_NO_SECTION; ++n) {
    const QString stored = GisIniStoredLayerName(ini, FHeader + QString::number(n));
    if (stored.isEmpty())
      break;
    // When families 2 and 5 store the same name, 2 stays.
    if (!FFirstByName.contains(stored))
      FFirstByName.insert(stored, n);
  }
  FValid = true;
}

void TGIS_IniFamilyIndex::Changed(const QString &section, const QString &key)
{
  if (!FValid)
    return;
  if (section.isEmpty()) {
    FValid = false;
    return;
  }
  // An empty key stands for the whole section, so it goes on to the section test.
  if (!key.isEmpty() && !SameText(key, kFamilyNameKey) && !SameText(key, kFamilyPathKey))
    return;
  // Only a family's first section (the header and its number) stores the family's name.
  if (section.size() > FHeader.size() && section.startsWith(FHeader, Qt::CaseInsensitive) &&
      IsAsciiNumber(QStringView(section).mid(FHeader.size())))
    FValid = false;
}
