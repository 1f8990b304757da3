// A complex shape draws and flashes through its members, in list order.

#include "gis/vector/GisShapeComplex.h"

void TGIS_ShapeComplex::Draw()
{
  if (IsHidden() || IsDeleted())
    return;
  for (const auto &member : ComplexList)
    member->Draw();
}

void TGIS_ShapeComplex::Flash(std::int32_t times, std::int32_t delay)
{
  for (const auto &member : ComplexList)
    member->Flash(times, delay);
}
