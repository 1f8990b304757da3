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
  // Whether the layer applies the transform. On for a transform built in code; LoadFromFile sets
  // it from the file.
  bool Active() const { return FActive; }
  void SetActive(bool _value) { FActive = _value; }
  // The polygon, as WKT, outside which a rectified raster is not drawn; empty when none.
  const QString &CuttingPolygon() const { return FCuttingPolygon; }
  void SetCuttingPolygon(const QString &_value) { FCuttingPolygon = _value; }

  // --- Virtual operations, in slot order -------------------------------------------------------
  // Source to destination and back; the base leaves all four to its kinds.
  virtual TGIS_Point Transform(const TGIS_Point &_ptg);
  virtual TGIS_Point Untransform(const TGIS_Point &_ptg);
  virtual void Transform3D_Ref(TGIS_Point3D &_ptg);
  virtual void Untransform3D_Ref(TGIS_Point3D &_ptg);
  // Reading and writing the definition's side file: nothing in the base.
  virtual void LoadFromFile(const QString &) {}
  virtual void SaveToFile(const QString &) {}
  // Unsaved changes of the definition.
  virtual bool MustSave() const { return FModified; }

protected:
  bool FModified = false;

private:
  bool FActive = true;
  QString FCuttingPolygon;
};

// The transform a ".trn" file defines (section "VarovEDE Rectify"): a polynomial loaded from the
// file when its Method is "Polynomial" (in any case), nil for another method, a missing key or a
// missing file. A number that cannot be read in the file raises EConvertError.
std::unique_ptr<TGIS_Transform> LoadTransformFile(const QString &_path);
