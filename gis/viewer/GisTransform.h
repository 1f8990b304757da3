#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisTypes.h"

#include <QString>

#include <memory>

// The rectification of a layer's coordinates: a mapping from the coordinates the source stores
// to the ones the layer shows, applied in place. The layer owns it; each method of rectification
// is a kind of its own.
class TGIS_Transform : public TGIS_Object
{
public:
  bool Active() const { return FActive; }
  void SetActive(bool _value) { FActive = _value; }
  // The polygon, as WKT, outside which a rectified raster is not drawn; empty when none.
  const QString &CuttingPolygon() const { return FCuttingPolygon; }
  void SetCuttingPolygon(const QString &_value) { FCuttingPolygon = _value; }

  virtual void Transform3D_Ref(TGIS_Point3D &_ptg) = 0;
  virtual void Untransform3D_Ref(TGIS_Point3D &_ptg) = 0;
  // Unsaved changes of the definition.
  virtual bool MustSave() const { return false; }
  virtual void SaveToFile(const QString &_path) = 0;

private:
  bool FActive = true;
  QString FCuttingPolygon;
};

// The transform a ".trn" file defines (section "VarovEDE Rectify"): nil for a file whose Method is
// not "Polynomial". The polynomial method comes with the raster layers; until then every file
// gives nil.
std::unique_ptr<TGIS_Transform> LoadTransformFile(const QString &_path);
