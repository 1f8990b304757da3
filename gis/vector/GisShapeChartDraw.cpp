// A shape's chart: anchored on the shape, or with Flow on its part in view, and drawn by the
// chart routine at the anchor's pixel with the chart style's size in pixels.

#include "gis/render/GisChart.h"
#include "gis/render/GisGdi.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeDrawing.h"
#include "gis/viewer/GisViewer.h"

bool TGIS_Shape::DrawChart()
{
  TGIS_Viewer *viewer = Viewer();
  if (!viewer || !viewer->Canvas())
    return false;
  TGIS_ParamsSectionVector &params = *Params();
  const TGIS_ParamsChart &chart = *params.Chart();
  if (chart.ValuesInternal.size() <= 2)
    return false;
  if (!(viewer->Zoom() > 0))
    return false;

  TGIS_Point anchorMap{};
  if (viewer->FullPaint() && params.Labels()->Position().testFlag(gisLabelPositionFlow)) {
    TGIS_DrawableShape visible = PrepareDrawShape(gisDrawWindowVisible);
    if (!visible || visible->IsEmpty())
      return false;
    anchorMap = visible->PointOnShape();
  } else {
    anchorMap = PointOnShape();
    if (IsOutsideDrawWindow(anchorMap, gisDrawWindowCanvas))
      return false;
  }
  const TGIS_DrawTransform tr = TGIS_DrawTransform::FromViewer(*viewer);
  TPoint centre{};
  if (!tr.TryToDevice(anchorMap.X, anchorMap.Y, centre))
    return false;
  return DrawChartOnCanvas(*viewer->Canvas(), centre, viewer->TwipsToPixels(chart.Size()), chart.Style(),
                           chart.ValuesInternal);
}
