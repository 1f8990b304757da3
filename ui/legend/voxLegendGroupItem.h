#pragma once

#include "ui/legend/voxLegendItems.h"

// The "Legend:" node of a layer row. Its three switch cells sum up the layer's styles: 1 when
// every counted flag is on, 0 when every one is off, Null when they are mixed or none counts;
// a change of such a cell writes the new value into every counted flag.
class TLegendGroupItem : public TGroupItem
{
public:
  using TGroupItem::TGroupItem;

  TCellTypeEx GetIncludeInLegendCellTypeEx() const override;
  TCellTypeEx GetSectionVisibleCellTypeEx() const override;
  TCellTypeEx GetLabelVisibleCellTypeEx() const override;

  // Styles to cells.
  void ActualizeIncludeInLegend();
  void ActualizeSectionVisible();
  void ActualizeLabelVisible();
  // Cells to styles; a Null cell changes nothing.
  void ActualizeValueItemsIncludeInLegend();
  void ActualizeValueItemsSectionVisible();
  void ActualizeValueItemsLabelVisible();

private:
  TGIS_LayerAbstract *LiveLayer() const;
  TCellTypeEx SwitchCellType(bool AQuickEdit) const;
};
