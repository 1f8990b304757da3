#pragma once

#include <QString>

class TGIS_Viewer;

// Steps the saves into a file and into the SQL store share.

// What a successful save leaves: the project's must-save mark clear and AExtChanged false.
void voxMarkProjectSaved(TGIS_Viewer &AViewer, bool &AExtChanged);
// The name a new file or stored project is proposed under: voxDenomination, else the file name of
// the project without extension, else "PROJECT".
QString voxProposedProjectName(const TGIS_Viewer &AViewer);
// "File '<name>' exist. Overwrite it?" with No as the default; true only for Yes.
bool voxConfirmOverwrite(const QString &AName);
