#pragma once

#include "gis/render/GisParamsSection.h"
#include "gis/render/GisParamsShape.h"

#include <QMap>

// A shape as the style model sees it: attribute values, an optional own section, a layer section
// and a parent shape. Params stamps the section handed out, as the shape class does.
class TestShape : public IGIS_ParamsShape
{
public:
  explicit TestShape(TGIS_ParamsSectionVector *layerSection = nullptr) : layerSection(layerSection) {}

  bool LocalParams() const override { return own != nullptr; }
  TGIS_ParamsSectionVector *Params() override
  {
    TGIS_ParamsSectionVector *section = own ? own.get() : layerSection;
    if (section != nullptr)
      section->SetShape(this);
    return section;
  }
  void SetParamsInternal(std::unique_ptr<TGIS_ParamsSectionVector> value) override { own = std::move(value); }
  IGIS_ParamsShape *ParentShape() const override { return parent; }
  Variant GetFieldEx(const QString &field) override { return fields.value(field); }
  TGIS_ParamsSectionVector *LayerParams() const override { return layerSection; }

  TGIS_ParamsSectionVector *layerSection;
  std::unique_ptr<TGIS_ParamsSectionVector> own;
  IGIS_ParamsShape *parent = nullptr;
  QMap<QString, Variant> fields;
};
