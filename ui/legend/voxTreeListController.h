#pragma once

#include <functional>

class QKeyEvent;
class QMouseEvent;
class TvoxGISControlLegend;

// The legend's keyboard and mouse gestures: Alt+double click and Alt+Enter open the layer
// properties of the one selected layer (where that is permitted), Alt+Up and Alt+Down move the
// selected top-level layer rows past the next unselected row, and the map follows the rows.
class TvoxTreeListController
{
public:
  explicit TvoxTreeListController(TvoxGISControlLegend &AControlLegend);

  // APlatform runs the tree's own handling of the event.
  void KeyDown(QKeyEvent *AEvent, const std::function<void()> &APlatform);
  // Whether the key is one of the legend's Alt gestures, which it keeps from the window's shortcuts
  // while it has the focus.
  static bool IsGestureKey(const QKeyEvent &AEvent);
  void DblClick(QMouseEvent *AEvent, const std::function<void()> &APlatform);

  // Whether a move of the selected layer rows by Alt+Up or Alt+Down applies now.
  bool CanMoveSelectedLayers() const;
  // Moves the selected top-level layer rows up or down past the next unselected row; nothing
  // when there is none.
  void MoveSelectedLayers(bool AUp);

private:
  // Opens the layer-properties dialog of the current layer when exactly one node is selected and
  // the permission rules allow it.
  void OpenLayerPropertiesOfSelection();
  void ScrollFocusedNodeIntoView();

  TvoxGISControlLegend &FControlLegend;
};
