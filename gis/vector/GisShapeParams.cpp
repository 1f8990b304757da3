#include "gis/vector/GisShape.h"

#include "gis/core/GisLists.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"

// The shape's own style section. Without one the shape draws with its layer's section; writing a
// style value through the section Params hands out gives the shape a section of its own with only
// what changed (the style model asks for it through SetParamsInternal).

bool TGIS_Shape::LocalParams() const
{
  return FParams != nullptr;
}

void TGIS_Shape::SetLocalParams(bool value)
{
  if (!value) {
    FParams.reset();
    return;
  }
  if (FParams)
    return;
  auto own = std::make_unique<TGIS_ParamsSectionVector>();
  if (TGIS_ParamsSectionVector *layer = LayerParams())
    own->Assign(layer);
  FParams = std::move(own);
}

TGIS_ParamsSectionVector *TGIS_Shape::Params()
{
  TGIS_ParamsSectionVector *section = nullptr;
  if (FParams && !(FLayer && FLayer->bIgnoreShapeParams))
    section = FParams.get();
  else if (FLayer)
    section = LayerParams();
  if (!section) {
    if (!FParams)
      FParams = std::make_unique<TGIS_ParamsSectionVector>();
    section = FParams.get();
  }
  section->SetShape(this);
  return section;
}

void TGIS_Shape::SetParams(const TGIS_ParamsSectionVector *value)
{
  auto own = std::make_unique<TGIS_ParamsSectionVector>();
  own->Assign(value);
  FParams = std::move(own);
}

void TGIS_Shape::SetParamsInternal(std::unique_ptr<TGIS_ParamsSectionVector> value)
{
  FParams = std::move(value);
}

void TGIS_Shape::RevertParams()
{
  FParams.reset();
}

TGIS_ParamsSectionVector *TGIS_Shape::LayerParams() const
{
  return FLayer ? FLayer->Params() : nullptr;
}

void TGIS_Shape::CopyParamsTo(TGIS_Shape *target) const
{
  if (!target || target == this || !FParams)
    return;
  auto copy = std::make_unique<TGIS_ParamsSectionVector>();
  copy->Assign(FParams.get());
  target->FParams = std::move(copy);
}

void TGIS_Shape::releaseLayerStamp()
{
  if (!FLayer)
    return;
  TGIS_ParamsSectionVector *layer = FLayer->Params();
  if (layer && layer->Shape() == this)
    layer->SetShape(nullptr);
}
