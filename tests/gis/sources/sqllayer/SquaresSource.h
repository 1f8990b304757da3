#pragma once

#include "gis/vector/GisLayerVector.h"

#include <memory>

// A small source of unit squares along the x axis from the given start, each titled by its x.
inline std::unique_ptr<TGIS_LayerVector> SquaresFrom(double start, int count)
{
  auto source = std::make_unique<TGIS_LayerVector>();
  source->SetName(QStringLiteral("squares"));
  source->AddField(QStringLiteral("TITLE"), gisFieldTypeString, 12, 0);
  for (int i = 0; i < count; ++i) {
    TGIS_Shape *shape = source->CreateShape(gisShapeTypePolygon);
    shape->AddPart();
    const double x = start + i;
    for (const TGIS_Point &point : {TGIS_Point{x, 50}, TGIS_Point{x + 1, 50}, TGIS_Point{x + 1, 51}, TGIS_Point{x, 50}})
      shape->AddPoint(point);
    shape->SetField(QStringLiteral("TITLE"), Variant(QStringLiteral("square %1").arg(x)));
  }
  source->RecalcExtent();
  return source;
}
