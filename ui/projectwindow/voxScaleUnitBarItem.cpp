/*
 * Gives each tool bar its own combo while the window's unit combo stays the single holder of the
 * choice. A pick in a bar combo is passed to the unit combo, and FollowUnitCombo() carries the
 * unit combo's index back to the bar combos.
 */
#include "ui/projectwindow/voxScaleUnitBarItem.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalBlocker>

TvoxScaleUnitBarItem::TvoxScaleUnitBarItem(QObject *AOwner, QComboBox *AUnitCombo)
  : QWidgetAction(AOwner), FUnitCombo(AUnitCombo)
{
}

QWidget *TvoxScaleUnitBarItem::createWidget(QWidget *AParent)
{
  auto *combo = new QComboBox(AParent);
  combo->setObjectName(objectName());
  combo->setModel(FUnitCombo->model());
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  combo->setMinimumContentsLength(20);
  combo->view()->setMinimumWidth(FUnitCombo->view()->minimumWidth());
  combo->setToolTip(toolTip());
  combo->setCurrentIndex(FUnitCombo->currentIndex());
  // activated is emitted for user choices only, so index changes made in code do not come back
  // through here.
  QObject::connect(combo, &QComboBox::activated, FUnitCombo, [this](int AIndex) {
    if (AIndex != FUnitCombo->currentIndex())
      FUnitCombo->setCurrentIndex(AIndex);
  });
  return combo;
}

void TvoxScaleUnitBarItem::FollowUnitCombo()
{
  for (QWidget *widget : createdWidgets())
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->currentIndex() != FUnitCombo->currentIndex()) {
      const QSignalBlocker comboSignals(combo);
      combo->setCurrentIndex(FUnitCombo->currentIndex());
    }
}
