#pragma once

#include "app/voxFileDialogFolders.h"

#include <QString>

#include <cstdint>
#include <functional>

class TOpenDialog;

// The save dialog of a file the operations write (a project, an exported layer): the layer
// registry's save filter for the kinds of the mask, the default extension's entry preselected,
// hidden files shown, the sizing grip, and no overwrite question of its own (the operation asks
// its own).
struct TvoxSaveFileDialogSettings
{
  QString Title;
  // The kind of file, whose last folder the dialog starts in.
  TvoxFileKind FileKind = fkLayers;
  // The registry's mask of layer kinds (2 projects, 4 vector, 8 images, 16 grids).
  std::uint8_t KindsMask = 0;
  // Without the dot.
  QString DefaultExt;
  // Gets the default extension; a name with a folder that exists starts the dialog there with the
  // file name alone typed, any other starts it in the folder last used for the kind (else the
  // documents folder).
  QString ProposedName;
  std::function<void(TOpenDialog &)> OnTypeChange;
};

// The chosen file; empty when cancelled.
QString voxAskFileToSave(const TvoxSaveFileDialogSettings &ASettings);
