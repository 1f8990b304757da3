// Cleaning GIS project texts and layer configurations before the document keeps them: a stored
// project keeps only each layer's identity (styles live in the layer configurations), and a
// cleaned configuration keeps only what names the layer.

#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxBasicFunctions.h"
#include "platform/rtl/MemIniFile.h"

#include <initializer_list>

namespace {

const QString ProjectLayerSectionPrefix = QStringLiteral("VarovEDE Layer");

// The keys a cleaned section keeps: the named ones in any letter case, and the system's own keys
// ("vox" exactly at the start).
bool IsKeptKey(const QString &AKey, std::initializer_list<QLatin1String> AKeptNames)
{
  if (AKey.startsWith(QLatin1String("vox"), Qt::CaseSensitive))
    return true;
  for (const QLatin1String name : AKeptNames)
    if (AKey.compare(name, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

void CleanSection(TMemIniFile &AIni, const QString &ASection, std::initializer_list<QLatin1String> AKeptNames,
                  bool AMarkInactive)
{
  for (const QString &key : AIni.ReadSection(ASection))
    if (!IsKeptKey(key, AKeptNames))
      AIni.DeleteKey(ASection, key);
  if (AMarkInactive)
    AIni.WriteString(ASection, QStringLiteral("Active"), QStringLiteral("NO"));
}

// The further style sections of a layer section: its name, a blank and 1, 2, ...
void EraseStyleSections(TMemIniFile &AIni, const QString &ASection)
{
  for (int k = 1;; ++k) {
    const QString style = ASection + QLatin1Char(' ') + QString::number(k);
    if (!AIni.SectionExists(style))
      return;
    AIni.EraseSection(style);
  }
}

// A layer section and its sub-layer sections (its name, a dot and 0, 1, ...), each cleaned and
// stripped of its style sections.
void CleanLayerSections(TMemIniFile &AIni, const QString &ASection, std::initializer_list<QLatin1String> AKeptNames,
                        bool AMarkInactive)
{
  if (AIni.SectionExists(ASection)) {
    CleanSection(AIni, ASection, AKeptNames, AMarkInactive);
    EraseStyleSections(AIni, ASection);
  }
  for (int k = 0;; ++k) {
    const QString subLayer = ASection + QLatin1Char('.') + QString::number(k);
    if (!AIni.SectionExists(subLayer))
      return;
    CleanSection(AIni, subLayer, AKeptNames, AMarkInactive);
    EraseStyleSections(AIni, subLayer);
  }
}

} // namespace

QString TvoxProjectSettingsForm::SimplifyMapOrLayerProject(const QString &AProject)
{
  TMemIniFile ini;
  SetMemIniFileText(ini, AProject);
  for (int n = 1;; ++n) {
    const QString section = ProjectLayerSectionPrefix + QString::number(n);
    if (!ini.SectionExists(section))
      break;
    CleanLayerSections(ini, section, {QLatin1String("Path"), QLatin1String("Name")}, true);
  }
  return GetMemIniFileText(ini);
}

QString TvoxProjectSettingsForm::SimplifyLayerConfig(const QString &AConfig)
{
  TMemIniFile ini;
  SetMemIniFileText(ini, AConfig);
  CleanLayerSections(ini, ProjectLayerSectionPrefix,
                     {QLatin1String("Path"), QLatin1String("Name"), QLatin1String("Caption")}, false);
  return GetMemIniFileText(ini);
}
