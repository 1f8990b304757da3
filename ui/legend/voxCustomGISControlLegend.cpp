/*
 * Builds the legend's base, shown in the given parent or else in the owner, if that is a widget.
 */
#include "ui/legend/voxCustomGISControlLegend.h"

namespace {

QWidget *ParentWidgetFor(QObject *AOwner, QWidget *AParent)
{
  if (AParent)
    return AParent;
  return qobject_cast<QWidget *>(AOwner);
}

} // namespace

TvoxCustomGISControlLegend::TvoxCustomGISControlLegend(QObject *AOwner, QWidget *AParent)
    : TMarkableEditTreeList(ParentWidgetFor(AOwner, AParent)), FOwner(AOwner)
{
}
