#pragma once

#include <QString>
#include <QVariant>

class TLegendItem;

// What one edit of a legend cell did: the value before and after it. Nothing is reported when
// they are equal, nor when the edit was not handled at all (a "Legend:" row's cell left Null).
struct TLegendCellEdit
{
  QVariant Old;
  QVariant New;
  bool Handled = true;
  bool Changed() const { return Handled && Old != New; }
};

// An edit of a row under a layer's "Legend:" node, or of that node itself: AText is the Caption
// cell's text, AValue a switch cell's value (1, 0, or invalid for Null).
TLegendCellEdit LegendEditStyleRowCell(TLegendItem &AItem, int ABuiltInColumn, const QString &AText,
                                       const QVariant &AValue);
