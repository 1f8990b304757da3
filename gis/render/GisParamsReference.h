#pragma once

#include "gis/render/GisParamsSection.h"

#include <memory>

// The object a sub-parameter's keys are written against: the same kind in the first section of the
// list, or a default object when there is none or the object is that one itself.
template <typename T>
class TGIS_ParamsReference
{
public:
  explicit TGIS_ParamsReference(const T &self)
  {
    auto *root = dynamic_cast<TGIS_ParamsSectionVector *>(self.GetRoot());
    TGIS_ParamsVector *own = root != nullptr ? root->OwnParams(self.Kind()) : nullptr;
    if (own != nullptr && own != &self) {
      reference = static_cast<const T *>(own);
    } else {
      fallback = std::make_unique<T>();
      reference = fallback.get();
    }
  }
  const T &Get() const { return *reference; }

private:
  std::unique_ptr<T> fallback;
  const T *reference = nullptr;
};
