#pragma once

#include "gis/core/GisTypes.h"
#include "gis/cs/GisCsBase.h"
#include "gis/cs/GisCsWGSConversions.h"

#include <array>

class TGIS_CSEllipsoid;

using TGIS_Matrix = std::array<std::array<double, 3>, 3>;

// What defines a transformation, whatever its kind: the code (below 0 for an automatic one), the
// name, the code of the source datum's ellipsoid, the variant number, the area of use and the ten
// parameters A .. J (lengths in metres, angles in radians, the scale as a difference from 1).
struct TGIS_CSTransformDefinition
{
  int32_t EPSG = 0;
  QString WKT;
  int32_t Ellipsoid = 0;
  int32_t Number = 0;
  int32_t Area = 0;
  double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, G = 0, H = 0, I = 0, J = 0;
};

// A datum transformation: moves geodetic positions (X longitude and Y latitude in radians,
// Z height in metres; M passes unchanged) from the frame of one ellipsoid to WGS 84 and back.
// Its ten parameters A .. J are kept as given. Each kind is one EPSG method; its working values
// are derived once, so a conversion allocates nothing and may run on any thread.
class TGIS_CSTransformAbstract : public TGIS_CSAbstract, public TGIS_CSWGSConversions<TGIS_CSTransformAbstract>
{
public:
  // EGIS_Exception when the ellipsoid catalogue has no entry for the definition's ellipsoid.
  explicit TGIS_CSTransformAbstract(const TGIS_CSTransformDefinition &_definition);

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

protected:
  int32_t FMethod = 0;
  int32_t FEllipsoid;
  int32_t FNumber;
  int32_t FArea;
  double FA, FB, FC, FD, FE, FF, FG, FH, FI, FJ;
  const TGIS_CSEllipsoid *oEllipsoid;
  const TGIS_CSEllipsoid *oEllipsoidWGS;
};

// The common part of the kinds: the method code, and the working values derived by TKind::Setup,
// which the kind's constructor calls once its own fields are set and Assign calls again.
template <class TKind>
class TGIS_CSTransformKind : public TGIS_CSTransformAbstract
{
public:
  void Assign(const TGIS_CSAbstract &_source) override
  {
    TGIS_CSTransformAbstract::Assign(_source);
    static_cast<TKind *>(this)->Setup();
  }

protected:
  TGIS_CSTransformKind(const TGIS_CSTransformDefinition &_definition, int32_t _method)
      : TGIS_CSTransformAbstract(_definition)
  {
    FMethod = _method;
  }
};

// 9603: geocentric translations.
class TGIS_CSTransformGeocentricTranslations : public TGIS_CSTransformKind<TGIS_CSTransformGeocentricTranslations>
{
public:
  explicit TGIS_CSTransformGeocentricTranslations(const TGIS_CSTransformDefinition &_definition);
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) const override;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) const override;

private:
  friend TGIS_CSTransformKind;
  void Setup();

  double dX, dY, dZ;
};

// 9606: seven parameters, position-vector rotation convention; the reverse step is exact.
class TGIS_CSTransformPositionVector7Params : public TGIS_CSTransformKind<TGIS_CSTransformPositionVector7Params>
{
public:
  explicit TGIS_CSTransformPositionVector7Params(const TGIS_CSTransformDefinition &_definition);
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) const override;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) const override;

protected:
  // _frame: the coordinate-frame convention, whose rotation matrix is the transpose.
  TGIS_CSTransformPositionVector7Params(const TGIS_CSTransformDefinition &_definition, bool _frame);

private:
  friend TGIS_CSTransformKind;
  void Setup();

  bool bFrame;
  double dX, dY, dZ, rX, rY, rZ, dM;
  TGIS_Matrix arFwd, arInv;
};

// 9607: seven parameters, coordinate-frame rotation convention; the reverse step is exact.
class TGIS_CSTransformCoordinateFrameRotation : public TGIS_CSTransformPositionVector7Params
{
public:
  explicit TGIS_CSTransformCoordinateFrameRotation(const TGIS_CSTransformDefinition &_definition);
};

// 9618: offsets of latitude (A), longitude (B) and height (C), without the ellipsoids.
class TGIS_CSTransformGeographicalAndHighOffsets
    : public TGIS_CSTransformKind<TGIS_CSTransformGeographicalAndHighOffsets>
{
public:
  explicit TGIS_CSTransformGeographicalAndHighOffsets(const TGIS_CSTransformDefinition &_definition);
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) const override;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) const override;

protected:
  // !_height: the two-dimensional kind, which leaves the height as it is.
  TGIS_CSTransformGeographicalAndHighOffsets(const TGIS_CSTransformDefinition &_definition, bool _height);

private:
  friend TGIS_CSTransformKind;
  void Setup();

  bool bHeight;
  double dX, dY, dZ;
};

// 9619: offsets of latitude (A) and longitude (B); the height does not change.
class TGIS_CSTransformGeographicalOffsets : public TGIS_CSTransformGeographicalAndHighOffsets
{
public:
  explicit TGIS_CSTransformGeographicalOffsets(const TGIS_CSTransformDefinition &_definition);
};

// 9636: Molodensky-Badekas, coordinate-frame rotations about the evaluation point (H, I, J). The
// reverse step reverses the signs of rotations and scale, so it inverts only to second order.
class TGIS_CSTransformMolodenskiBadekas : public TGIS_CSTransformKind<TGIS_CSTransformMolodenskiBadekas>
{
public:
  explicit TGIS_CSTransformMolodenskiBadekas(const TGIS_CSTransformDefinition &_definition);
  void ToWGS3D_Ref(TGIS_Point3D &_ptg) const override;
  void FromWGS3D_Ref(TGIS_Point3D &_ptg) const override;

private:
  friend TGIS_CSTransformKind;
  void Setup();

  double dX, dY, dZ, rX, rY, rZ, dM, dMInv, pX, pY, pZ;
  TGIS_Matrix arFwd, arInv;
};
