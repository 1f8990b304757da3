#pragma once

#include "gis/cs/GisCsCoordinateSystem.h"

class TGIS_CSDatum;
class TGIS_CSPrimeMeridian;
class TGIS_CSUnits;

// A coordinate system of longitudes (X) and latitudes (Y) in an angular unit, counted from a prime
// meridian, on a datum; Z is an ellipsoidal height in metres. Datum, meridian and unit are entries
// of the process-wide catalogues, never freed by the system. Its conversions cannot fail and never
// touch Error.
class TGIS_CSGeographicCoordinateSystem : public TGIS_CSCoordinateSystem
{
public:
  // Axis order latitude first, no area of use.
  TGIS_CSGeographicCoordinateSystem(int32_t _epsg, const QString &_wkt, int32_t _datum, int32_t _prime_meridian,
                                    int32_t _units);
  // EGIS_Exception for a code missing from its catalogue, checked in the order datum, prime meridian,
  // unit. The area of use is accepted and not kept: a geographic system is valid on the whole globe.
  TGIS_CSGeographicCoordinateSystem(int32_t _epsg, const QString &_wkt, int32_t _datum, int32_t _prime_meridian,
                                    int32_t _units, bool _reversed_coordinates, int32_t _area);

  TGIS_CSDatum *Datum() const { return FDatum; }
  TGIS_CSPrimeMeridian *PrimeMeridian() const { return FPrimeMeridian; }
  TGIS_CSUnits *Units() const { return FUnits; }

  // The base Assign; from another geographic system its datum, meridian and unit too.
  void Assign(const TGIS_CSAbstract &_source) override;

protected:
  // GEOGCS text, named as the ESRI name maps name the system and its datum (else by their own
  // names), with a TOWGS84 clause in the position-vector convention.
  QString GetFullWKT() const override;
  TGIS_Extent GetValidityExtentWGS() const override;

public:
  // The whole globe as a five-point ring in WGS 84 radians, whatever _wgs asks.
  std::unique_ptr<TGIS_ShapePolygon> GetBoundaryShape(bool _wgs) override;
  // The system is its own geographic system: the point is copied.
  TGIS_Point ToGeocs(const TGIS_Point &_ptg) override;
  TGIS_Point3D ToGeocs3D(const TGIS_Point3D &_ptg) override;
  TGIS_Point FromGeocs(const TGIS_Point &_ptg) override;
  TGIS_Point3D FromGeocs3D(const TGIS_Point3D &_ptg) override;
  // Units and meridian to Greenwich radians, then the datum shift to WGS 84; and back.
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) override;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) override;
  // Corner by corner through the datum, meridian and unit.
  TGIS_Extent ExtentFromWGS(const TGIS_Extent &_extent) override;
  TGIS_Extent ExtentToWGS(const TGIS_Extent &_extent) override;

private:
  TGIS_CSDatum *FDatum = nullptr;
  TGIS_CSPrimeMeridian *FPrimeMeridian = nullptr;
  TGIS_CSUnits *FUnits = nullptr;
};
