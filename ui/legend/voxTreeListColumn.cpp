/*
 * The caption, width and visibility setters store the value before notifying through OnChanged, so
 * a handler reads the new state; setting an equal value notifies too.
 */
#include "ui/legend/voxTreeListColumn.h"

#include <QAction>

#include <algorithm>

TvoxTreeListColumn::TvoxTreeListColumn(QObject *AOwner) : QObject(AOwner) {}

void TvoxTreeListColumn::SetCaption(const QString &AValue)
{
  FCaption = AValue;
  Changed();
}

void TvoxTreeListColumn::SetCaptionCentred(bool AValue)
{
  FCaptionCentred = AValue;
  Changed();
}

void TvoxTreeListColumn::SetEditProperties(TvoxColumnEditProperties AValue)
{
  FEditProperties = AValue;
  // Leaving button editing drops the action, so coming back starts with one button and no action.
  FButtonCount = AValue == cepButtonEdit ? 1 : 0;
  if (AValue != cepButtonEdit)
    FButtonAction = nullptr;
}

void TvoxTreeListColumn::SetWidth(int AValue)
{
  FWidth = std::max(AValue, 0);
  Changed();
}

void TvoxTreeListColumn::SetVisible(bool AValue)
{
  FVisible = AValue;
  Changed();
}

void TvoxTreeListColumn::Changed()
{
  if (OnChanged)
    OnChanged(this);
}
