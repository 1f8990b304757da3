#pragma once

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsProjParameters.h"

#include <memory>

class TGIS_CSGeographicCoordinateSystem;
class TGIS_CSProjAbstract;
class TGIS_CSUnits;
class TGIS_CSValidArea;

// A coordinate system of eastings (X) and northings (Y) in a linear unit: a geographic system of the
// catalogue plus a map projection with its parameters. Z is a height in the same unit.
//
// Parameters are kept as given, longitudes relative to Greenwich (the constructor adds the prime
// meridian of the geographic system), and never change afterwards. The system converts through
// its own projection object, made from the projection list on first use; a point outside the
// projection's domain leaves the projection's code (100) in Error. Extents are converted by
// sampling the valid area (TGIS_CSValidArea), with Error 103 when nothing of an extent converts.
class TGIS_CSProjectedCoordinateSystem : public TGIS_CSCoordinateSystem
{
public:
  // Axis order easting first, no area of use.
  TGIS_CSProjectedCoordinateSystem(int32_t _epsg, const QString &_wkt, int32_t _geocs, int32_t _units,
                                   int32_t _projection, const TGIS_CSProjParameters &_parameters);
  // EGIS_Exception for a code missing from its catalogue, checked in the order geographic system,
  // projection, unit. Angles of _parameters are radians with longitudes relative to the prime
  // meridian of the geographic system, the false origin is in metres (as the projection works);
  // NaN is not given. The area of use is accepted and not kept: the valid area comes from the
  // projection.
  TGIS_CSProjectedCoordinateSystem(int32_t _epsg, const QString &_wkt, int32_t _geocs, int32_t _units,
                                   int32_t _projection, const TGIS_CSProjParameters &_parameters,
                                   bool _reversed_coordinates, int32_t _area);
  ~TGIS_CSProjectedCoordinateSystem() override;

  TGIS_CSGeographicCoordinateSystem *Geocs() const { return FGeocs; }
  TGIS_CSUnits *Units() const { return FUnits; }
  // The system's own projection object, made on first use with the parameters and the datum of the
  // geographic system. EGIS_Exception when the projection list no longer knows the code.
  TGIS_CSProjAbstract *GetProjection() const;
  TGIS_CSProjAbstract *Projection() const { return GetProjection(); }
  const TGIS_CSProjParametersInternal &ProjectionParams() const { return FProjectionParams; }
  TGIS_CSProjParameterSet ProjectionParamsSet() const { return FProjectionParamsSet; }
  int32_t ProjectionEPSG() const { return FProjectionEPSG; }

  // The base Assign; from another projected system its geographic system, unit, projection code
  // and parameters too. The copy makes a projection object of its own on first use.
  void Assign(const TGIS_CSAbstract &_source) override;

protected:
  // PROJCS text around the geographic system's GEOGCS text; angles in the geographic system's unit
  // relative to its prime meridian, the false origin in the system's unit.
  QString GetFullWKT() const override;
  // The projection's valid area.
  TGIS_Extent GetValidityExtentWGS() const override;

public:
  // The rays of the valid area (TGIS_CSValidArea::Boundary): at most 72 points, the first due
  // south of the projection's validity origin.
  std::unique_ptr<TGIS_ShapePolygon> GetBoundaryShape(bool _wgs) override;
  // Between own coordinates and geographic ones in the unit of the geographic system, on WGS 84
  // and without the prime-meridian offset. A failed projection leaves its code in Error and its
  // failure marker in the point.
  TGIS_Point ToGeocs(const TGIS_Point &_ptg) override;
  TGIS_Point3D ToGeocs3D(const TGIS_Point3D &_ptg) override;
  TGIS_Point FromGeocs(const TGIS_Point &_ptg) override;
  TGIS_Point3D FromGeocs3D(const TGIS_Point3D &_ptg) override;
  // Unit to metres, the projection's inverse, the datum shift to WGS 84; and back. Error starts at
  // 0 and takes the projection's code when it fails.
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) override;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) override;
  // The run's points through the datum shift one by one, then through the projection at once.
  void FromWGSRun(std::span<TGIS_CSRunPoint> _run) override;
  void ToWGSRun(std::span<TGIS_CSRunPoint> _run) override;
  // A projection that projects its axes apart, on a datum without a shift.
  bool ConvertsAxesApart() override;
  // By corners, rays or the boundary as the extent asks; Error 103 and the empty extent
  // (1.7e308, 1.7e308, -1.7e308, -1.7e308) when no sample converts.
  TGIS_Extent ExtentFromWGS(const TGIS_Extent &_extent) override;
  TGIS_Extent ExtentToWGS(const TGIS_Extent &_extent) override;

private:
  // The valid area of the projection, made on first use and kept with the projection object.
  TGIS_CSValidArea &ValidArea();

  TGIS_CSGeographicCoordinateSystem *FGeocs = nullptr;
  TGIS_CSUnits *FUnits = nullptr;
  mutable std::unique_ptr<TGIS_CSProjAbstract> FProjection;
  std::unique_ptr<TGIS_CSValidArea> FValidArea;
  TGIS_CSProjParametersInternal FProjectionParams;
  TGIS_CSProjParameterSet FProjectionParamsSet;
  int32_t FProjectionEPSG = 0;
};
