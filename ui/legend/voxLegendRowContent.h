#pragma once

#include <QString>
#include <QVariant>

#include <exception>

class TGIS_LayerAbstract;
class TLayerItem;
class TvoxGISControlLegend;
class TvoxLegendNode;
class TvoxTreeListColumn;

// Logs that reading a layer for its legend row failed; the row is then made with what could be
// read.
void LegendLogLayerFailure(const std::exception &AError);

// Reads a value of a layer for its legend row; a failure is logged and gives the fallback.
template <typename Read, typename Result>
Result LegendReadLayer(TGIS_LayerAbstract &ALayer, Read ARead, Result AFallback)
{
  try {
    return ARead(ALayer);
  } catch (const std::exception &error) {
    LegendLogLayerFailure(error);
    return AFallback;
  }
}

// "Invalid column type!" unless the built-in column has the value type and edit properties its
// position requires.
void LegendCheckBuiltInColumnType(int ABuiltInIndex, const TvoxTreeListColumn &AColumn);
// Writes the cell of built-in column ABuiltInIndex of the layer row at the column's item index.
void LegendWriteBuiltInCell(TvoxGISControlLegend &ALegend, TLayerItem &AItem, int ABuiltInIndex, int AItemIndex);
// The value of the node's Include in legend cell; an invalid variant for Null or without column.
// A switch cell's value: 1 on, 0 off.
QVariant LegendSwitchValue(bool AOn);
QVariant LegendIncludeInLegendValueOf(TvoxGISControlLegend &ALegend, TvoxLegendNode *ANode);
// The value of the node's check cell of built-in column ABuiltInIndex: 1, 0, or an invalid
// variant for Null (the grey state) or without the column.
QVariant LegendSwitchCellValueOf(TvoxGISControlLegend &ALegend, TvoxLegendNode *ANode, int ABuiltInIndex);
// Writes 1, 0 or Null (an invalid variant) into the node's check cell of built-in column
// ABuiltInIndex, as the program's own write; nothing without the column.
void LegendWriteSwitchCell(TvoxGISControlLegend &ALegend, TvoxLegendNode *ANode, int ABuiltInIndex,
                           const QVariant &AValue);

// Marks, for its lifetime, that the legend itself changes a node's check state, so that the
// change is not taken for the reader's. One flag for all legends.
class TvoxProgrammaticCheck
{
public:
  TvoxProgrammaticCheck();
  ~TvoxProgrammaticCheck();
  TvoxProgrammaticCheck(const TvoxProgrammaticCheck &) = delete;
  TvoxProgrammaticCheck &operator=(const TvoxProgrammaticCheck &) = delete;
  static bool Active();

private:
  bool FWasActive;
};
