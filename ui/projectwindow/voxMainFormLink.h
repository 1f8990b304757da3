#pragma once

#include "project/voxOrvandelCartevaCommonUnit.h"

#include <functional>

class QMenuBar;
class QToolBar;
class TvoxBarManager;
class TvoxHintStyleController;

// Runs the operation; an exception it raises is logged as an error ("Command failed: " and its
// message), not shown, and goes no further, so that a failed command leaves a trace.
void RunLoggingFailure(const std::function<void()> &AOperation);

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
  // The main menu the window's "&File" and "&View" menus merge into, the main window's bar
  // manager and hint-style controller (nullptr where there are none).
  virtual QMenuBar *MainMenu() const { return nullptr; }
  virtual TvoxBarManager *BarManager() const { return nullptr; }
  virtual TvoxHintStyleController *HintStyleController() const { return nullptr; }
  // A guarded command: the message hooks of every project window are taken away while it runs and
  // given back afterwards, also when it fails; its failure is logged and swallowed.
  virtual void RunGuarded(const std::function<void()> &AOperation) { RunLoggingFailure(AOperation); }

  // Whether the reader may close the project window (by a key, the window's menu or its close
  // button): the main window keeps its only project window open, as nothing could open it again
  // before the program starts anew. Closing the program or all projects is not asked.
  virtual bool MayUserCloseProjectWindow(const QObject *AWindow) const
  {
    (void)AWindow;
    return true;
  }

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

  // The texts of the read-out panels 1 and 2 of the status bar.
  virtual void SetMapCoordinateSystemDisplayFields(const QString &, const QString &) {}
  // The settings a map or view takes where it has none of its own: the unknown system, degrees
  // (9036), zoom mode, no startup extent, neither north arrow nor scale bar, the legend, no read-out.
  virtual TMapOrViewCommonSettings DefaultMapOrViewCommonSettings() const
  {
    return TMapOrViewCommonSettings{true, QStringLiteral("0;"), 9036, gisZoom};
  }
  virtual TMapOrViewClientSettings DefaultMapOrViewClientSettings() const
  {
    return TMapOrViewClientSettings{true, gisZoom, mcdtNone, QStringLiteral("0;0;0;0"), false, false, true};
  }
  virtual TTemporaryMapOrViewCommonSettings DefaultTemporaryMapOrViewCommonSettings() const
  {
    return TTemporaryMapOrViewCommonSettings{true, false};
  }
  virtual TTemporaryMapOrViewSettings DefaultTemporaryMapOrViewClientSettings() const
  {
    return TTemporaryMapOrViewSettings{true, QStringLiteral("0;0;0;0")};
  }

protected:
  ~TvoxMainFormLink() = default;
};
