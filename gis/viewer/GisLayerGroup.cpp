/*
 * Reads and writes a group's settings and styles through the viewer's project file, selecting the
 * group and its section 0 before any option or style is transferred.
 */
#include "gis/viewer/GisLayerGroup.h"

#include "gis/viewer/GisIniProject.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisViewer.h"

TGIS_LayerGroup::TGIS_LayerGroup()
{
  ParamsList()->SetUp(std::make_unique<TGIS_ParamsSection>());
  FFileInfo = QStringLiteral("Generic Group Layer");
  // Setting up the styles is not a change by the user, so a new group starts unmodified.
  IsModified = false;
}

void TGIS_LayerGroup::ReadConfig()
{
  TGIS_IniProject *project = Viewer() ? Viewer()->ProjectFile() : nullptr;
  if (!project)
    return;
  // Emptied after the project check, so that a group without a project keeps its present styles.
  ParamsList()->Clear();
  project->SetGroup(this);
  project->SetGroupSection(0);
  TGIS_ConfigSectionScope scope(*this, *project);
  ReadConfigOptions();
  ParamsList()->LoadFromIni(*project, false, true);
}

void TGIS_LayerGroup::WriteConfig()
{
  TGIS_IniProject *project = Viewer() ? Viewer()->ProjectFile() : nullptr;
  if (!project)
    return;
  project->SetGroup(this);
  project->ClearGroups();
  project->SetGroupSection(0);
  TGIS_ConfigSectionScope scope(*this, *project);
  WriteConfigOptions();
  ParamsList()->SaveToIni(*project, false, true);
}
