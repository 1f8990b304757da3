/*
 * Moves points in place between a coordinate system's own ellipsoid and WGS 84. Construction looks
 * up both ellipsoids, then Setup turns the raw values A to J into shifts, scale and matrices,
 * which the const point methods only read. The geocentric kinds convert to Earth-centred
 * coordinates on one ellipsoid, shift, rotate or scale there, and convert back on the other; the
 * offset kinds add to the coordinates directly. FromWGS3D_Ref undoes the steps of ToWGS3D_Ref in
 * reverse order.
 */
#include "gis/cs/GisCsTransform.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/cs/GisCsEllipsoid.h"

#include <utility>

namespace {

constexpr int32_t WGS84EllipsoidCode = 7030;

struct TVector
{
  double X, Y, Z;
};

TVector Multiply(const TGIS_Matrix &_m, double _x, double _y, double _z)
{
  return {_m[0][0] * _x + _m[0][1] * _y + _m[0][2] * _z,
          _m[1][0] * _x + _m[1][1] * _y + _m[1][2] * _z,
          _m[2][0] * _x + _m[2][1] * _y + _m[2][2] * _z};
}

// The small-angle rotation matrix of the position-vector convention; the coordinate-frame one
// is its transpose.
TGIS_Matrix RotationMatrix(double _rx, double _ry, double _rz, bool _frame)
{
  // The angles must be small and in radians, as the sine is taken as the angle and the cosine as
  // 1. With _rz = 0.00001 the point (1000000, 0, 0) gets Y = 10, or -10 in the frame convention.
  TGIS_Matrix m = {{{1, -_rz, _ry}, {_rz, 1, -_rx}, {-_ry, _rx, 1}}};
  if (_frame)
    for (int i = 0; i < 3; ++i)
      for (int j = i + 1; j < 3; ++j)
        std::swap(m[i][j], m[j][i]);
  return m;
}

TGIS_Matrix Transposed(const TGIS_Matrix &_m)
{
  TGIS_Matrix t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      t[i][j] = _m[j][i];
  return t;
}

// The adjugate over the determinant. The rotation matrices have the determinant
// 1 + rX² + rY² + rZ², never 0.
TGIS_Matrix Inverse(const TGIS_Matrix &_m)
{
  // The indices run cyclically, which already puts in the alternating sign: for (0, 1) the result
  // is m12 * m20 - m10 * m22, the negated minor.
  const auto cofactor = [&_m](int r, int c) {
    const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
    return _m[r1][c1] * _m[r2][c2] - _m[r1][c2] * _m[r2][c1];
  };
  const double det = _m[0][0] * cofactor(0, 0) + _m[0][1] * cofactor(0, 1) + _m[0][2] * cofactor(0, 2);
  TGIS_Matrix inverse;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      inverse[i][j] = cofactor(j, i) / det;
  return inverse;
}

} // namespace

// ----- TGIS_CSTransformAbstract -----

TGIS_CSTransformAbstract::TGIS_CSTransformAbstract(const TGIS_CSTransformDefinition &_definition)
    : TGIS_CSAbstract(_definition.EPSG, _definition.WKT),
      FEllipsoid(_definition.Ellipsoid),
      FNumber(_definition.Number),
      FArea(_definition.Area),
      FA(_definition.A), FB(_definition.B), FC(_definition.C), FD(_definition.D), FE(_definition.E),
      FF(_definition.F), FG(_definition.G), FH(_definition.H), FI(_definition.I), FJ(_definition.J)
{
  const TGIS_CSEllipsoidList *ellipsoids = GisCSEllipsoidListInstance();
  oEllipsoid = ellipsoids->ByEPSG(FEllipsoid);
  // An unknown ellipsoid code ends construction here, so the point methods use oEllipsoid without
  // a null test.
  if (!oEllipsoid)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_PRJ_ELLIPSOID_NOEXIST), QString(), FEllipsoid);
  oEllipsoidWGS = ellipsoids->ByEPSG(WGS84EllipsoidCode);
}

// The common part is taken from any source, the transformation values only from another
// transformation. The ellipsoid pointers are copied, so both objects then refer to the same
// ellipsoids. Values derived by Setup, such as dX, are not touched here.
void TGIS_CSTransformAbstract::Assign(const TGIS_CSAbstract &_source)
{
  if (&_source == this)
    return;
  TGIS_CSAbstract::Assign(_source);
  const auto *source = dynamic_cast<const TGIS_CSTransformAbstract *>(&_source);
  if (!source)
    return;
  FEllipsoid = source->FEllipsoid;
  FNumber = source->FNumber;
  FArea = source->FArea;
  FA = source->FA;
  FB = source->FB;
  FC = source->FC;
  FD = source->FD;
  FE = source->FE;
  FF = source->FF;
  FG = source->FG;
  FH = source->FH;
  FI = source->FI;
  FJ = source->FJ;
  oEllipsoid = source->oEllipsoid;
  oEllipsoidWGS = source->oEllipsoidWGS;
}

// ----- 9603 -----

TGIS_CSTransformGeocentricTranslations::TGIS_CSTransformGeocentricTranslations(
    const TGIS_CSTransformDefinition &_definition)
    : TGIS_CSTransformKind(_definition, 9603)
{
  Setup();
}

void TGIS_CSTransformGeocentricTranslations::Setup()
{
  dX = FA;
  dY = FB;
  dZ = FC;
}

void TGIS_CSTransformGeocentricTranslations::ToWGS3D_Ref(TGIS_Point3D &_ptg) const
{
  // From here until the last call _ptg holds geocentric X, Y and Z, not longitude, latitude and
  // height, so the shifts must lie between the two conversions.
  oEllipsoid->ToGeocentric_Ref(_ptg);
  _ptg.X += dX;
  _ptg.Y += dY;
  _ptg.Z += dZ;
  oEllipsoidWGS->ToGeodetic_Ref(_ptg);
}

void TGIS_CSTransformGeocentricTranslations::FromWGS3D_Ref(TGIS_Point3D &_ptg) const
{
  oEllipsoidWGS->ToGeocentric_Ref(_ptg);
  _ptg.X -= dX;
  _ptg.Y -= dY;
  _ptg.Z -= dZ;
  oEllipsoid->ToGeodetic_Ref(_ptg);
}

// ----- 9606 and 9607: one implementation, the frame convention's rotation transposed -----

TGIS_CSTransformPositionVector7Params::TGIS_CSTransformPositionVector7Params(
    const TGIS_CSTransformDefinition &_definition)
    : TGIS_CSTransformPositionVector7Params(_definition, false)
{
}

TGIS_CSTransformPositionVector7Params::TGIS_CSTransformPositionVector7Params(
    const TGIS_CSTransformDefinition &_definition, bool _frame)
    : TGIS_CSTransformKind(_definition, _frame ? 9607 : 9606), bFrame(_frame)
{
  Setup();
}

void TGIS_CSTransformPositionVector7Params::Setup()
{
  dX = FA;
  dY = FB;
  dZ = FC;
  rX = FD;
  rY = FE;
  rZ = FF;
  // G is a plain fraction, not parts per million: 0.000002 gives the factor 1.000002.
  dM = 1 + FG;
  arFwd = RotationMatrix(rX, rY, rZ, bFrame);
  // A true inverse, because the transpose of a small-angle matrix is only close to it. With rZ =
  // 0.00001 alone, matrix times transpose has 1 + 1e-10 on the diagonal, about 0.6 mm at the
  // Earth's radius.
  arInv = Inverse(arFwd);
}

void TGIS_CSTransformPositionVector7Params::ToWGS3D_Ref(TGIS_Point3D &_ptg) const
{
  oEllipsoid->ToGeocentric_Ref(_ptg);
  // The product goes into a separate vector because each result needs all three old coordinates.
  const TVector r = Multiply(arFwd, _ptg.X, _ptg.Y, _ptg.Z);
  _ptg.X = dX + dM * r.X;
  _ptg.Y = dY + dM * r.Y;
  _ptg.Z = dZ + dM * r.Z;
  oEllipsoidWGS->ToGeodetic_Ref(_ptg);
}

void TGIS_CSTransformPositionVector7Params::FromWGS3D_Ref(TGIS_Point3D &_ptg) const
{
  oEllipsoidWGS->ToGeocentric_Ref(_ptg);
  // The translation was added last, so it comes off before the rotation is undone. Dividing by the
  // scale afterwards is equivalent, as a uniform scale and a matrix can change places.
  const TVector r = Multiply(arInv, _ptg.X - dX, _ptg.Y - dY, _ptg.Z - dZ);
  _ptg.X = r.X / dM;
  _ptg.Y = r.Y / dM;
  _ptg.Z = r.Z / dM;
  oEllipsoid->ToGeodetic_Ref(_ptg);
}

TGIS_CSTransformCoordinateFrameRotation::TGIS_CSTransformCoordinateFrameRotation(
    const TGIS_CSTransformDefinition &_definition)
    : TGIS_CSTransformPositionVector7Params(_definition, true)
{
}

// ----- 9618 and 9619: one implementation, the two-dimensional kind without the height -----

TGIS_CSTransformGeographicalAndHighOffsets::TGIS_CSTransformGeographicalAndHighOffsets(
    const TGIS_CSTransformDefinition &_definition)
    : TGIS_CSTransformGeographicalAndHighOffsets(_definition, true)
{
}

TGIS_CSTransformGeographicalAndHighOffsets::TGIS_CSTransformGeographicalAndHighOffsets(
    const TGIS_CSTransformDefinition &_definition, bool _height)
    : TGIS_CSTransformKind(_definition, _height ? 9618 : 9619), bHeight(_height)
{
  Setup();
}

void TGIS_CSTransformGeographicalAndHighOffsets::Setup()
{
  // A and B are crossed: A is the latitude offset and goes to Y, B the longitude offset and goes
  // to X. With A = 0.00001 and B = 0.00002 the point (1, 0.5) moves to (1.00002, 0.50001).
  dX = FB;
  dY = FA;
  dZ = FC;
}

void TGIS_CSTransformGeographicalAndHighOffsets::ToWGS3D_Ref(TGIS_Point3D &_ptg) const
{
  _ptg.X += dX;
  _ptg.Y += dY;
  // The two-dimensional kind passes the height through unchanged, even when C holds a value.
  if (bHeight)
    _ptg.Z += dZ;
}

void TGIS_CSTransformGeographicalAndHighOffsets::FromWGS3D_Ref(TGIS_Point3D &_ptg) const
{
  _ptg.X -= dX;
  _ptg.Y -= dY;
  if (bHeight)
    _ptg.Z -= dZ;
}

TGIS_CSTransformGeographicalOffsets::TGIS_CSTransformGeographicalOffsets(
    const TGIS_CSTransformDefinition &_definition)
    : TGIS_CSTransformGeographicalAndHighOffsets(_definition, false)
{
}

// ----- 9636 -----

TGIS_CSTransformMolodenskiBadekas::TGIS_CSTransformMolodenskiBadekas(const TGIS_CSTransformDefinition &_definition)
    : TGIS_CSTransformKind(_definition, 9636)
{
  Setup();
}

void TGIS_CSTransformMolodenskiBadekas::Setup()
{
  dX = FA;
  dY = FB;
  dZ = FC;
  rX = FD;
  rY = FE;
  rZ = FF;
  dM = 1 + FG;
  // Stands in for 1 / dM. The product of both factors is 1 - FG², so with FG = 0.00001 a point
  // 1000 km from the pivot returns about 0.1 mm off.
  dMInv = 1 - FG;
  pX = FH;
  pY = FI;
  pZ = FJ;
  // This kind is fixed to the coordinate-frame convention. The transpose below equals the same
  // matrix built with all three angles negated.
  arFwd = RotationMatrix(rX, rY, rZ, true);
  arInv = Transposed(arFwd);
}

void TGIS_CSTransformMolodenskiBadekas::ToWGS3D_Ref(TGIS_Point3D &_ptg) const
{
  oEllipsoid->ToGeocentric_Ref(_ptg);
  // Rotation and scale act on the offset from the pivot (pX, pY, pZ), so a point at the pivot
  // itself is moved by the translation alone.
  const TVector r = Multiply(arFwd, _ptg.X - pX, _ptg.Y - pY, _ptg.Z - pZ);
  _ptg.X = pX + dM * r.X + dX;
  _ptg.Y = pY + dM * r.Y + dY;
  _ptg.Z = pZ + dM * r.Z + dZ;
  oEllipsoidWGS->ToGeodetic_Ref(_ptg);
}

void TGIS_CSTransformMolodenskiBadekas::FromWGS3D_Ref(TGIS_Point3D &_ptg) const
{
  oEllipsoidWGS->ToGeocentric_Ref(_ptg);
  // Signs of rotations and scale reversed: an inverse to second order in the parameters.
  const TVector r = Multiply(arInv, _ptg.X - pX - dX, _ptg.Y - pY - dY, _ptg.Z - pZ - dZ);
  // Only the pivot is added back, since the translation already came off before the rotation.
  _ptg.X = pX + dMInv * r.X;
  _ptg.Y = pY + dMInv * r.Y;
  _ptg.Z = pZ + dMInv * r.Z;
  oEllipsoid->ToGeodetic_Ref(_ptg);
}
