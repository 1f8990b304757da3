#pragma once

#include "gis/core/GisTypes.h"
#include "gis/cs/GisCsBase.h"

#include <memory>
#include <span>

class TGIS_ShapePolygon;

// The distance DistanceFromCS gives when a point cannot be brought into the working system.
inline constexpr double GIS_CS_DISTANCE_FAILED = 1.7e308;

// A point of a run converted at once, and whether it converted.
struct TGIS_CSRunPoint
{
  TGIS_Point Point;
  bool Converted = false;
};

// The common base of geographic, projected and unknown coordinate systems. Every conversion between
// two systems passes through one pivot: WGS 84 geographic coordinates, X longitude and Y latitude in
// radians, Z a height in metres (M carried along); each kind only knows its way to and from that
// pivot. Failures never raise: the result code of the last conversion is kept in Error (0 success;
// other values from a projection, 100 for a point outside its domain, 103 for an extent with no
// convertible part), and a result returned with a failure carries no meaning.
//
// Systems of the catalogues and the shared unknown system belong to them; a system made with a
// constructor belongs to its maker. A conversion writes the Error of the systems involved, so one
// system must not convert on two threads at once.
class TGIS_CSCoordinateSystem : public TGIS_CSAbstract
{
public:
  TGIS_CSCoordinateSystem() = default;
  TGIS_CSCoordinateSystem(int32_t _epsg, const QString &_wkt);

  QString FullWKT() const { return GetFullWKT(); }
  // FullWKT laid out on indented lines: a line break after every "[" and ",", one before every "]".
  QString PrettyWKT() const;
  int32_t Error() const { return FError; }
  // Callers clear it before a conversion whose outcome they read afterwards.
  void SetError(int32_t _value) { FError = _value; }
  // True when the official axis order puts latitude (northing) first; no conversion consults it.
  bool ReversedCoordinates() const { return FReversedCoordinates; }
  void SetReversedCoordinates(bool _value) { FReversedCoordinates = _value; }
  TGIS_Extent ValidityExtentWGS() const { return GetValidityExtentWGS(); }
  TGIS_Extent ValidityExtent() { return GetValidityExtent(); }

  // Takes over the code and name, and from another coordinate system its Error and axis order.
  void Assign(const TGIS_CSAbstract &_source) override;

protected:
  virtual QString GetFullWKT() const;
  // The whole globe in radians.
  virtual TGIS_Extent GetValidityExtentWGS() const;
  // ExtentFromWGS of the validity extent in WGS 84.
  virtual TGIS_Extent GetValidityExtent();

public:
  // The outline of the area the system can represent, one ring, in WGS 84 radians (_wgs) or in the
  // system's own coordinates; the base has none (nil). The caller owns the polygon.
  virtual std::unique_ptr<TGIS_ShapePolygon> GetBoundaryShape(bool _wgs);

  // Between own coordinates and those of the system's geographic system; the base copies.
  virtual TGIS_Point ToGeocs(const TGIS_Point &_ptg);
  virtual TGIS_Point3D ToGeocs3D(const TGIS_Point3D &_ptg);
  virtual TGIS_Point FromGeocs(const TGIS_Point &_ptg);
  virtual TGIS_Point3D FromGeocs3D(const TGIS_Point3D &_ptg);
  // In place, own coordinates to the pivot and back; the base leaves the point alone.
  virtual void ToWGS3D_Ref(TGIS_Point3D &_ptg);
  virtual void FromWGS3D_Ref(TGIS_Point3D &_ptg);
  // FromWGS and ToWGS of each point of a run in place, with the same results; a point converted
  // when it left Error not positive and raised no std::exception. Error is left as the run's last
  // point left it. The base converts the points one by one; a projected system hands the run to
  // its projection at once.
  virtual void FromWGSRun(std::span<TGIS_CSRunPoint> _run);
  virtual void ToWGSRun(std::span<TGIS_CSRunPoint> _run);
  // Whether, within the validity extent, FromWGS gives an X that depends on the longitude alone and
  // a Y that depends on the latitude alone, both non-decreasing: then the extreme coordinates of
  // points converted are those of the points with the extreme longitudes and latitudes. The base is
  // not sure.
  virtual bool ConvertsAxesApart() { return false; }
  // An extent in pivot radians to own coordinates and back. Every kind gives its own; the base
  // gives the no extent.
  virtual TGIS_Extent ExtentFromWGS(const TGIS_Extent &_extent);
  virtual TGIS_Extent ExtentToWGS(const TGIS_Extent &_extent);

  // Same code; two systems of code 0 are the same. False for nil.
  bool IsSame(const TGIS_CSCoordinateSystem *_cs) const;
  // Both codes non-zero and different.
  bool CanConvert(const TGIS_CSCoordinateSystem *_cs) const;
  bool CanConvertEx(const TGIS_CSCoordinateSystem *_cs) const;

  // 2D through the 3D operations with Z = 0 and M = 0.
  TGIS_Point ToWGS(const TGIS_Point &_ptg);
  TGIS_Point FromWGS(const TGIS_Point &_ptg);
  TGIS_Point3D ToWGS3D(const TGIS_Point3D &_ptg);
  TGIS_Point3D FromWGS3D(const TGIS_Point3D &_ptg);

  // A point given in _cs into this system, and one of this system into _cs. Nothing is converted,
  // and Error not touched, when either system is missing or has code 0 or both have one code;
  // otherwise the Error of both systems starts at 0, so that an earlier failure is never taken for
  // one of this conversion.
  TGIS_Point FromCS(TGIS_CSCoordinateSystem *_cs, const TGIS_Point &_ptg);
  TGIS_Point3D FromCS3D(TGIS_CSCoordinateSystem *_cs, const TGIS_Point3D &_ptg);
  TGIS_Point ToCS(TGIS_CSCoordinateSystem *_cs, const TGIS_Point &_ptg);
  TGIS_Point3D ToCS3D(TGIS_CSCoordinateSystem *_cs, const TGIS_Point3D &_ptg);

  // An extent given in _cs into this system, and one of this system into _cs. The whole-world extent
  // stands for the whole globe; a pivot extent reaching past the globe is taken as the globe. After
  // a failure (Error non-zero) the result is the no extent.
  TGIS_Extent ExtentFromCS(TGIS_CSCoordinateSystem *_cs, const TGIS_Extent &_extent);
  TGIS_Extent ExtentToCS(TGIS_CSCoordinateSystem *_cs, const TGIS_Extent &_extent);

  // The area where this system and _cs are both valid, in this system's coordinates: nil when
  // either has no boundary or the boundaries do not meet. The caller owns the polygon.
  std::unique_ptr<TGIS_ShapePolygon> BoundingPolygon(TGIS_CSCoordinateSystem *_cs);

  // Metres on the ellipsoid between two points of this system.
  double Distance(const TGIS_Point &_ptg1, const TGIS_Point &_ptg2);
  // Metres on the ellipsoid of this system's geographic system between _ptg1 given in _cs1 and _ptg2
  // given in _cs2: -1 when a system is missing or any of the three has code 0,
  // GIS_CS_DISTANCE_FAILED (with Error set) when a point cannot be converted.
  double DistanceFromCS(TGIS_CSCoordinateSystem *_cs1, const TGIS_Point &_ptg1, TGIS_CSCoordinateSystem *_cs2,
                        const TGIS_Point &_ptg2);

  // FullWKT or PrettyWKT into a text file: CR LF after every line, the system's ANSI code page, no
  // byte-order mark; an existing file is replaced. A file that cannot be written raises, naming
  // _nameInErrors when given (the file a temporary one at _path is to replace), else _path.
  void SaveAsWKTFile(const QString &_path, const QString &_nameInErrors = QString()) const;
  void SaveAsPrettyWKTFile(const QString &_path) const;

protected:
  int32_t FError = 0;
  bool FReversedCoordinates = false;
};
