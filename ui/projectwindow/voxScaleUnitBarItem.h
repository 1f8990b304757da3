#pragma once

#include <QWidgetAction>

class QComboBox;

// The scale-unit combo as an item of a tool bar: every bar that shows the item (the window's own
// "Map tools" bar, the main window's Tools bar it is merged into) gets a combo of its own over the
// items of the window's unit combo, and a choice in any of them is a choice in that combo, whose
// change handler applies it.
class TvoxScaleUnitBarItem : public QWidgetAction
{
public:
  TvoxScaleUnitBarItem(QObject *AOwner, QComboBox *AUnitCombo);
  // The bar combos show the unit combo's current item (which the window sets without signals).
  void FollowUnitCombo();

protected:
  QWidget *createWidget(QWidget *AParent) override;

private:
  QComboBox *FUnitCombo;
};
