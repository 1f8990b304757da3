#pragma once

#include "gis/core/GisTypes.h"
#include "gis/cs/GisCsBase.h"

// A reference ellipsoid with the conversions between geodetic positions (X longitude and Y
// latitude in radians, Z ellipsoidal height in metres) and geocentric ones (metres, X towards
// longitude 0, Z towards the north pole). M is never touched. An inverse flattening of 0 is a
// sphere.
class TGIS_CSEllipsoid : public TGIS_CSAbstract
{
public:
  TGIS_CSEllipsoid() = default;
  // A code of 0 keeps only the semi-major axis; every derived value stays 0.
  TGIS_CSEllipsoid(int32_t _epsg, const QString &_wkt, double _semi_major, double _inv_flattering);

  double SemiMajor() const { return FSemiMajor; }
  double SemiMinor() const { return FSemiMinor; }
  double Flattering() const { return FFlattering; }
  double InverseFlattering() const { return FInverseFlattering; }
  double SemiMajorSq() const { return FSemiMajorSq; }
  double SemiMinorSq() const { return FSemiMinorSq; }
  double EcntrMajor() const { return FEcntrMajor; }
  double EcntrMajorSqrt() const { return FEcntrMajorSqrt; }
  double EcntrMinor() const { return FEcntrMinor; }
  double EcntrMinorSqrt() const { return FEcntrMinorSqrt; }

  void Assign(const TGIS_CSAbstract &_source) override;

  // In place; latitude and longitude beyond their ranges are clamped to them.
  void ToGeocentric_Ref(TGIS_Point3D &_ptg) const;
  // In place, in closed form (no iteration): within 1e-9 rad and a centimetre of the exact
  // position for heights within 10 km of the surface.
  void ToGeodetic_Ref(TGIS_Point3D &_ptg) const;
  TGIS_Point3D ToGeocentric(const TGIS_Point3D &_coords) const;
  TGIS_Point3D ToGeodetic(const TGIS_Point3D &_coords) const;

  // Metres between two positions (X longitude, Y latitude, radians) along the great ellipse,
  // to first order in the eccentricity.
  double Distance(const TGIS_Point &_ptg_a, const TGIS_Point &_ptg_b) const;

private:
  double FSemiMajor = 0;
  double FSemiMinor = 0;
  double FFlattering = 0;
  double FInverseFlattering = 0;
  double FSemiMajorSq = 0;
  double FSemiMinorSq = 0;
  double FEcntrMajor = 0;
  double FEcntrMajorSqrt = 0;
  double FEcntrMinor = 0;
  double FEcntrMinorSqrt = 0;
};

// The ellipsoid catalogue: codes and names unique.
class TGIS_CSEllipsoidList final : public TGIS_CSTypedList<TGIS_CSEllipsoid>
{
public:
  // A view of the process-wide catalogue.
  TGIS_CSEllipsoidList();
  // A nil list gives a catalogue of its own, filled with the built-in ellipsoids; else the view of _lst.
  explicit TGIS_CSEllipsoidList(TGIS_CSEllipsoidList *_lst);

  using TGIS_CSAbstractList::Add;
  using TGIS_CSAbstractList::Fix;

  void Init() override;
  virtual TGIS_CSEllipsoid *Add(int32_t _epsg, const QString &_wkt, double _semi_major, double _inv_flattering);
  virtual TGIS_CSEllipsoid *Fix(int32_t _epsg, const QString &_wkt, double _semi_major, double _inv_flattering);
  // Finds the ellipsoid by code, by name, or by its two values (from position 1 on; an inverse
  // flattening of exactly 1 asks for a sphere), or adds a custom one.
  virtual TGIS_CSEllipsoid *Prepare(int32_t _epsg, const QString &_wkt, double _semi_major, double _inv_flattering);
};

// The process-wide ellipsoid catalogue.
TGIS_CSEllipsoidList *GisCSEllipsoidListInstance();
