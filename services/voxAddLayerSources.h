#pragma once

#include "app/voxFileDialogFolders.h"
#include "services/voxTargets.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class TCustomConnection;

// Where the interactive adding commands take their layers from, and the dialogs that ask for them.

// The source the reader adds from. The SQL server counts only with a connection on a machine that
// has ADO. Several allowed: the chooser ("Choose open source", "Open it...", "from file", "from SQL
// server", "from web service"), and with ACancelled set when the reader cancelled it; exactly one:
// that one, without asking; none: taUnknown.
TTarget voxChooseAddSource(TCustomConnection *AConnection, TTargets AAllowed, bool &ACancelled);

// The file-open dialog of the adding commands: AFilter ("description|patterns|" pairs, as
// BuildLayerFileFilter writes them), existing files only, hidden files shown, the default
// extension's entry selected and followed by the type change, starting where the program's dialogs
// start for AKind (the folder last used for it, else the documents folder). The chosen files in the
// dialog's order; empty when cancelled.
QStringList voxAskFilesToAdd(TvoxFileKind AKind, const QString &ATitle, const QString &AFilter,
                             const QString &ADefaultExt, bool AMultiSelect);

// The filters of the two file dialogs: the registry's layer kinds, and project files named in the
// program's own words.
QString voxLayerFilesFilter();
QString voxProjectFilesFilter();

// The web service address typed by the reader; false when cancelled. Asked through one replaceable
// function: by default the text input dialog ("Add layer...", "Web service address: ", no length
// limit, at least 500 pixels wide); tests replace it to type for a person.
using TvoxWebServiceAddressQuestion = std::function<bool(QString &AAddress)>;
TvoxWebServiceAddressQuestion &voxWebServiceAddressQuestion();
bool voxAskWebServiceAddress(QString &AAddress);
