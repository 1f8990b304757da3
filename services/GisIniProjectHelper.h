#pragma once

#include <QString>

class TGIS_IniProject;
class TGIS_LayerProject;
class TGIS_Viewer;

// Operations the services add to the kernel's project text. Stateless; the project INI is the
// subject of every operation.
namespace TGIS_IniProjectHelper {

// The kernel's project text of the viewer, unchanged.
void voxBuildProject(TGIS_IniProject &AIni, TGIS_Viewer *AViewer);
// Rebuilds the whole text for the member layers of a project layer: each persistent member's
// sections renumbered in member order with their suffixes kept, members without sections given
// Name and Path, group and hierarchy sections dropped; then raises the must-save flag.
void voxBuildProject(TGIS_IniProject &AIni, TGIS_LayerProject *AProjectLayer, bool ARelativePath);
// The whole text (TGIS_IniHelper::voxAsString).
QString voxProjectAsString(const TGIS_IniProject &AIni);
// A key of the main section "VarovEDE": read with an empty default, written against one.
QString voxReadProjectParam(TGIS_IniProject &AIni, const QString &AParam);
void voxWriteProjectParam(TGIS_IniProject &AIni, const QString &AParam, const QString &AValue);

} // namespace TGIS_IniProjectHelper
