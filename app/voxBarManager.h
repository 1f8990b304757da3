#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

// The menus and toolbars of one window. Its bars are tool bars, or a menu bar standing for the
// main menu; its items are the commands (actions) that the bars show, each of which may sit on
// several bars. Neither bars nor items are owned by it.
class TvoxBarManager : public QObject
{
public:
  explicit TvoxBarManager(QObject *owner = nullptr);
  ~TvoxBarManager() override;

  // Registers the bar (a QToolBar, or a QMenuBar as the main menu) with this manager.
  void AddBar(QWidget *bar);
  // The registered bars that still exist, in order.
  QList<QWidget *> Bars() const;
  // Registers a command as an item of this manager (once).
  void AddItem(QAction *item);
  // The registered items that still exist, in order.
  QList<QAction *> Items() const;

  // Whether bars that show no visible item are hidden automatically (see UpdateBarVisibility).
  bool HideEmptyBars() const { return FHideEmptyBars; }
  void SetHideEmptyBars(bool value) { FHideEmptyBars = value; }

  // The update bracket: while it is open the bars do not repaint. Brackets nest.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdateLocked() const { return FUpdateCount > 0; }

  // The manager the bar was registered with, or nullptr.
  static TvoxBarManager *Of(const QWidget *bar);

private:
  QList<QPointer<QWidget>> FBars;
  QList<QPointer<QAction>> FItems;
  bool FHideEmptyBars = true;
  int FUpdateCount = 0;
};

// Opens a manager's update bracket for a scope (a missing manager does nothing).
class TvoxBarManagerUpdate
{
public:
  explicit TvoxBarManagerUpdate(TvoxBarManager *manager) : FManager(manager)
  {
    if (FManager)
      FManager->BeginUpdate();
  }
  ~TvoxBarManagerUpdate()
  {
    if (FManager)
      FManager->EndUpdate();
  }
  TvoxBarManagerUpdate(const TvoxBarManagerUpdate &) = delete;
  TvoxBarManagerUpdate &operator=(const TvoxBarManagerUpdate &) = delete;

private:
  QPointer<TvoxBarManager> FManager;
};
