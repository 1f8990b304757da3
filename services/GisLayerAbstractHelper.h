#pragma once

#include "gis/core/GisLayerModes.h"

#include <QString>

#include <cstdint>

class TGIS_Ini;
class TGIS_LayerAbstract;
class TMemIniFile;

// Operations the services add to every layer: its configuration in any INI or text, single
// parameters, the formatting text, defaults and state queries. Stateless; the layer is the
// subject of every operation. (The layer-kind and path tests live in voxLayerKinds.h.)
namespace TGIS_LayerAbstractHelper {

// Configuration in INI objects and texts -----------------------------------------------------

// Writes the layer's options and style sections, and its sub-layers', into the INI; nothing for
// no INI.
void voxWriteConfigEx(TGIS_LayerAbstract &ALayer, TGIS_Ini *AConfig);
// The same into a fresh plain configuration; its whole text (CR LF lines).
void voxWriteConfigEx(TGIS_LayerAbstract &ALayer, QString &AConfig);
// Resets the layer to its defaults and reads its configuration from the INI; nothing for no INI.
void voxReadConfigEx(TGIS_LayerAbstract &ALayer, TGIS_Ini *AConfig);
void voxReadConfigEx(TGIS_LayerAbstract &ALayer, const QString &AConfig);
// From the layer's configuration file, the viewer's project sections taking precedence.
void voxReadConfig(TGIS_LayerAbstract &ALayer);
// Reloads the configuration file from disk and reads it again; nothing without one.
void voxRereadConfig(TGIS_LayerAbstract &ALayer);
// The layer's WriteConfig into its configuration file; false without one or when it cannot be
// created.
bool voxSaveConfig(TGIS_LayerAbstract &ALayer);
// The whole text of the configuration file (empty without one); setting replaces it.
QString ConfigText(const TGIS_LayerAbstract &ALayer);
void SetConfigText(TGIS_LayerAbstract &ALayer, const QString &AValue);
// Replaces the whole text of an INI object with the lines of a text.
void SetConfigText(TGIS_Ini &AIni, const QString &AValue);

// Single parameters of the configuration file ------------------------------------------------

// ADefault without a configuration file.
QString voxReadParam(TGIS_LayerAbstract &ALayer, int32_t ASection, const QString &AParam, const QString &ADefault);
// "Missing config file!" without a configuration file.
void voxWriteParam(TGIS_LayerAbstract &ALayer, int32_t ASection, const QString &AParam, const QString &AValue);
void voxDeleteParam(TGIS_LayerAbstract &ALayer, const QString &ASection, const QString &AParam);

// Formatting -----------------------------------------------------------------------------------

// The layer's styles and base properties (no data source) as a compact INI text.
QString voxSaveFormattingToString(TGIS_LayerAbstract &ALayer, bool ACopyActive);
void voxLoadFormattingFromString(TGIS_LayerAbstract &ALayer, const QString &AConfig, bool ACopyActive);
// The source's configuration text read into the layer; nothing for no source or the layer itself.
void voxCopyLayerFormattingFrom(TGIS_LayerAbstract &ALayer, TGIS_LayerAbstract *ASourceLayer,
                                bool ACopyConfigFileName, bool ACopyActive);
// The source's configuration taken through a configuration file (a temporary one when the layer
// has none, removed on every path).
void voxCopyConfigFileFrom(TGIS_LayerAbstract &ALayer, TGIS_LayerAbstract *ASourceLayer);

// Defaults -------------------------------------------------------------------------------------

// Style lists of every sub-layer and of the layer back to defaults, the unknown system, base
// parameters of the root, empty caption and comments.
void voxSetDefaults(TGIS_LayerAbstract &ALayer);
// The base parameters of a new layer of the same class, copied onto the root layer.
void InitBaseLayerParams(TGIS_LayerAbstract &ALayer);
void ResetLayerSettings(TGIS_LayerAbstract &ALayer);
// The coordinate system from CS.EPSG and CS.WKT of "VarovEDE Layer"; the unknown system without
// a file; a system that cannot be built is reported and the layer keeps its own.
void SetLayerCSINIParameters(TGIS_LayerAbstract &ALayer, TMemIniFile *AIniFile);
// Renews every style section (and with them the list's serial).
void voxChangeSerial(TGIS_LayerAbstract &ALayer);

// State queries --------------------------------------------------------------------------------

bool voxChanged(const TGIS_LayerAbstract &ALayer);
bool voxConfigChanged(const TGIS_LayerAbstract &ALayer);
bool voxDataChanged(const TGIS_LayerAbstract &ALayer);
void voxMarkModified(TGIS_LayerAbstract &ALayer);
void RefreshLayer(TGIS_LayerAbstract &ALayer);
TGIS_3DLayerType GetDefault3DLayerType(const TGIS_LayerAbstract &ALayer);
// The position in the parent's sub-layer list; -1 for a top-level layer or one not found.
int32_t IndexInParent(const TGIS_LayerAbstract &ALayer);
// "." and the position for every level from the top layer down (".2", ".2.0"); empty for a
// top-level layer.
QString SubLayerINISectionNameExt(const TGIS_LayerAbstract &ALayer);

} // namespace TGIS_LayerAbstractHelper
