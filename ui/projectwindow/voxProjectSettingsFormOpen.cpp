// Opening a project of the program database in a window, and loading its document.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxAppHelper.h"
#include "app/voxFailureBoxText.h"
#include "app/voxFileVersionInfo.h"
#include "app/voxFileLogger.h"
#include "app/voxFilesAndFolders.h"
#include "app/voxTreeListHelpers.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "project/voxDebugFiles.h"
#include "project/voxJSONParser.h"
#include "project/voxProjectFile.h"
#include "project/voxProjectSettingsDataModul.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxMainFormLink.h"
#include "ui/projectwindow/voxProjectWindowRegistry.h"
#include "ui/projectwindow/voxProjectWindowTexts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QTreeWidget>

#include <utility>

namespace {

// Shared by the two reports in ReadProjectFileFromDatabase, for a text that cannot be parsed and
// for one that is empty.
const QString CantOpenProject = QStringLiteral("Can't open project. Please see the event log!");

// The MDI area of the main window, when the owner has one.
QMdiArea *OwnerMdiArea(QWidget *AOwner)
{
  // Null tells the caller that there is no MDI area, and the project then gets a top-level window
  // of its own.
  if (!AOwner)
    return nullptr;
  // The owner may be the area itself. Otherwise findChild looks through its children at any depth.
  if (auto *area = qobject_cast<QMdiArea *>(AOwner))
    return area;
  return AOwner->findChild<QMdiArea *>();
}

// A project identifier as a part of a file name: letters, digits, "-" and "_" kept, the rest "_".
QString FileSafeName(const QString &AText)
{
  // Works character by character, so the length is kept: "12.A b" becomes "12_A_b". Letters
  // outside ASCII count as letters and stay. An empty text gives "_", so the name built from it
  // has a part for the project in any case.
  QString safe;
  for (QChar c : AText)
    safe.append(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ? c : QLatin1Char('_'));
  return safe.isEmpty() ? QStringLiteral("_") : safe;
}

} // namespace

QList<TvoxProjectSettingsForm *> &voxProjectWindowRegistry()
{
  // Created on the first call and handed out by reference, so callers change the one shared list.
  // It holds plain pointers and does not own the windows, so an entry must leave the list before
  // its window is deleted.
  static QList<TvoxProjectSettingsForm *> windows;
  return windows;
}

// --- Class functions ------------------------------------------------------------------------------

int TvoxProjectSettingsForm::OpenProjectFromSQLite(TvoxProjectSettingsForm *&AProject, QWidget *AOwner,
                                                   TvoxMainFormLink *AMainFormLink, const QString &AProjectDescription,
                                                   const QString &ADBFileName, const QString &AProjectID,
                                                   const TBusyEvent &AOnBusy,
                                                   const TFileNameChangeEvent &AOnAfterFileNameChange,
                                                   const TNotifyEvent &AOnAfterSave, const TNotifyEvent &AOnAfterChange,
                                                   const TCloseEvent &AOnClose, const TNotifyEvent &AOnAfterCreate)
{
  // Cleared first, so a missing owner leaves null with result 2, as an exception does. Result 6
  // means that a window is there, newly made or found, and AProject points to it.
  AProject = nullptr;
  if (!AOwner)
    return 2;
  try {
    // A project that already has a window is brought to the front instead of being loaded twice.
    // The handlers, description and database file passed in this call are not used then.
    AProject = FindItemByProjectID(AProjectID);
    if (AProject) {
      ShowProjectWindow(AProject);
    } else {
      // The unique_ptr holds the form until a Qt parent has taken it, so an exception from
      // addSubWindow does not leak it.
      auto project = std::make_unique<TvoxProjectSettingsForm>(
          AOwner, AMainFormLink, AOnAfterCreate, AOnClose, AOnAfterChange, AOnAfterSave, AOnAfterFileNameChange,
          AOnBusy, AProjectID, 0, 0, ADBFileName, AProjectDescription);
      // Closing the form must not make Qt delete it, because pointers to it are kept elsewhere, as
      // in the caller's AProject.
      project->setAttribute(Qt::WA_DeleteOnClose, false);
      if (QMdiArea *area = OwnerMdiArea(AOwner)) {
        QMdiSubWindow *frame = area->addSubWindow(project.get());
        frame->setWindowTitle(project->windowTitle());
        // The frame is now the form's Qt parent and deletes it. The unique_ptr has to let go, or
        // the form would be deleted twice.
        AProject = project.release();
        TvoxProjectSettingsForm *opened = AProject;
        // The lambda captures the local copy, not AProject, which is a reference to the caller's
        // variable and may have changed or gone when the signal comes. With the form as context
        // object the connection ends with the form. It is made before showMaximized so that this
        // first state change is seen too.
        QObject::connect(frame, &QMdiSubWindow::windowStateChanged, opened,
                         [opened](Qt::WindowStates AOld, Qt::WindowStates ANew) { opened->FrameStateChanged(AOld, ANew); });
        frame->showMaximized();
      } else {
        AProject = project.release();
        // Qt::Window keeps the form a top-level window although the owner is its parent. setParent
        // hides a widget, so show must follow.
        AProject->setParent(AOwner, Qt::Window);
        AProject->show();
      }
    }
    // The document is not loaded yet at this point for a new window: showing it only queues
    // WMLoadProject. Failures while loading are reported there and do not change this result.
    return 6;
  } catch (const std::exception &error) {
    AProject = nullptr;
    voxAppHelper().ShowAndLogErrorMessage(
        voxFailureBoxText(QStringLiteral("Can't open project(s). Please see the event log!"), ADBFileName),
        QStringLiteral("Can't open project(s): ") + ADBFileName + QStringLiteral(". ") + ExceptionMessage(error));
    return 2;
  }
}

TvoxProjectSettingsForm *TvoxProjectSettingsForm::FindItemByProjectID(const QString &AProjectID)
{
  // The first match wins, and letter case does not matter. Null means that no open window has this
  // project.
  for (TvoxProjectSettingsForm *project : voxProjectWindowRegistry())
    if (project->GISProjectID().compare(AProjectID, Qt::CaseInsensitive) == 0)
      return project;
  return nullptr;
}

TvoxProjectSettingsForm *TvoxProjectSettingsForm::FindItemByFileName(const QString &AFileName)
{
  // Compares the names as they stand, without expanding them, so a relative and an absolute
  // spelling of one file do not match.
  for (TvoxProjectSettingsForm *project : voxProjectWindowRegistry())
    if (project->ProjectFileName().compare(AFileName, Qt::CaseInsensitive) == 0)
      return project;
  return nullptr;
}

TvoxProjectSettingsForm *TvoxProjectSettingsForm::FindItemByFileNameAndNonameNumber(const QString &AFileName,
                                                                                    int ANonameNumber)
{
  // Documents without a file all have the same empty name, so a search by name would return the
  // first of them. Their number tells them apart.
  if (!AFileName.isEmpty())
    return FindItemByFileName(AFileName);
  for (TvoxProjectSettingsForm *project : voxProjectWindowRegistry())
    if (project->NonameNumber() == ANonameNumber)
      return project;
  return nullptr;
}

void TvoxProjectSettingsForm::ShowProjectWindow(TvoxProjectSettingsForm *AProject)
{
  if (!AProject)
    return;
  // Inside an MDI area the form's parent is its frame, and the frame is what must be restored and
  // activated. For a window of its own the cast gives null and the form itself is used.
  QWidget *frame = qobject_cast<QMdiSubWindow *>(AProject->parentWidget());
  QWidget *window = frame ? frame : AProject;
  if (window->isMinimized())
    window->showNormal();
  if (auto *subWindow = qobject_cast<QMdiSubWindow *>(frame))
    if (QMdiArea *area = subWindow->mdiArea())
      area->setActiveSubWindow(subWindow);
  // Activating the frame may already have given the form the focus, so it is set only when the
  // form is not active and accepts focus.
  if (!AProject->isActiveWindow() && AProject->focusPolicy() != Qt::NoFocus)
    AProject->setFocus();
  window->show();
}

// --- Loading --------------------------------------------------------------------------------------

void TvoxProjectSettingsForm::showEvent(QShowEvent *event)
{
  QMainWindow::showEvent(event);
  // Show events come again whenever the window is hidden and shown. The flag lets the first one
  // start the loading and the later ones pass.
  if (FLoadProjectPosted)
    return;
  FLoadProjectPosted = true;
  // Queued, so loading starts from the event loop after the show event has been handled. Should
  // the form be destroyed before that, Qt drops the call, as the form is its context object.
  QMetaObject::invokeMethod(this, [this] { WMLoadProject(); }, Qt::QueuedConnection);
}

void TvoxProjectSettingsForm::WMLoadProject()
{
  try {
    // Painting and the map viewer are held while trees and document are being filled. Both are
    // released on the normal path and in the inner catch, which then passes the exception on to
    // the outer one.
    setUpdatesEnabled(false);
    gvwMap->Lock();
    try {
      // The order matters: LoadProjectFile creates FProjectFile, and AssignNonameNumber throws
      // when it is missing.
      LoadProjectFile(FGISProjectID);
      AssignNonameNumber();
    } catch (...) {
      gvwMap->Unlock();
      setUpdatesEnabled(true);
      throw;
    }
    gvwMap->Unlock();
    setUpdatesEnabled(true);
    if (FProjectDidNotOpen) {
      // Reported already, naming the project: a window without it would only stand empty.
      FWindowComplete = true;
      // Queued, so the form is closed after this method has returned and not while it is still
      // running.
      QMetaObject::invokeMethod(this, [this] { CloseProject(true); }, Qt::QueuedConnection);
      return;
    }
    UpdateCaption();
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
      frame->setWindowTitle(windowTitle());

    // The first chapter in tree order becomes active, whatever the document remembers.
    LockProjectModification();
    // The modification lock is counted on by both ways out: it is released after success and
    // before the exception goes on, or the window would stay locked.
    try {
      if (trlChapters->topLevelItemCount() > 0)
        SetTemporaryClientSettingsActiveChapterName(ChapterName(trlChapters->topLevelItem(0)));
      else
        SetTemporaryClientSettingsActiveChapterName(DefaultActiveChapterName());
    } catch (...) {
      UnLockProjectModification();
      throw;
    }
    UnLockProjectModification();

    DoAfterCreate();
    // Repairing the document may have marked it as modified. The mark is cleared here, so a
    // project that was just opened does not count as changed by the user.
    SetProjectModified(false);
    // Put in place last, after the loading steps above have made their own changes.
    FOnAfterChange = FOnAfterChangeSaver;
  } catch (const std::exception &error) {
    FProjectDidNotOpen = true;
    voxAppHelper().ShowAndLogErrorMessage(
        QStringLiteral("Can't open document, because an exception occurred. Please see the event log!"),
        QStringLiteral("Can't open document, because an exception occurred: ") + ExceptionMessage(error) +
            QLatin1Char(' ') + FGISProjectID);
    // The mark is cleared because a half-loaded document holds nothing of the user's to save. A
    // failure here is swallowed, since the close below must still be queued.
    try {
      if (FProjectFile)
        SetProjectModified(false);
    } catch (const std::exception &) {
    }
    QMetaObject::invokeMethod(this, [this] { CloseProject(true); }, Qt::QueuedConnection);
  }
  // Reached after success and after an exception; the early return above sets the flag itself.
  // From now on ShowErrorOnCompleteWindow shows its text at once.
  FWindowComplete = true;
  // Queued behind the window's pending paints, so that the box stands over the finished window.
  QMetaObject::invokeMethod(this, [this] { ShowErrorsAwaitingWindow(); }, Qt::QueuedConnection);
}

void TvoxProjectSettingsForm::ShowErrorOnCompleteWindow(const QString &AText)
{
  // While the window is still loading, the text is kept and shown later by
  // ShowErrorsAwaitingWindow, in the order the errors came.
  if (FWindowComplete)
    voxAppHelper().ShowErrorMessage(AText);
  else
    FErrorsAwaitingWindow << AText;
}

void TvoxProjectSettingsForm::ShowErrorsAwaitingWindow()
{
  // The list is emptied before the first box opens, so a call made while a box is up does not show
  // the same texts again, and texts added meanwhile are not lost.
  const QStringList texts = std::exchange(FErrorsAwaitingWindow, {});
  for (const QString &text : texts)
    voxAppHelper().ShowErrorMessage(text);
}

void TvoxProjectSettingsForm::LoadProjectFile(const QString &AProjectID)
{
  // Starts from an empty document without a file name and replaces any earlier one. It must be the
  // member before reading begins, because the repair marks the window as modified only for its own
  // document.
  FProjectFile = std::make_unique<TvoxProjectFile>(QString());
  // False means that no usable text was read, and the trees stay empty. The document object still
  // exists then, so the caller can go on.
  if (!ReadProjectFileFromDatabase(AProjectID, FProjectFile.get()))
    return;
  // The debug copy is written after the repair and under its own name, so the repair runs on a
  // document without a file (which may be repaired) and windows do not overwrite each other.
  if (FMainFormLink && FMainFormLink->IsDebugMode()) {
    // A debug copy that cannot be written does not stop the loading. Debug mode is switched off
    // and the reason logged.
    if (!WriteDebugFile(DebugFileName(), FProjectFile->Text())) {
      FMainFormLink->SwitchDebugModeOff();
      voxAppHelper().LogErrorMessage(QStringLiteral("Debug mode active. Can't save debug file. ") + DebugFileName());
    }
  }
  FillTrees();
}

QString TvoxProjectSettingsForm::DebugFileName() const
{
  // Beside the log file, in the user's own folder.
  const QString folder = QFileInfo(TvoxFileLogger::DefaultFileName()).path();
  // A project ID of 12.A gives a name ending in "-12_A.txt".
  return QDir(folder).filePath(QStringLiteral("CartevaINIDebug-") + FileSafeName(FGISProjectID) +
                               QStringLiteral(".txt"));
}

bool TvoxProjectSettingsForm::ReadProjectFileFromDatabase(const QString &AProjectID, TvoxProjectFile *AProjectFile)
{
  // True is returned only for a text that is not empty and could be parsed. An unreadable text
  // gives false and sets FProjectDidNotOpen. An empty one gives false without the flag, and the
  // window stays open. An exception is reported and goes on as EAbort.
  if (!AProjectFile)
    return false;
  QString text;
  bool unparsable = false;
  try {
    if (DBFileName.isEmpty())
      FProjectSettingsDataModul->PrepareSQLite(DBFileName);
    // A failed Connect that does not throw leaves the text empty and is then reported like a
    // project that was not found.
    if (FProjectSettingsDataModul->Connect()) {
      try {
        TSQLiteQuery &query = FProjectSettingsDataModul->adqQuery();
        query.SetSQL(voxProgramDatabaseSQL::SelectProject);
        // The ID is bound as a parameter and does not become part of the SQL text, so quotes in it
        // do no harm.
        query.ParamByName(QStringLiteral("prmExtID")) = Variant(AProjectID);
        query.Open();
        if (query.RecordCount() > 0) {
          text = query.FieldByName(QStringLiteral("Project")).AsString();
          AProjectFile->SetText(text);
          // A text that is no JSON would otherwise open as an empty project, silently.
          unparsable = !text.trimmed().isEmpty() && !AProjectFile->RootNode();
        }
        query.Close();
      } catch (...) {
        // The connection is closed on the way out too, or the database would stay open after a
        // failed query.
        FProjectSettingsDataModul->Disconnect();
        throw;
      }
      FProjectSettingsDataModul->Disconnect();
    }
    // Looked at after Disconnect, so the database is not kept open while the message box waits for
    // the user.
    if (unparsable) {
      // A text cut short or overwritten in the file: the project did not open.
      FProjectDidNotOpen = true;
      voxAppHelper().ShowAndLogErrorMessage(
          voxFailureBoxText(CantOpenProject, DBFileName, {QStringLiteral("Unreadable project: ") + AProjectID}),
          QStringLiteral("Can't read project file from database, its text is no valid JSON "
                                          "(or nested deeper than ") +
                               QString::number(kMaxJSONDepth) + QStringLiteral(" levels): ") + AProjectID);
      // Leaves before the repair, which would otherwise put default settings into a document whose
      // text could not be read.
      return false;
    }
    // Runs for an empty text too, so the window gets a document with the default settings even
    // when no project was found.
    CreateOrRepairProjectFile(AProjectFile);
    if (text.isEmpty())
      voxAppHelper().ShowAndLogErrorMessage(CantOpenProject,
                                            QStringLiteral("Can't read project file from database:  ") + AProjectID);
  } catch (const std::exception &error) {
    voxAppHelper().LogErrorMessage(QStringLiteral("Can't open project, because an exception occurred: ") +
                                   ExceptionMessage(error) + QLatin1Char(' ') + AProjectID);
    // The box names just the project; the text of the exception goes to the log above.
    voxAppHelper().ShowErrorMessage(QStringLiteral("Can't open project, because an exception occurred: ") + AProjectID);
    throw EAbort(ExceptionMessage(error));
  }
  return !text.isEmpty();
}

void TvoxProjectSettingsForm::CreateOrRepairProjectFile(TvoxProjectFile *AProjectFile)
{
  // The basic structure comes first, as the settings are written into it. A failure of either step
  // is thrown and ends the loading.
  if (AProjectFile && AProjectFile->CreateOrRepair(false)) {
    CreateOrRepairProjectFileSettings(AProjectFile);
    return;
  }
  throw Exception(AProjectFile ? QStringLiteral("Invalid project file format!") : voxMissingProjectFileText);
}

void TvoxProjectSettingsForm::CreateOrRepairProjectFileSettings(TvoxProjectFile *AProjectFile)
{
  if (!AProjectFile)
    throw Exception(voxMissingProjectFileText);
  bool modified = false;
  // The setters below report through modified whether they wrote something. The window is marked
  // only when the file is its own document, not when another file is being repaired.
  const auto noteModified = [&] {
    if (modified && FProjectFile.get() == AProjectFile)
      SetProjectModified(true);
  };
  if (!AProjectFile->GetVersionValue(false, false)) {
    const TvoxFileVersionInfo *version = voxAppHelper().FileVersionInfo();
    // Without version information an empty version is written.
    AProjectFile->SetVersion(modified, version ? version->ProductVersion() : QString());
    noteModified();
  }
  if (!AProjectFile->GetEditorNameValue(false, false)) {
    AProjectFile->SetEditorName(modified, objectName());
    noteModified();
  }
  if (!AProjectFile->GetSettingsValue(false, false)) {
    // Creates the three sections empty; the chapter settings below are then added one by one.
    AProjectFile->SetSettings(modified, QStringLiteral("{\"Editor\":{},\"Client\":{},\"Common\":{}}"));
    noteModified();
  }

  // Each of the chapter tree's settings is written only when it is missing; a present one of
  // another type is left for the reader, which takes the default then.
  const auto present = [&](const QString &AKey) {
    return AProjectFile->GetSettingsSectionParameterValue(voxClientSection, AKey, false, false) != nullptr;
  };
  if (!present(QStringLiteral("Active.Chapter.Name")))
    AProjectFile->SetSettingsSectionParameter<QString>(modified, voxClientSection, QStringLiteral("Active.Chapter.Name"),
                                                       DefaultActiveChapterName());
  if (!present(QStringLiteral("Chapters.CaptionColumn.Position")))
    AProjectFile->SetSettingsSectionParameter<int>(modified, voxClientSection,
                                                   QStringLiteral("Chapters.CaptionColumn.Position"),
                                                   DefaultCaptionColumnPosition());
  if (!present(QStringLiteral("Chapters.CaptionColumn.Width")))
    AProjectFile->SetSettingsSectionParameter<int>(modified, voxClientSection, QStringLiteral("Chapters.CaptionColumn.Width"),
                                                   DefaultCaptionColumnWidth());
}

void TvoxProjectSettingsForm::RenameProjectFile(const QString &AFileName)
{
  if (!FProjectFile)
    throw Exception(voxMissingProjectFileText);
  // Both names are expanded before they are compared, so two spellings of one path count as the
  // same file. A change of letter case alone is not a rename either.
  const QString expanded = ExpandFileNameOrUNC(AFileName);
  const QString old = FProjectFile->FileName();
  if (!old.isEmpty() && expanded.compare(ExpandFileNameOrUNC(old), Qt::CaseInsensitive) == 0)
    return;
  FProjectFile->Rename(expanded, false);
  SetProjectModified(true);
  UpdateCaption();
  // Comes last, so the handler meets a document that already has its new name and caption. The old
  // name is empty when the document had no file before.
  DoAfterFileNameChange(old, expanded);
}

void TvoxProjectSettingsForm::AssignNonameNumber()
{
  if (!FProjectFile)
    throw Exception(voxMissingProjectFileText);
  // A document with a file is known by its name and needs no number.
  if (!FProjectFile->FileName().isEmpty())
    return;
  if (FTempNonameNumber != 0) {
    FNonameNumber = FTempNonameNumber;
    // The counter is raised to a number given beforehand, so that it is not handed out again. With
    // the counter at 2 and a given 5, the document gets 5 and the next one 6. A given 1 leaves the
    // counter at 2.
    NonameCounter() = std::max(NonameCounter(), FTempNonameNumber);
  } else {
    FNonameNumber = ++NonameCounter();
  }
}

QString TvoxProjectSettingsForm::DefaultActiveChapterName() const
{
  // Without a main form the name is empty. Used for a document that lacks the setting and for a
  // chapter tree without entries.
  return FMainFormLink ? FMainFormLink->DefaultTemporaryClientSettings().ActiveChapterName : QString();
}

int TvoxProjectSettingsForm::DefaultCaptionColumnPosition() const
{
  return FMainFormLink ? FMainFormLink->DefaultTemporaryClientSettings().ChaptersCaptionColumnPositionColIndex : 0;
}

int TvoxProjectSettingsForm::DefaultCaptionColumnWidth() const
{
  // Without a main form the column is 148 wide.
  return FMainFormLink ? FMainFormLink->DefaultTemporaryClientSettings().ChaptersCaptionColumnWidth : 148;
}
