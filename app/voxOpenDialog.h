#pragma once

#include "app/voxFileDialogFolders.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFileDialog;
class QWidget;

// A file-open or file-save dialog kept in the terms its callers use: a filter text of
// description and pattern pairs separated by "|" (patterns within a pair by ";"), a 1-based
// filter index, a default extension without the dot, and the type-change event. The dialog is
// always the toolkit's own (not the desktop's), so that the typed name can be reached while it
// runs. It starts where the program's file dialogs start for its kind of file
// (voxFileDialogStartFolder); a caller that proposes a file of its own may point it elsewhere before
// it runs, and the folder of an accepted choice is remembered for the kind.
class TOpenDialog
{
public:
  explicit TOpenDialog(TvoxFileKind AFileKind, QWidget *parent = nullptr);
  ~TOpenDialog();
  TOpenDialog(const TOpenDialog &) = delete;
  TOpenDialog &operator=(const TOpenDialog &) = delete;

  QFileDialog &Dialog() { return *FDialog; }

  const QString &Filter() const { return FFilter; }
  void SetFilter(const QString &value);
  int FilterIndex() const;
  void SetFilterIndex(int value);
  QString DefaultExt() const;
  void SetDefaultExt(const QString &value);
  // Whether only existing files can be chosen.
  bool FileMustExist() const { return FFileMustExist; }
  void SetFileMustExist(bool value);

  // The file name typed in the dialog (relative to its folder, or absolute).
  QString TypedFileName() const;
  void SetTypedFileName(const QString &value);
  // The folder the dialog shows.
  QString Folder() const;

  // Called after the user picked another filter entry (FilterIndex already tells which).
  std::function<void(TOpenDialog &)> OnTypeChange;

  TvoxFileKind FileKind() const { return FFileKind; }

  // Shows the dialog modally; true with the chosen files when the user accepts.
  bool Execute();
  QStringList Files() const;

private:
  std::unique_ptr<QFileDialog> FDialog;
  TvoxFileKind FFileKind;
  QString FFilter;
  bool FFileMustExist = false;
};

// The filter text as the dialog's name filters: "description (pattern pattern ...)" per pair;
// the dialog shows the descriptions as written.
QStringList FilterToNameFilters(const QString &filter);

struct TFilterExtension
{
  QString Extension;
  int FilterIndex;
  bool operator==(const TFilterExtension &other) const = default;
};

// Operations on an open or save dialog and its filter text.
namespace TOpenDialogHelper {

// One entry per pattern in filter order: the pattern without its first two characters ("*.jpg"
// gives "jpg", "*.*" gives "*") with the index of its pair. A pair without a pattern part ends
// the list.
QList<TFilterExtension> GetFilterExtensionList(const QString &filter);
// The first extension of the pair, empty when it has none.
QString GetFilterExtension(int filterIndex, const QString &filter);
QString GetFilterExtension(const TOpenDialog &dialog, int filterIndex);
// The first extension of the dialog's current filter entry.
QString FilterExtension(const TOpenDialog &dialog);
// The index of the first pair naming the extension (letter case ignored), 0 when none does.
int GetFilterIndex(const QString &extension, const QString &filter);
int GetFilterIndex(const TOpenDialog &dialog, const QString &extension);

void SetFilterIndexToDefaultExt(TOpenDialog &dialog);
void SetDefaultExtToFilterIndex(TOpenDialog &dialog);
// Unless the extension is "*": when a pair names it, it becomes the default extension and that
// pair is selected.
void SetDefaultExtAndFilterIndex(TOpenDialog &dialog, const QString &extension);
// When the pair exists and has an extension: it is selected, and its extension becomes the
// default extension unless it is "*".
void SetDefaultExtAndFilterIndex(TOpenDialog &dialog, int filterIndex);

// The standard type-change handling: the new entry's extension becomes the default extension
// unless it is "*", and the typed name follows it (ChangeFileNameExt).
void DefOnTypeChange(TOpenDialog *sender);
// Gives the typed file name the default extension. Nothing happens for an empty name, nor, in a
// dialog that needs an existing file, when no file of the changed name exists in its folder.
void ChangeFileNameExt(TOpenDialog *sender);

} // namespace TOpenDialogHelper
