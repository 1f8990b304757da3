/*
 * Reads and changes an INI object along two routes: through the current section that SetLayer and
 * SetSection select, and by section name on the TGIS_IniFile beneath it. Reading or writing a
 * layer's key moves the current section first and leaves it there, so a caller cannot count on its
 * earlier selection afterwards. The by-name route does not depend on that selection.
 */
#include "services/GisIniHelper.h"

#include "gis/viewer/GisIni.h"
#include "gis/core/GisIniFile.h"
#include "platform/rtl/StringList.h"
#include "services/voxProgramKeys.h"

namespace TGIS_IniHelper {

namespace {

// SetLayer, then the style section when one is named; a negative index keeps SetLayer's choice.
void selectLayerSection(TGIS_Ini &AIni, TGIS_LayerAbstract *ALayer, int32_t ASection)
{
  AIni.SetLayer(ALayer);
  if (ASection >= 0)
    AIni.SetSection(ASection);
}

} // namespace

bool voxMustSave(const TGIS_Ini &AIni)
{
  return AIni.MustSave();
}

void SetvoxMustSave(TGIS_Ini &AIni, bool AValue)
{
  AIni.SetMustSave(AValue);
}

QString voxAsString(const TGIS_Ini &AIni)
{
  const TGIS_IniFile *ini = AIni.IniObj();
  // An INI without its object and one without lines both come out as empty text, so the result
  // does not tell them apart.
  if (!ini)
    return QString();
  TStringList lines;
  ini->GetStrings(lines);
  return lines.Text();
}

QString voxReadLayerParam(TGIS_Ini &AIni, TGIS_LayerAbstract *ALayer, int32_t ASection, const QString &AParam,
                          const QString &ADefault)
{
  if (!ALayer)
    return QString();
  selectLayerSection(AIni, ALayer, ASection);
  return AIni.ReadString(AParam, ADefault);
}

void voxWriteLayerParam(TGIS_Ini &AIni, TGIS_LayerAbstract *ALayer, int32_t ASection, const QString &AParam,
                        const QString &AValue)
{
  if (!ALayer)
    return;
  selectLayerSection(AIni, ALayer, ASection);
  AIni.WriteString(AParam, AValue, QString());
}

void voxDeleteParam(TGIS_Ini &AIni, const QString &ASection, const QString &AParam)
{
  TGIS_IniFile *ini = AIni.IniObj();
  if (!ini)
    return;
  ini->DeleteKey(ASection, AParam);
  // DeleteKey acts on the object beneath AIni, so the flag is raised here by hand, even when the
  // section held no such key.
  SetvoxMustSave(AIni, true);
}

void voxSetMustSave(TGIS_Ini &AIni, bool AValue)
{
  if (!AValue) {
    AIni.ClearSave();
    return;
  }
  // A write raises the flag the way every change does; the key itself must not stay.
  AIni.SetLayer(nullptr);
  AIni.WriteString(voxKeyDummy, voxKeyDummyValue, voxKeyDummyValue);
  // SetLayer(nullptr) selected the main section for the write, which is why the delete names
  // GIS_INI_PROJECT_HEADER.
  if (TGIS_IniFile *ini = AIni.IniObj())
    ini->DeleteKey(GIS_INI_PROJECT_HEADER, voxKeyDummy);
}

} // namespace TGIS_IniHelper
