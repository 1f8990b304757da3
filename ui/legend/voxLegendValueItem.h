#pragma once

#include "ui/legend/voxLegendItems.h"

#include <QString>

#include <cstdint>
#include <memory>

class TGIS_LayerVector;
class TGIS_Metafile;
class TGIS_ParamsSection;
class TGIS_ParamsSectionVector;

// One legend entry of a layer's styles under the layer's "Legend:" node: a look of a style
// section, one range of a thematic rendering, or one chart value, with a small drawn sample and
// the section's legend text as caption. The sample is drawn once, when the row is made; the
// painter only stretches the stored picture.
class TValueItem : public TLegendItem
{
public:
  // ARender: 0 the section itself, n > 0 the n-th Zones range, -n the n-th ZonesEx range.
  // AChart: 0 no chart, k >= 2 the chart value at position k. Fills the row at once.
  TValueItem(int32_t AParamsIdx, int32_t ARender, int32_t AChart, TLegendValueType ALegendValueType,
             TvoxLegendNode *ANode);
  ~TValueItem() override;

  TCellTypeEx GetCaptionCellTypeEx() const override;
  TCellTypeEx GetIncludeInLegendCellTypeEx() const override;
  TCellTypeEx GetSectionVisibleCellTypeEx() const override;
  TCellTypeEx GetLabelVisibleCellTypeEx() const override;

  // Visibility by the map's zoom and scale, the caption and the sample.
  void FillContent();
  bool IsRender() const { return FRender != 0; }
  bool IsChart() const { return FChart != 0; }

  int32_t ParamsIdx() const { return FParamsIdx; }
  int32_t Render() const { return FRender; }
  int32_t Chart() const { return FChart; }
  TLegendValueType LegendValueType() const { return FLegendValueType; }
  // The drawn sample; nil until the row is drawn, empty (no picture) after a failed drawing.
  TGIS_Metafile *GISMetafile() const { return FGISMetafile.get(); }
  // The section shown (an entry of the layer's style list, not owned); nil once the layer has
  // left the viewer or no longer holds the section where the row found it (the styles changed;
  // the next refresh rebuilds the rows).
  TGIS_ParamsSection *ParamsSection() const;

  // The steps of a sample, on the legend's sample viewer.
  void PrepareSampleViewer();
  void DrawSample();
  // The row's section, as a sample shows it, into the sample layer's style.
  TGIS_ParamsSectionVector *SampleSectionOf(TGIS_LayerVector &ASampleLayer);
  void ApplyVectorSampleParams(TGIS_LayerVector &ASampleLayer);
  // The grid zone's colour into the sample layer's area, and its legend text as the caption.
  void ApplyGridSampleParams(TGIS_LayerVector &ASampleLayer);

protected:
  int32_t FParamsIdx;
  int32_t FRender;
  int32_t FChart;
  TLegendValueType FLegendValueType;
  std::unique_ptr<TGIS_Metafile> FGISMetafile;
  TGIS_ParamsSection *FParamsSection = nullptr;

private:
  TGIS_LayerAbstract *LiveLayer() const;
  // The kind of a switch cell: AEmpty for a cell that has nothing to show, otherwise enabled
  // only when the layer is permitted and the quick-edit switch is on.
  TCellTypeEx SwitchCellType(bool AQuickEdit, bool AEmpty) const;
  // A vector section's switch cell that only its labels' source fills.
  bool HasNoLabelSource() const;
  void WriteSwitchCells();
  void DrawSampleSafely(TGIS_LayerAbstract &ALayer);
};

// One part of a chart's legend text (parts separated by ":", counted from 0 as the chart's
// values are): the part at AIndex, the last part when the text has fewer; empty for a missing
// or non-vector section and for position 0.
QString GetChartLegendPart(TGIS_ParamsSection *ASection, int32_t AIndex);
// Replaces the part at AIndex of the chart's legend text; nothing for a missing or non-vector
// section, for position 0, or when the text has fewer than AIndex separators.
void SetChartLegendPart(TGIS_ParamsSection *ASection, int32_t AIndex, const QString &AText);
