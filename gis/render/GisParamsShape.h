#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

#include <memory>

class TGIS_ParamsSectionVector;

// What the style model needs of a vector shape. A style section reached through a shape is stamped
// with it; writing a style value through such a section gives the shape a section of its own (copy
// on write), and field-driven values read the shape's attributes. The shape class implements this;
// the style objects hold it only as a non-owning pointer.
class IGIS_ParamsShape
{
public:
  virtual ~IGIS_ParamsShape() = default;

  // True when the shape holds a style section of its own.
  virtual bool LocalParams() const = 0;
  // The section the shape is drawn with (its own one, else its layer's), stamped with the shape.
  virtual TGIS_ParamsSectionVector *Params() = 0;
  // Makes the section the shape's own one, taking it over as it is (no copy, no check).
  virtual void SetParamsInternal(std::unique_ptr<TGIS_ParamsSectionVector> value) = 0;
  // The shape this one is a part of, or nullptr; field-driven values are read from it.
  virtual IGIS_ParamsShape *ParentShape() const = 0;
  // The shape's value of the attribute; Empty or Null when it has none.
  virtual Variant GetFieldEx(const QString &field) = 0;
  // The current style section of the shape's layer; nullptr when the shape has no layer.
  virtual TGIS_ParamsSectionVector *LayerParams() const = 0;
};
