#pragma once

#include "ui/legend/voxLegendItems.h"

#include <functional>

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
  // The switch cell (by built-in index) from the flags ACount counts over the live layer, and a
  // cell's value written by AWrite into the live layer (not while the cell is Null). Neither does
  // anything without a legend, node or live layer.
  using TFlagCount = std::function<void(bool AOn)>;
  void WriteSummaryCell(int ABuiltInIndex,
                        const std::function<void(TGIS_LayerAbstract &ALayer, const TFlagCount &ACount)> &ACountFlags);
  void WriteCellToLayer(int ABuiltInIndex, const std::function<void(TGIS_LayerAbstract &ALayer, bool AOn)> &AWrite);
};
