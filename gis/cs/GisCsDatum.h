#pragma once

#include "gis/core/GisTypes.h"
#include "gis/cs/GisCsBase.h"
#include "gis/cs/GisCsWGSConversions.h"

class TGIS_CSEllipsoid;
class TGIS_CSTransformAbstract;

// A geodetic datum: an ellipsoid and, optionally, the transformation that moves its positions to
// WGS 84 (X longitude and Y latitude in radians, Z height in metres). Both are entries of the
// process-wide catalogues; the datum never frees them.
class TGIS_CSDatum : public TGIS_CSAbstract, public TGIS_CSWGSConversions<TGIS_CSDatum>
{
public:
  // EGIS_Exception when the ellipsoid catalogue has no entry for _ellipsoid. A transformation code
  // of 0 or below, or one the transformation catalogue does not hold, gives a datum without one.
  TGIS_CSDatum(int32_t _epsg, const QString &_wkt, int32_t _ellipsoid, int32_t _transform);

  TGIS_CSEllipsoid *Ellipsoid() const { return FEllipsoid; }
  TGIS_CSTransformAbstract *Transform() const { return FTransform; }

  void Assign(const TGIS_CSAbstract &_source) override;

  // In place, through the transformation; a point within one arc-minute of a pole or of the
  // antimeridian, or any point of a datum without a transformation, stays as it is.
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) const;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) const;

private:
  bool Transforms(const TGIS_Point3D &_ptg) const;

  TGIS_CSEllipsoid *FEllipsoid = nullptr;
  TGIS_CSTransformAbstract *FTransform = nullptr;
  TGIS_CSEllipsoid *oEllipsoidWGS = nullptr;
};

// The datum catalogue: codes and names unique.
class TGIS_CSDatumList final : public TGIS_CSTypedList<TGIS_CSDatum>
{
public:
  // A view of the process-wide catalogue.
  TGIS_CSDatumList();
  // A nil list gives a catalogue of its own, filled with the built-in datums; else the view of _lst.
  explicit TGIS_CSDatumList(TGIS_CSDatumList *_lst);

  using TGIS_CSAbstractList::Add;
  using TGIS_CSAbstractList::Fix;

  void Init() override;
  virtual TGIS_CSDatum *Add(int32_t _epsg, const QString &_wkt, int32_t _ellipsoid, int32_t _transform);
  virtual TGIS_CSDatum *Fix(int32_t _epsg, const QString &_wkt, int32_t _ellipsoid, int32_t _transform);
  // The datum of a code, a name (ESRI "D_" names and bare names find each other) or an ellipsoid and
  // transformation; else a new custom datum. A negative _transform accepts any transformation, 0
  // asks for a datum without one, a positive code for a datum whose default transformation it is.
  virtual TGIS_CSDatum *Prepare(int32_t _epsg, const QString &_wkt, int32_t _ellipsoid, int32_t _transform);
  // The datum whose transformation does what a transformation of _method with the parameters
  // _a .. _j (metres, radians, scale difference) does; else a custom datum, with a custom
  // transformation registered for the parameters when no catalogue entry has them.
  virtual TGIS_CSDatum *PrepareEx(int32_t _epsg, const QString &_wkt, int32_t _ellipsoid, int32_t _method,
                                  int32_t _area, double _a, double _b, double _c, double _d, double _e,
                                  double _f, double _g, double _h, double _i, double _j);

private:
  // The catalogue's datum for an ellipsoid: WGS 84 for its ellipsoid, else the datum whose code is
  // the ellipsoid's less 1000 (the "not specified" datum of that ellipsoid).
  TGIS_CSDatum *ByEllipsoid(int32_t _ellipsoid) const;
};

// The process-wide datum catalogue.
TGIS_CSDatumList *GisCSDatumListInstance();
