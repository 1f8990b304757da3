/*
 * Adapts the INI reader and writer to a project text, in which number 0 is the project's own
 * section and layers count from 1. The layer getters read through IniObj by number, so they
 * neither use nor move the current section. GetStoredStrings and WriteTextFile hand the same value
 * filter to the INI object, so both leave out the passwords in layer paths.
 */
#include "gis/viewer/GisIniProject.h"

#include "gis/core/GisIniFile.h"
#include "gis/core/GisParamsCodecs.h"
#include "platform/security/SecretMasking.h"

namespace {

const QString kNameKey = QStringLiteral("Name");
const QString kPathKey = QStringLiteral("Path");
const QString kConfigKey = QStringLiteral("Config");

// The stored value of a layer's path key (Path, and the program's voxPath and voxOriginalPath) with
// its passwords emptied; escapes are undone first, so that a "\n" between two keys ends a value.
QString ProjectFileValueWithoutSecrets(const QString &section, const QString &key, const QString &value)
{
  if (!section.startsWith(GIS_INI_LAYER_HEADER, Qt::CaseInsensitive) ||
      !key.endsWith(kPathKey, Qt::CaseInsensitive))
    return value;
  const QString text = ParseParamString(value, QString());
  const QString emptied = EmptySecrets(text);
  // An unaffected value goes back exactly as stored, since parsing and formatting it again could
  // change its escapes.
  return emptied == text ? value : FormatParamString(emptied);
}

} // namespace

TGIS_IniProject::TGIS_IniProject(TGIS_LayerAbstract *layer, const QString &path)
    : TGIS_Ini(TNoLayerSelection{}, path)
{
  // During the base constructor virtual calls would not reach the overrides below, so the
  // selection waits until here.
  SetLayer(layer);
}

QString TGIS_IniProject::LayerSectionName(int32_t n, int32_t k) const
{
  // The style index is ignored: the project has a single section.
  if (n == 0)
    return GIS_INI_PROJECT_HEADER;
  return TGIS_Ini::LayerSectionName(n, k);
}

QString TGIS_IniProject::SubLayerSectionName(int32_t n, int32_t m, int32_t k) const
{
  if (n == 0)
    return GIS_INI_PROJECT_HEADER;
  return TGIS_Ini::SubLayerSectionName(n, m, k);
}

int32_t TGIS_IniProject::GetPrjLayersCount() const
{
  int32_t count = 0;
  // Paths in layers 1, 2 and 4 give 2, as the gap ends the count. The bound keeps the probed
  // number, count + 1, below GIS_INI_NO_SECTION.
  while (count < GIS_INI_NO_SECTION - 1 &&
         !IniObj()->ReadString(LayerSectionName(count + 1, 0), kPathKey, QString()).isEmpty())
    ++count;
  return count;
}

QString TGIS_IniProject::GetPrjLayerName(int32_t n) const
{
  return ParseParamString(IniObj()->ReadString(LayerSectionName(n, 0), kNameKey, QString()), QString());
}

QString TGIS_IniProject::GetPrjLayerPath(int32_t n) const
{
  return ParseParamString(IniObj()->ReadString(LayerSectionName(n, 0), kPathKey, QString()), QString());
}

QString TGIS_IniProject::GetPrjLayerConfig(int32_t n) const
{
  // A Config that is present but empty is still returned; only an absent key falls back to the
  // path.
  if (const std::optional<QString> config = IniObj()->FindValue(LayerSectionName(n, 0), kConfigKey))
    return *config;
  return GetPrjLayerPath(n);
}

void TGIS_IniProject::GetStoredStrings(TStringList &lines) const
{
  IniObj()->GetStrings(lines, ProjectFileValueWithoutSecrets);
}

void TGIS_IniProject::WriteTextFile()
{
  IniObj()->UpdateFile(ProjectFileValueWithoutSecrets);
}
