#pragma once

class QToolBar;

// What a project window needs of the main window it lives in: the Tools bar its map tools merge
// into, the remembered floating height of that bar, and the coordinate read-out of the status bar.
class TvoxMainFormLink
{
public:
  virtual QToolBar *ToolsBar() const = 0;
  virtual int ToolsBarFloatClientHeight() const = 0;
  virtual void SetToolsBarFloatClientHeight(int value) = 0;
  virtual void ShowMapCoordinateSystemDisplayFields() = 0;
  virtual void HideMapCoordinateSystemDisplayFields() = 0;

protected:
  ~TvoxMainFormLink() = default;
};
