// The window's bar and menus inside the main window's: merged while the window is the active one,
// with their screen tips, and taken out again.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxBarHelpers.h"
#include "app/voxBarManager.h"
#include "ui/projectwindow/voxMainFormLink.h"

#include <QMenuBar>
#include <QToolBar>

void TvoxProjectSettingsForm::MergeActiveToolBar()
{
  if (!FMainFormLink || !FMainFormLink->ToolsBar() || FClosed)
    return;
  QToolBar *tools = FMainFormLink->ToolsBar();
  const TvoxBarManagerUpdate mainUpdate(FMainFormLink->BarManager());
  const TvoxBarManagerUpdate ownUpdate(bmaProjectSettings);
  MergeBarWithScreenTips(tools, FMapToolsBar, hscHintStyleController, FMainFormLink->HintStyleController());
  if (QMenuBar *menu = FMainFormLink->MainMenu())
    MergeBarWithScreenTips(menu, barMenu, hscHintStyleController, FMainFormLink->HintStyleController());
  // The bar shows while it holds commands, as an empty one hides.
  UpdateBarVisibility(tools);
  // A floating bar as the last unmerge left it is sized to the commands it holds now.
  if (tools->isFloating() && tools->height() == FMainFormLink->ToolsBarFloatClientHeight())
    tools->adjustSize();
  UpdateActions();
}

void TvoxProjectSettingsForm::UnmergeAllToolBars()
{
  if (!FMainFormLink || !FMainFormLink->ToolsBar())
    return;
  QToolBar *tools = FMainFormLink->ToolsBar();
  const TvoxBarManagerUpdate mainUpdate(FMainFormLink->BarManager());
  const TvoxBarManagerUpdate ownUpdate(bmaProjectSettings);
  if (IsBarMergedWith(FMapToolsBar, tools))
    FMainFormLink->SetToolsBarFloatClientHeight(tools->height());
  UnmergeBarWithScreenTips(tools, FMapToolsBar, hscHintStyleController, FMainFormLink->HintStyleController());
  if (QMenuBar *menu = FMainFormLink->MainMenu())
    UnmergeBarWithScreenTips(menu, barMenu, hscHintStyleController, FMainFormLink->HintStyleController());
  UpdateBarVisibility(tools);
}
