// Edits of the rows under a layer's "Legend:" node: a value row's caption writes its section's
// legend text (or, for a chart row, its part of the chart's legend), its switch cells write the
// look's, the section's and the labels' flags, and the "Legend:" row's switch cells write every
// counted flag of the layer's styles.

#include "ui/legend/voxLegendCellEdits.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendGroupItem.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendValueItem.h"

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"

namespace {

// The look whose ShowLegend a value row of this kind shows; nil for grid rows.
TGIS_ParamsFeature *LookOf(TGIS_ParamsSectionVector &ASection, TLegendValueType AKind)
{
  switch (AKind) {
  case lvtMarker: return ASection.Marker();
  case lvtLine: return ASection.Line();
  case lvtArea: return ASection.Area();
  case lvtChart: return ASection.Chart();
  case lvtLabel: return ASection.Labels();
  default: return nullptr;
  }
}

// Writes a flag when the cell's value differs from it: old and new as the flag was and is.
template <typename Read, typename Write>
TLegendCellEdit EditFlag(const QVariant &AValue, Read ARead, Write AWrite)
{
  TLegendCellEdit edit;
  edit.Old = ARead();
  if (AValue.isValid() && AValue.toBool() != ARead())
    AWrite(AValue.toBool());
  edit.New = ARead();
  return edit;
}

TLegendCellEdit EditValueCaption(TValueItem &AItem, TGIS_ParamsSection &ASection, const QString &AText)
{
  TLegendCellEdit edit;
  if (AItem.LegendValueType() == lvtChart && dynamic_cast<TGIS_ParamsSectionVector *>(&ASection)) {
    if (AText == GetChartLegendPart(&ASection, AItem.Chart()))
      return edit;
    edit.Old = GetChartLegendPart(&ASection, AItem.Chart());
    SetChartLegendPart(&ASection, AItem.Chart(), AText);
    edit.New = GetChartLegendPart(&ASection, AItem.Chart());
    return edit;
  }
  // A render row's caption is the render's legend entry: it is not written here.
  if (AItem.IsRender() || AText == ASection.Legend())
    return edit;
  edit.Old = ASection.Legend();
  ASection.SetLegend(AText);
  edit.New = ASection.Legend();
  return edit;
}

TLegendCellEdit EditValueSwitch(TValueItem &AItem, TGIS_ParamsSection &ASection, int ABuiltInColumn,
                                const QVariant &AValue)
{
  auto *vector = dynamic_cast<TGIS_ParamsSectionVector *>(&ASection);
  switch (ABuiltInColumn) {
  case bicIncludeInLegend:
    if (TGIS_ParamsFeature *look = vector ? LookOf(*vector, AItem.LegendValueType()) : nullptr)
      return EditFlag(AValue, [look] { return look->ShowLegend(); }, [look](bool on) { look->SetShowLegend(on); });
    break;
  case bicSectionVisible:
    return EditFlag(AValue, [&] { return ASection.Visible(); }, [&](bool on) { ASection.SetVisible(on); });
  case bicLabelVisible:
    if (vector) {
      TGIS_ParamsLabel *labels = vector->Labels();
      return EditFlag(AValue, [labels] { return labels->Visible(); }, [labels](bool on) { labels->SetVisible(on); });
    }
    break;
  default: break;
  }
  return {};
}

// The "Legend:" row writes its cell into every counted flag; such an edit always reports.
TLegendCellEdit EditLegendGroupSwitch(TLegendGroupItem &AItem, int ABuiltInColumn, const QVariant &AValue)
{
  TLegendCellEdit edit;
  if (!AValue.isValid()) {
    edit.Handled = false;
    return edit;
  }
  switch (ABuiltInColumn) {
  case bicIncludeInLegend: AItem.ActualizeValueItemsIncludeInLegend(); break;
  case bicSectionVisible: AItem.ActualizeValueItemsSectionVisible(); break;
  case bicLabelVisible: AItem.ActualizeValueItemsLabelVisible(); break;
  default: edit.Handled = false; return edit;
  }
  edit.Old = !AValue.toBool();
  edit.New = AValue.toBool();
  return edit;
}

} // namespace

TLegendCellEdit LegendEditStyleRowCell(TLegendItem &AItem, int ABuiltInColumn, const QString &AText,
                                       const QVariant &AValue)
{
  if (auto *group = dynamic_cast<TLegendGroupItem *>(&AItem))
    return ABuiltInColumn == bicCaption ? TLegendCellEdit{} : EditLegendGroupSwitch(*group, ABuiltInColumn, AValue);
  auto *value = dynamic_cast<TValueItem *>(&AItem);
  // Only a row whose layer still holds its section (the layer in the viewer, the styles as they
  // were) writes anything.
  TGIS_ParamsSection *section = value ? value->ParamsSection() : nullptr;
  if (!section)
    return {};
  if (ABuiltInColumn == bicCaption)
    return EditValueCaption(*value, *section, AText);
  return EditValueSwitch(*value, *section, ABuiltInColumn, AValue);
}
