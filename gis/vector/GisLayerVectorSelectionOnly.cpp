// A vector layer's selection gathered again without drawing: when only the selection changed, the
// viewer lays the kept picture of the layers back and each layer walks its shapes as its drawing
// does (same cursor, sections, labels kept on top), gathering the selection of the selected shapes
// only. That is sound only where nothing the layer draws depends on the selection, which the guard
// here answers strictly: a guard that refuses only costs the full repaint.

#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"

#include <QScopedValueRollback>

namespace {

bool WithoutSmartSizeField(const TGIS_ParamsFeature &feature)
{
  // The painting cursor notes the shapes its smart size leaves out (LeftOutBelowSmartSize); sizes
  // taken from a field are not followed.
  return feature.SmartSizeField().isEmpty();
}

bool SectionMayLabel(TGIS_ParamsSectionVector &section)
{
  const TGIS_ParamsLabel &label = *section.Labels();
  const TGIS_ParamsChart &chart = *section.Chart();
  return (label.Visible() && (!label.Field().isEmpty() || !label.Value().isEmpty())) || chart.Size() != 0 ||
         !chart.Values().isEmpty();
}

} // namespace

bool TGIS_LayerVector::SectionsIgnoreSelection()
{
  PrepareParamsCache(namedStyle);
  for (TGIS_ParamsSection *cached : ParamsCache()) {
    auto &section = *static_cast<TGIS_ParamsSectionVector *>(cached);
    // A render substitutes sizes and colours by shape; labels drawn under the overlay between the
    // layers are in the kept picture and would not take their place among the later ones again.
    if (!section.Render()->Expression().isEmpty() || !section.Render()->Chart().isEmpty())
      return false;
    if (!WithoutSmartSizeField(*section.Area()) || !WithoutSmartSizeField(*section.Line()) ||
        !WithoutSmartSizeField(*section.Marker()))
      return false;
    if (!LabelsOnTop() && SectionMayLabel(section))
      return false;
  }
  return true;
}

bool TGIS_LayerVector::PictureIgnoresSelection()
{
  if (OnPaintLayer || OnPaintLabel || OnPaintChart || OnPaintShape || OnPaintShapeLabel || OnPaintShapeChart)
    return false;
  if (ParentLayer() || (SubLayers() && !SubLayers()->empty()))
    return false;
  // Shapes of their own style, and selected shapes of kinds whose selection is drawn with the shape
  // (a selected point is always drawn and thins the markers after it).
  for (const auto &item : FItems) {
    if (item->LocalParams() || item->Layer() != this)
      return false;
    if (item->IsSelected() && !item->DrawsSelectionApart())
      return false;
  }
  return SectionsIgnoreSelection();
}

void TGIS_LayerVector::PaintSelectionOnly()
{
  if (!Viewer() || Viewer()->Zoom() == 0)
    return;
  const QScopedValueRollback<bool> walk(selectionOnlyWalk, true);
  Draw();
}
