#pragma once

#include "project/voxOrvandelCartevaCommonUnit.h"

class QToolBar;

// What a project window needs of the main window it lives in: the Tools bar its map tools merge
// into, the remembered floating height of that bar, the coordinate read-out of the status bar,
// the debug-mode switch and the default settings that project windows take.
class TvoxMainFormLink
{
public:
  virtual QToolBar *ToolsBar() const = 0;
  virtual int ToolsBarFloatClientHeight() const = 0;
  virtual void SetToolsBarFloatClientHeight(int value) = 0;
  virtual void ShowMapCoordinateSystemDisplayFields() = 0;
  virtual void HideMapCoordinateSystemDisplayFields() = 0;

  // Debug mode: each loaded project document is also written to a file of its own.
  virtual bool IsDebugMode() const { return false; }
  // Switches debug mode off for the rest of the run (after a debug file could not be written).
  virtual void SwitchDebugModeOff() {}
  // The defaults of the chapter tree's settings (active chapter none, caption column at 0, 148
  // wide) and of a chapter's link (none).
  virtual TTemporaryClientSettings DefaultTemporaryClientSettings() const
  {
    return TTemporaryClientSettings{true, QString(), 0, 148};
  }
  virtual TTemporaryChapterCommonSettings DefaultTemporaryChapterCommonSettings() const
  {
    return TTemporaryChapterCommonSettings{true, QString()};
  }

protected:
  ~TvoxMainFormLink() = default;
};
