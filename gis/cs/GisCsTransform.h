#pragma once

#include "gis/core/GisTypes.h"
#include "gis/cs/GisCsBase.h"

#include <array>

class TGIS_CSEllipsoid;

using TGIS_Matrix = std::array<std::array<double, 3>, 3>;

// A datum transformation: moves geodetic positions (X longitude and Y latitude in radians,
// Z height in metres; M passes unchanged) from the frame of one ellipsoid to WGS 84 and back.
// Its ten parameters A .. J are kept as given: lengths in metres, angles in radians, the scale as
// a difference from 1. Each kind is one EPSG method; its working values are derived once, so a
// conversion allocates nothing and may run on any thread.
class TGIS_CSTransformAbstract : public TGIS_CSAbstract
{
public:
  // EGIS_Exception when the ellipsoid catalogue has no entry for _ellipsoid.
  TGIS_CSTransformAbstract(int32_t _epsg, const QString &_wkt, int32_t _ellipsoid, int32_t _number, int32_t _area,
                           double _a, double _b, double _c, double _d, double _e, double _f, double _g,
                           double _h, double _i, double _j);

  int32_t Method() const { return FMethod; }
  int32_t EllipsoidEPSG() const { return FEllipsoid; }
  int32_t Number() const { return FNumber; }
  int32_t AreaEPSG() const { return FArea; }
  double A() const { return FA; }
  double B() const { return FB; }
  double C() const { return FC; }
  double D() const { return FD; }
  double E() const { return FE; }
  double F() const { return FF; }
  double G() const { return FG; }
  double H() const { return FH; }
  double I() const { return FI; }
  double J() const { return FJ; }

  // Takes over the source's code, name, ellipsoid, number, area and parameters; the entry keeps
  // its kind (and method code) and derives its working values again from the new parameters.
  void Assign(const TGIS_CSAbstract &_source) override;

  virtual void ToWGS3D_Ref(TGIS_Point3D &_ptg) const = 0;
  virtual void FromWGS3D_Ref(TGIS_Point3D &_ptg) const = 0;

  // A 2D position goes through with height 0.
  TGIS_Point ToWGS(const TGIS_Point &_ptg) const;
  TGIS_Point FromWGS(const TGIS_Point &_ptg) const;
  TGIS_Point3D ToWGS3D(const TGIS_Point3D &_ptg) const;
  TGIS_Point3D FromWGS3D(const TGIS_Point3D &_ptg) const;

protected:
  int32_t FMethod = 0;
  int32_t FEllipsoid;
  int32_t FNumber;
  int32_t FArea;
  double FA, FB, FC, FD, FE, FF, FG, FH, FI, FJ;
  const TGIS_CSEllipsoid *oEllipsoid;
  const TGIS_CSEllipsoid *oEllipsoidWGS;
};

// The argument list shared by the kinds' constructors (the base constructor's).
#define GIS_CS_TRANSFORM_ARGS                                                                              \
  int32_t _epsg, const QString &_wkt, int32_t _ellipsoid, int32_t _number, int32_t _area, double _a,       \
      double _b, double _c, double _d, double _e, double _f, double _g, double _h, double _i, double _j

// 9603: geocentric translations.
class TGIS_CSTransformGeocentricTranslations : public TGIS_CSTransformAbstract
{
public:
  explicit TGIS_CSTransformGeocentricTranslations(GIS_CS_TRANSFORM_ARGS);
  void Assign(const TGIS_CSAbstract &_source) override;
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) const override;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) const override;

private:
  void Setup();

  double dX, dY, dZ;
};

// 9606: seven parameters, position-vector rotation convention; the reverse step is exact.
class TGIS_CSTransformPositionVector7Params : public TGIS_CSTransformAbstract
{
public:
  explicit TGIS_CSTransformPositionVector7Params(GIS_CS_TRANSFORM_ARGS);
  void Assign(const TGIS_CSAbstract &_source) override;
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) const override;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) const override;

protected:
  // _frame: the coordinate-frame convention, whose rotation matrix is the transpose.
  TGIS_CSTransformPositionVector7Params(GIS_CS_TRANSFORM_ARGS, bool _frame);

private:
  void Setup();

  bool bFrame;
  double dX, dY, dZ, rX, rY, rZ, dM;
  TGIS_Matrix arFwd, arInv;
};

// 9607: seven parameters, coordinate-frame rotation convention; the reverse step is exact.
class TGIS_CSTransformCoordinateFrameRotation : public TGIS_CSTransformPositionVector7Params
{
public:
  explicit TGIS_CSTransformCoordinateFrameRotation(GIS_CS_TRANSFORM_ARGS);
};

// 9618: offsets of latitude (A), longitude (B) and height (C), without the ellipsoids.
class TGIS_CSTransformGeographicalAndHighOffsets : public TGIS_CSTransformAbstract
{
public:
  explicit TGIS_CSTransformGeographicalAndHighOffsets(GIS_CS_TRANSFORM_ARGS);
  void Assign(const TGIS_CSAbstract &_source) override;
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) const override;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) const override;

private:
  void Setup();

  double dX, dY, dZ;
};

// 9619: offsets of latitude (A) and longitude (B); the height does not change.
class TGIS_CSTransformGeographicalOffsets : public TGIS_CSTransformAbstract
{
public:
  explicit TGIS_CSTransformGeographicalOffsets(GIS_CS_TRANSFORM_ARGS);
  void Assign(const TGIS_CSAbstract &_source) override;
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) const override;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) const override;

private:
  void Setup();

  double dX, dY;
};

// 9636: Molodensky-Badekas, coordinate-frame rotations about the evaluation point (H, I, J). The
// reverse step reverses the signs of rotations and scale, so it inverts only to second order.
class TGIS_CSTransformMolodenskiBadekas : public TGIS_CSTransformAbstract
{
public:
  explicit TGIS_CSTransformMolodenskiBadekas(GIS_CS_TRANSFORM_ARGS);
  void Assign(const TGIS_CSAbstract &_source) override;
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) const override;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) const override;

private:
  void Setup();

  double dX, dY, dZ, rX, rY, rZ, dM, dMInv, pX, pY, pZ;
  TGIS_Matrix arFwd, arInv;
};

