#pragma once

#include <QString>

class TGIS_IniProject;
class TGIS_LayerProject;
class TGIS_Viewer;
class TMemIniFile;

// Operations the services add to the project layer (a layer holding a whole sub-project).
// Stateless; the project layer is the subject of every operation.
namespace TGIS_LayerProjectHelper {

// The project layer's own project INI (nil without one).
TGIS_IniProject *voxProjectFile(const TGIS_LayerProject &ALayer);
bool voxHasProjectFile(const TGIS_LayerProject &ALayer);

// The layer's project as project text, paths relative to the layer's folder when ARelativePath;
// empty for an inactive layer. The own project INI's must-save flag stays as it was.
QString voxProjectAsString(TGIS_LayerProject &ALayer, bool ARelativePath);
// Writes the layer's project into the target: the own text copied, rebuilt for the members,
// then the configuration of the layer and of each member written. APath is not used.
void voxSaveProjectAsEx(TGIS_LayerProject &ALayer, TGIS_IniProject &ATarget, const QString &APath,
                        bool ARelativePath);
// The viewer's formatting text read into the project layer; nothing without a viewer.
void voxCopyLayerFormattingFrom(TGIS_LayerProject &ALayer, TGIS_Viewer *ASourceViewer);

// File operations of a project layer kept in a project file. voxCopyAllFiles is false for any
// other layer, for a bare folder and for the layer's own file; the copy is written beside the
// target and switched in over it, so that a failure (a full disk, a refused file, a read-only
// target) leaves the old file whole and puts the reason in AReason when given.
bool voxCopyAllFiles(TGIS_LayerProject &ALayer, const QString &APath, QString *AReason = nullptr);
void voxDeleteAllFiles(TGIS_LayerProject &ALayer);
// Copies the source's project file over ALayer's and (re)opens ALayer; "Can't export layer!"
// when the copy fails. Every failure is logged and raised again.
void voxExportLayer(TGIS_LayerProject &ALayer, TGIS_LayerProject *ATarget);
void voxImportLayer(TGIS_LayerProject &ALayer, TGIS_LayerProject *ASource);

// Base parameters, style-section visibility and scale ranges from the "VarovEDE Layer" sections
// of an INI file; nothing without a file.
void SetDEZEDLayerINIParameters(TGIS_LayerProject &ALayer, TMemIniFile *AIniFile);

} // namespace TGIS_LayerProjectHelper
