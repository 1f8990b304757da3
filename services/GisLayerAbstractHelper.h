#pragma once

#include "gis/core/GisLayerModes.h"
#include "gis/core/GisTypes.h"
#include "services/voxTargets.h"

#include <QString>

#include <cstdint>

class TCustomConnection;
class TGIS_Ini;
class TGIS_LayerAbstract;
class TMemIniFile;
class TOpenDialog;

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
// The same for a configuration that names no coordinate system (a cleared one): the layer and its
// sub-layers keep the systems they have, which their files gave them, and stay where they are
// drawn; the defaults alone would take them for the unknown system.
void voxReadConfigKeepingCS(TGIS_LayerAbstract &ALayer, const QString &AConfig);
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

// Extents ------------------------------------------------------------------------------------

// The layer's extent in its own coordinate system. A raster layer of its own source (not an SQL
// store or web layer with a connector) converts its projected extent back from the viewer's
// system, through an off-screen viewer when it has none; GIS_RS_ERR_PRJ_NOTSOLVABLE when the
// extent cannot be converted. Every other layer: its Extent.
TGIS_Extent voxExtent(TGIS_LayerAbstract &ALayer);
// The extent in the viewer's system; voxExtent without a viewer.
TGIS_Extent voxProjectedExtent(TGIS_LayerAbstract &ALayer);

// Export ---------------------------------------------------------------------------------------
// Results: 6 exported, 7 not exported or failed, 2 cancelled by the person (7 instead when the
// active state of the layer's viewer or the layer's MustSave changed meanwhile).

// The destination among ASaveTargets (the SQL store only for vector and pixel layers, with a
// connection and ADO): none gives 7, one is used as it is, several are offered in "Choose save
// target"; then voxExportAsFile or voxExportIntoSQLServer.
int voxExportAs(TGIS_LayerAbstract &ALayer, TCustomConnection *ACustomConnection, TTargets ASaveTargets,
                QString &AName, QString &ANameAndPath, const QString &ATitle);
// A project, vector or pixel layer written into a file chosen in the save dialog: the project file
// copied, the shapes exported, the raster copied with its side files or rendered. On success AName
// is the file's name without folder and extension and ANameAndPath its full path. The layer's own
// file is refused.
int voxExportAsFile(TGIS_LayerAbstract &ALayer, QString &AName, QString &ANameAndPath, const QString &ATitle);
// A vector or pixel layer written into the SQL store of the connection under a name chosen in the
// store's save dialog: an SQL layer, or a pixel store for any raster. On success AName is the name
// in the store and ANameAndPath the new layer's embedded connector.
int voxExportIntoSQLServer(TGIS_LayerAbstract &ALayer, TCustomConnection *ACustomConnection, QString &AName,
                           QString &ANameAndPath, const QString &ATitle);
// The save dialog's type change: the chosen entry's extension becomes the default extension
// ("shp" for a vector layer, "jpg" for a pixel layer, "dezed" for a project layer under "*"), and
// the typed name follows it.
void ExportTypeChange(const TGIS_LayerAbstract &ALayer, TOpenDialog &ADialog);

// "Can't export layer!", followed by the reason in parentheses when there is one.
QString voxCantExportLayerText(const QString &AReason);
// A raster source written into a raster target layer over the extent (in the viewer's system):
// its files copied when both are files of one extension and the extent is the source's whole
// projected extent, else rendered. The target is reopened (or opened) afterwards. A no-extent, a
// failed copy or render raises; failures are logged and passed on.
void ExportPixelLayer(TGIS_LayerAbstract &ASource, TGIS_LayerAbstract *ATarget, const TGIS_Extent &AExtent,
                      int32_t ADpi);
// The raster file and its side files (.PRJ, .TAB, .TRN, .FLD, .DBF, .SHX, the world files of its
// extension) copied beside the target path under its name. The copies are made under temporary
// names first and switched in together only when all succeeded; side files of the target that the
// source has no counterpart of go with the switch. False for a grid, a source
// that is not file-based, a target that is a folder or the source's own file, a folder that cannot
// be made, a failed copy, and when nothing was copied. A read-only file of the target's set is
// refused before anything is written. AReason, when given, receives why a copy or the switch
// failed (the file and the system's reason).
bool CopyPixelLayerFiles(TGIS_LayerAbstract &ASource, const QString &ATargetPath, QString *AReason = nullptr);
// The source drawn into an image (or a grid for a grid layer) at ATargetPath over the extent:
// through its own viewer when that holds it alone in its system, else an off-screen one. Sources
// behind a web server are limited to 1,024 pixels on the longer side. "<#PASSWORD#>" and
// "<#USER_NAME#>" in the path are filled for opening the target only. An interrupted drawing ends
// quietly; every other failure raises.
void RenderPixelLayer(TGIS_LayerAbstract &ASource, const QString &ATargetName, const QString &ATargetPath,
                      int32_t ADpi, const TGIS_Extent &AExtent, const QString &APassword, const QString &AUserName);

} // namespace TGIS_LayerAbstractHelper
