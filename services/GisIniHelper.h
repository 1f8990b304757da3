#pragma once

#include <QString>

#include <cstdint>

class TGIS_Ini;
class TGIS_LayerAbstract;

// Operations the services add to the kernel's INI reader and writer (a layer configuration or a
// project text). Stateless; the INI is the subject of every operation.
namespace TGIS_IniHelper {

// The INI's must-save flag; setting it has no other effect.
bool voxMustSave(const TGIS_Ini &AIni);
void SetvoxMustSave(TGIS_Ini &AIni, bool AValue);

// The whole text, sections in order as the INI object lays them out, lines joined with CR LF;
// empty without an INI object.
QString voxAsString(const TGIS_Ini &AIni);

// The key of the layer's section: SetLayer (ALayer), then style section ASection when it is 0 or
// more (a negative value keeps the section SetLayer selected). Reading gives empty for no layer;
// writing does nothing for no layer and writes against an empty default (an empty value removes
// the key).
QString voxReadLayerParam(TGIS_Ini &AIni, TGIS_LayerAbstract *ALayer, int32_t ASection, const QString &AParam,
                          const QString &ADefault);
void voxWriteLayerParam(TGIS_Ini &AIni, TGIS_LayerAbstract *ALayer, int32_t ASection, const QString &AParam,
                        const QString &AValue);
// Deletes the key of the named section and raises the must-save flag; nothing without an INI
// object.
void voxDeleteParam(TGIS_Ini &AIni, const QString &ASection, const QString &AParam);
// False clears the must-save flag; true raises it the way a write does, leaving no key behind.
void voxSetMustSave(TGIS_Ini &AIni, bool AValue);

} // namespace TGIS_IniHelper
