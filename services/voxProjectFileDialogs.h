#pragma once

#include <QString>

class TOpenDialog;

// The file dialogs of opening and saving projects: the layer registry's project kinds, ".dezed"
// preselected, and the project dialogs' type change.

// The project dialogs' type change: the chosen entry's extension becomes the default extension
// ("dezed" for the entry of every file, "*"), and the typed name follows it.
void voxProjectDialogTypeChange(TOpenDialog &ADialog);

// "Open project...": existing files of the registry's project kinds, hidden files shown, starting
// in the folder last used for projects (else the documents folder). The chosen file; empty when
// cancelled.
QString voxAskProjectFileToOpen();

// "Save project file as...": the registry's save filter for projects, no overwrite question of its
// own, hidden files shown. The proposed name gets the default extension; a name with a folder that
// exists starts the dialog there with the file name alone typed, any other starts it in the folder
// last used for projects (else the documents folder). The chosen file; empty when cancelled.
QString voxAskProjectFileToSave(const QString &AProposedName);
