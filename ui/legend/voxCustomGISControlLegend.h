#pragma once

#include "app/voxTreeListHelpers.h"
#include "gis/core/GisSubscribe.h"
#include "ui/legend/voxComponent.h"

#include <QPointer>

// The base of the legend: a tree list with a mark lock that follows a viewer (it is told the
// viewer's notifications) and keeps named references to components of its owner.
//
// The owner is the object whose children the legend's companion components (columns, actions)
// are; the parent widget is where the legend is shown, the owner when none is given.
class TvoxCustomGISControlLegend : public TMarkableEditTreeList, public IGIS_Subscribe, public TvoxComponentHolder
{
public:
  TvoxCustomGISControlLegend(QObject *AOwner, QWidget *AParent);

  QObject *Owner() const { return FOwner; }

  // TvoxComponentHolder
  QObject *ComponentOwner() const override { return FOwner; }
  QObject *NotificationReceiver() override { return this; }

private:
  QPointer<QObject> FOwner;
};
