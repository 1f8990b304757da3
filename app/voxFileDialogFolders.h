#pragma once

#include <QString>

class QFileDialog;

// Where the program's file dialogs start, one rule for all of them: in the folder last chosen from
// for the same kind of file (kept in the program's settings under
// "Settings/Client/FileDialogs/<kind>"), else where the program keeps files of that kind, else in
// the user's documents folder (the home folder while there is none). Never in the process's current
// folder, which may be the program's own and closed to writing.
enum TvoxFileKind {
  fkLayers,            // layer files added or exported
  fkProjects,          // project files opened, saved or added from
  fkTables,            // tables exported from the attribute grid
  fkCoordinateSystems, // .prj files of the coordinate-system setup
  fkPictures,          // pictures of the legend's bitmap picker
  fkSymbols,           // symbol files of the legend's symbol picker
  fkDataLinks,         // data link files of the connection editor
  fkPrograms,          // program files a project is saved as
};

// The folder a dialog for the kind starts in. AKindFolder is where the program keeps files of the
// kind (empty when it keeps none); a remembered or given folder that is gone counts as none.
QString voxFileDialogStartFolder(TvoxFileKind AKind, const QString &AKindFolder = QString());
// Remembers the folder of AChosenFile as the kind's last folder.
void voxRememberFileDialogFolder(TvoxFileKind AKind, const QString &AChosenFile);
// Runs the dialog modally, started in AStartFolder when that names an existing folder (the folder
// of a file the caller proposes), else in the kind's start folder; the folder of an accepted choice
// is remembered for the kind. True when the dialog was accepted with a file.
bool voxExecFileDialog(QFileDialog &ADialog, TvoxFileKind AKind, const QString &AStartFolder = QString());
