#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxActionList.h"
#include "app/voxAppHelper.h"
#include "app/voxStateGroups.h"
#include "platform/rtl/Exception.h"
#include "ui/projectwindow/voxActionStatus.h"
#include "ui/projectwindow/voxMainFormLink.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QToolBar>

TvoxProjectSettingsForm::TvoxProjectSettingsForm(QWidget *AOwner, TvoxMainFormLink *AMainFormLink)
  : QMainWindow(nullptr), FOwner(AOwner), FMainFormLink(AMainFormLink),
    FMapToolsBar(new QToolBar(QStringLiteral("Map tools"), this)),
    FCloseProject(new QAction(QStringLiteral("&Close"), this)), FActionStatus(std::make_unique<TActionStatus>())
{
  FMapToolsBar->setObjectName(QStringLiteral("barMapTools"));
  addToolBar(FMapToolsBar);
  FCloseProject->setObjectName(QStringLiteral("actCloseProject"));
  FCloseProject->setToolTip(QStringLiteral("Close"));
  FCloseProject->setStatusTip(QStringLiteral("Close current project"));
  QObject::connect(FCloseProject, &QAction::triggered, this, [this] { actCloseProjectExecute(FCloseProject); });
  addAction(FCloseProject);

  auto *actions = new TActionList(this);
  actions->Add(FCloseProject);
  FCommandStates = new TCommandStates(this, nullptr, actions, {});
}

TvoxProjectSettingsForm::~TvoxProjectSettingsForm() = default;

int TvoxProjectSettingsForm::OpenProjectFromSQLite(TvoxProjectSettingsForm *&AProject, QWidget *AOwner,
                                                   TvoxMainFormLink *, const QString &, const QString &ADBFileName,
                                                   const QString &, const TBusyEvent &, const TFileNameChangeEvent &,
                                                   const TNotifyEvent &, const TNotifyEvent &, const TCloseEvent &,
                                                   const TNotifyEvent &)
{
  AProject = nullptr;
  if (!AOwner)
    return 2;
  try {
    // Reading a project document into chapters, maps and views is the project window's own
    // work, which this version of the program does not have yet.
    throw Exception(QStringLiteral("This version of the program can't show projects yet."));
  } catch (const std::exception &error) {
    voxAppHelper().ShowAndLogErrorMessage(QStringLiteral("Can't open project(s). Please see the event log!"),
                                          QStringLiteral("Can't open project(s): ") + ADBFileName +
                                              QStringLiteral(". ") + ExceptionMessage(error));
  }
  return 2;
}

bool TvoxProjectSettingsForm::CloseQuery()
{
  return true;
}

int TvoxProjectSettingsForm::CloseProject(bool AForced)
{
  FForced = AForced;
  auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
  if (frame)
    frame->close();
  else
    close();
  return 6;
}

void TvoxProjectSettingsForm::actCloseProjectExecute(QObject *)
{
  CloseProject(false);
}

void TvoxProjectSettingsForm::MergeActiveToolBar()
{
  if (!FMainFormLink || !FMainFormLink->ToolsBar() || !FMergedActions.isEmpty())
    return;
  QToolBar *tools = FMainFormLink->ToolsBar();
  FMergedActions = FMapToolsBar->actions();
  tools->addActions(FMergedActions);
  if (tools->isFloating() && tools->height() == FMainFormLink->ToolsBarFloatClientHeight())
    tools->adjustSize();
}

void TvoxProjectSettingsForm::UnmergeAllToolBars()
{
  if (!FMainFormLink || !FMainFormLink->ToolsBar())
    return;
  QToolBar *tools = FMainFormLink->ToolsBar();
  if (tools->isFloating())
    FMainFormLink->SetToolsBarFloatClientHeight(tools->height());
  for (QAction *action : FMergedActions)
    tools->removeAction(action);
  FMergedActions.clear();
}

void TvoxProjectSettingsForm::OnChangeMapClientCoordinateDisplayType()
{
  // No map or view is open in this version, so there are no client settings to save.
}

void TvoxProjectSettingsForm::ShowOrHideMapCoordinateSystemDisplayFields()
{
  // No map viewer is ever active in this version.
  if (FMainFormLink)
    FMainFormLink->HideMapCoordinateSystemDisplayFields();
}

bool TvoxProjectSettingsForm::SwitchMapClientDisplayCoordinateSystemField(bool)
{
  return false;
}

void TvoxProjectSettingsForm::UpdateStatusVariables()
{
  FActionStatus->Update(FCommandStates->CommandsUpdateEnabled());
}

void TvoxProjectSettingsForm::closeEvent(QCloseEvent *event)
{
  const bool forced = FForced;
  FForced = false;
  if (!forced && !CloseQuery()) {
    event->ignore();
    return;
  }
  TCloseAction action = caFree;
  if (OnClose)
    OnClose(this, action);
  if (action == caNone) {
    event->ignore();
    return;
  }
  event->accept();
  if (action == caFree) {
    auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
    (frame ? static_cast<QWidget *>(frame) : this)->deleteLater();
  }
}
