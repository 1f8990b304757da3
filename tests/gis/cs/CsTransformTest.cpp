/*
 * Checks the datum shifts that take longitude, latitude and height on a source ellipsoid to WGS 84
 * and back. Forward results are compared with positions recorded from PROJ, reverse ones by
 * sending a grid of points there and back, and the kinds with each other where their formulas
 * should coincide. Angles are in radians and heights in metres, with longitude in X and latitude
 * in Y. Each test builds its own transformations through Make or a definition, so the tests share
 * nothing but constants.
 */
#include "gis/cs/GisCsTransform.h"

#include "gis/core/GisException.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {


struct TParams
{
  // The meaning depends on the kind. For the geocentric ones the first three are shifts in metres,
  // the next three rotations in radians, then the scale difference as a ratio and the rotation
  // centre in metres. For the geographic ones the first two are latitude and longitude offsets in
  // radians and the third a height.
  double A = 0, B = 0, C = 0, D = 0, E = 0, F = 0, G = 0, H = 0, I = 0, J = 0;
};

template <class Kind>
std::unique_ptr<TGIS_CSTransformAbstract> Make(int32_t _ellipsoid, const TParams &_p)
{
  // The code -1, number 1 and area 0 are fillers that play no part in the conversion. An ellipsoid
  // code that is not known makes the constructor throw.
  return std::make_unique<Kind>(TGIS_CSTransformDefinition{-1, QStringLiteral("Test"), _ellipsoid, 1, 0, _p.A, _p.B,
                                                           _p.C, _p.D, _p.E, _p.F, _p.G, _p.H, _p.I, _p.J});
}

// Position on the source datum and on WGS 84 (degrees, metres), recorded with PROJ: latitude and
// longitude with cs2cs (+towgs84 on the source ellipsoid), heights and the conventions cs2cs does
// not offer with cct pipelines (+proj=cart, +proj=helmert or +proj=molobadekas, +inv +proj=cart).
struct TShiftCase
{
  double Lon, Lat, H;
  double WLon, WLat, WH;
};

void ExpectShifts(const TGIS_CSTransformAbstract &_t, const TShiftCase (&_cases)[3])
{
  for (const auto &c : _cases) {
    // The 5 is a measure that no shift may touch, checked at the end of the loop.
    const TGIS_Point3D w = _t.ToWGS3D({c.Lon * Deg, c.Lat * Deg, c.H, 5});
    // 1e-9 rad is about 6 mm on the ground. It has to exceed the 7.3e-10 rad error of the
    // closed-form conversion described below.
    EXPECT_NEAR(w.X, c.WLon * Deg, 1e-9) << c.Lon;
    EXPECT_NEAR(w.Y, c.WLat * Deg, 1e-9) << c.Lat;
    EXPECT_NEAR(w.Z, c.WH, 0.01) << c.H;
    EXPECT_EQ(w.M, 5);
  }
}

// Largest change of a point sent forward and back, in radians and metres. Each way passes once
// through the closed-form geocentric-to-geodetic conversion, whose error peaks at 7.3e-10 rad of
// latitude and 5.5 mm of height, so an exact step comes back within twice that.
struct TRoundTrip
{
  double Angle = 0, Height = 0;
};

TRoundTrip RoundTrip(const TGIS_CSTransformAbstract &_t)
{
  TRoundTrip worst;
  // The grid leaves out the poles, where longitude is undefined, and the 180 degree meridian,
  // where a wrap from 180 to -180 would look like an error of a full turn.
  for (double lat = -80; lat <= 80; lat += 10)
    for (double lon = -170; lon <= 170; lon += 20) {
      const TGIS_Point3D p{lon * Deg, lat * Deg, 250, 0};
      const TGIS_Point3D q = _t.FromWGS3D(_t.ToWGS3D(p));
      worst.Angle = std::max({worst.Angle, std::fabs(q.X - p.X), std::fabs(q.Y - p.Y)});
      worst.Height = std::max(worst.Height, std::fabs(q.Z - p.Z));
    }
  return worst;
}

// All seven values are nonzero, so a dropped term shows. Both rotation conventions use the same
// set and must arrive at different positions.
const TParams DHDN{598.1, 73.7, 418.2, 0.202 * ArcSecond, 0.045 * ArcSecond, -2.455 * ArcSecond, 6.7 * Ppm};

} // namespace

TEST(CsTransform, GeocentricTranslationsAgreeWithProj)
{
  // cs2cs +proj=longlat +ellps=intl +towgs84=-145.7,-249.1,1.5 +to +proj=longlat +datum=WGS84
  const TShiftCase cases[] = {
      {13.4, 52.5, 100, 13.396929031941, 52.500636425296, 173.332684790716},
      {7, 47.5, 0, 6.996954147640, 47.500350459838, 84.311371522024},
      {10, 50, 1000, 9.996931754691, 50.000485226811, 1078.574773473665},
  };
  const auto t = Make<TGIS_CSTransformGeocentricTranslations>(7022, {-145.7, -249.1, 1.5});
  EXPECT_EQ(t->Method(), 9603);
  ExpectShifts(*t, cases);
  const TRoundTrip back = RoundTrip(*t);
  // Twice the conversion error is 1.46e-9 rad and 11 mm, so 2e-9 and 0.02 leave a little room and
  // no more. The same limits serve for every kind with an exact reverse step.
  EXPECT_LT(back.Angle, 2e-9);
  EXPECT_LT(back.Height, 0.02);
}

TEST(CsTransform, PositionVectorAgreesWithProjAndInvertsExactly)
{
  // cs2cs +proj=longlat +ellps=bessel +towgs84=598.1,73.7,418.2,0.202,0.045,-2.455,6.7
  //   +to +proj=longlat +datum=WGS84
  const TShiftCase cases[] = {
      {13.4, 52.5, 100, 13.398258472664, 52.498595279595, 140.964076892473},
      {7, 47.5, 0, 6.999259594373, 47.499134110685, 54.350975354202},
      {10, 50, 1000, 9.998813993458, 49.998857443185, 1048.970990374684},
  };
  const auto t = Make<TGIS_CSTransformPositionVector7Params>(7004, DHDN);
  EXPECT_EQ(t->Method(), 9606);
  ExpectShifts(*t, cases);
  const TRoundTrip back = RoundTrip(*t);
  EXPECT_LT(back.Angle, 2e-9);
  EXPECT_LT(back.Height, 0.02);
}

TEST(CsTransform, CoordinateFrameAgreesWithProjAndInvertsExactly)
{
  // cct +proj=pipeline +step +proj=cart +ellps=bessel +step +proj=helmert +x=598.1 +y=73.7
  //   +z=418.2 +rx=0.202 +ry=0.045 +rz=-2.455 +s=6.7 +convention=coordinate_frame
  //   +step +inv +proj=cart +ellps=WGS84
  const TShiftCase cases[] = {
      {13.4, 52.5, 100, 13.399770948620, 52.498593607419, 140.962399265729},
      {7, 47.5, 0, 7.000747323178, 47.499145240204, 54.355090053752},
      {10, 50, 1000, 10.000313632196, 49.998862575337, 1048.972334174439},
  };
  const auto t = Make<TGIS_CSTransformCoordinateFrameRotation>(7004, DHDN);
  EXPECT_EQ(t->Method(), 9607);
  // With the parameters of the position vector test the first longitude is 13.39977 instead of
  // 13.39826 degrees, because the rotations count the other way.
  ExpectShifts(*t, cases);
  const TRoundTrip back = RoundTrip(*t);
  EXPECT_LT(back.Angle, 2e-9);
  EXPECT_LT(back.Height, 0.02);
}

TEST(CsTransform, ConventionsDifferBySignOfTheRotations)
{
  TParams opposite = DHDN;
  // Just the rotations change sign; shifts and scale mean the same in both conventions.
  opposite.D = -DHDN.D;
  opposite.E = -DHDN.E;
  opposite.F = -DHDN.F;
  const auto frame = Make<TGIS_CSTransformCoordinateFrameRotation>(7004, DHDN);
  const auto vector = Make<TGIS_CSTransformPositionVector7Params>(7004, DHDN);
  const auto vectorOpposite = Make<TGIS_CSTransformPositionVector7Params>(7004, opposite);
  const TGIS_Point3D p{0.3, 0.8, 100, 0};
  const TGIS_Point3D f = frame->ToWGS3D(p);
  // Shows that the rotations matter at this point. Without it the agreement below could also come
  // from rotations that are ignored.
  EXPECT_GT(std::fabs(f.X - vector->ToWGS3D(p).X), 1e-7);
  const TGIS_Point3D v = vectorOpposite->ToWGS3D(p);
  // Both kinds should build the same matrix here, so the tolerance covers rounding alone.
  EXPECT_NEAR(f.X, v.X, 1e-15);
  EXPECT_NEAR(f.Y, v.Y, 1e-15);
  EXPECT_NEAR(f.Z, v.Z, 1e-8);
}

TEST(CsTransform, SevenParametersWithoutRotationAndScaleAreATranslation)
{
  const TParams shift{-87, -98, -121};
  const auto seven = Make<TGIS_CSTransformPositionVector7Params>(7022, shift);
  const auto three = Make<TGIS_CSTransformGeocentricTranslations>(7022, shift);
  const TGIS_Point3D p{-0.05, 0.7, 30, 0};
  const TGIS_Point3D a = seven->ToWGS3D(p), b = three->ToWGS3D(p);
  EXPECT_NEAR(a.X, b.X, 1e-15);
  EXPECT_NEAR(a.Y, b.Y, 1e-15);
  EXPECT_NEAR(a.Z, b.Z, 1e-8);
}

TEST(CsTransform, MolodenskiBadekasAgreesWithProj)
{
  // cct +proj=pipeline +step +proj=cart +ellps=intl +step +proj=molobadekas +x=-270.933
  //   +y=115.599 +z=-360.226 +rx=-5.266 +ry=-1.238 +rz=2.381 +s=-5.109 +px=2464351.59
  //   +py=-5783466.61 +pz=974809.81 +convention=coordinate_frame +step +inv +proj=cart +ellps=WGS84
  const TShiftCase cases[] = {
      {13.4, 52.5, 100, 13.400063695469, 52.499295844170, 10.833837602288},
      {7, 47.5, 0, 6.999874851510, 47.499034370761, -94.239069532603},
      {10, 50, 1000, 9.999954968553, 49.999165279000, 907.782591591589},
  };
  // The last three values are the geocentric point about which the rotation and scale act. The
  // rotations follow the coordinate frame signs, as in the command above.
  const TParams p{-270.933, 115.599, -360.226, -5.266 * ArcSecond, -1.238 * ArcSecond, 2.381 * ArcSecond,
                  -5.109 * Ppm, 2464351.59, -5783466.61, 974809.81};
  const auto t = Make<TGIS_CSTransformMolodenskiBadekas>(7022, p);
  EXPECT_EQ(t->Method(), 9636);
  // Forward results are all that is compared here, since the reverse step of this kind is
  // approximate and has its own test below.
  ExpectShifts(*t, cases);
}

TEST(CsTransform, MolodenskiBadekasAtTheCentreIsTheFrameRotation)
{
  // The centre coordinates are left out and so zero, which puts the centre of rotation at the
  // origin. Subtracting it and adding it back then changes nothing, and the plain frame rotation
  // remains.
  const auto mb = Make<TGIS_CSTransformMolodenskiBadekas>(7004, {598.1, 73.7, 418.2, DHDN.D, DHDN.E, DHDN.F});
  const auto frame = Make<TGIS_CSTransformCoordinateFrameRotation>(7004, {598.1, 73.7, 418.2, DHDN.D, DHDN.E, DHDN.F});
  const TGIS_Point3D p{0.2, 0.9, 50, 0};
  const TGIS_Point3D a = mb->ToWGS3D(p), b = frame->ToWGS3D(p);
  EXPECT_NEAR(a.X, b.X, 1e-15);
  EXPECT_NEAR(a.Y, b.Y, 1e-15);
  EXPECT_NEAR(a.Z, b.Z, 1e-8);

}

TEST(CsTransform, OnlyTheSevenParameterKindsInvertExactly)
{
  // Rotations of a milliradian make the second-order terms of the approximate reverse step
  // metres large, far above the conversions' own error.
  const TParams large{100, -50, 20, 1e-3, -2e-3, 1.5e-3, 1e-4};
  for (const auto &exact : {Make<TGIS_CSTransformPositionVector7Params>(7004, large),
                            Make<TGIS_CSTransformCoordinateFrameRotation>(7004, large)}) {
    const TRoundTrip back = RoundTrip(*exact);
    EXPECT_LT(back.Angle, 2e-9) << exact->Method();
    EXPECT_LT(back.Height, 0.02) << exact->Method();
  }
  const TRoundTrip approximate = RoundTrip(*Make<TGIS_CSTransformMolodenskiBadekas>(7004, large));
  // The angle is turned into metres with an Earth radius of about 6.4e6 m. A rotation of 2e-3 has
  // a second-order term of 4e-6, about 26 m, well over the lower limit. A reverse step with the
  // wrong sign would miss by kilometres and break the upper one.
  EXPECT_GT(approximate.Angle * 6.4e6 + approximate.Height, 1.0);
  EXPECT_LT(approximate.Angle * 6.4e6 + approximate.Height, 500.0);
}

TEST(CsTransform, GeographicOffsets)
{
  const double a = -8.72664625997164e-05, b = 2.13318019688196e-05;
  const TGIS_Point3D p{0.1, 0.2, 30, 4};

  // The height of 12 is given on purpose: method 9619 has to ignore it, so the height stays 30,
  // while 9618 below turns it into 42.
  const auto offsets = Make<TGIS_CSTransformGeographicalOffsets>(7022, {a, b, 12});
  EXPECT_EQ(offsets->Method(), 9619);
  const TGIS_Point3D w = offsets->ToWGS3D(p);
  // The offsets are stored latitude first but points hold longitude first, so the second parameter
  // goes to X and the first to Y.
  EXPECT_DOUBLE_EQ(w.X, 0.1 + b);
  EXPECT_DOUBLE_EQ(w.Y, 0.2 + a);
  EXPECT_EQ(w.Z, 30);
  EXPECT_EQ(w.M, 4);
  const TGIS_Point3D back = offsets->FromWGS3D(w);
  EXPECT_DOUBLE_EQ(back.X, 0.1);
  EXPECT_DOUBLE_EQ(back.Y, 0.2);

  const auto withHeight = Make<TGIS_CSTransformGeographicalAndHighOffsets>(7022, {a, b, 12});
  EXPECT_EQ(withHeight->Method(), 9618);
  const TGIS_Point3D h = withHeight->ToWGS3D(p);
  EXPECT_DOUBLE_EQ(h.X, 0.1 + b);
  EXPECT_DOUBLE_EQ(h.Y, 0.2 + a);
  EXPECT_EQ(h.Z, 42);
  // Exact comparison works because 30, 12 and 42 are whole numbers that a double holds without
  // rounding.
  EXPECT_EQ(withHeight->FromWGS3D(h).Z, 30);
}

TEST(CsTransform, PlanePointsGoThroughAtHeightZero)
{
  const auto t = Make<TGIS_CSTransformPositionVector7Params>(7004, DHDN);
  const TGIS_Point w = t->ToWGS({0.2, 0.9});
  const TGIS_Point3D flat = t->ToWGS3D({0.2, 0.9, 0, 0});
  const TGIS_Point3D high = t->ToWGS3D({0.2, 0.9, 9000, 0});
  EXPECT_EQ(w.X, flat.X);
  EXPECT_EQ(w.Y, flat.Y);
  // Height affects the horizontal result, since the shift is made in geocentric space. A plane
  // point is therefore right for the ellipsoid surface, not for a place 9000 m up.
  EXPECT_NE(w.Y, high.Y);
  // The way back starts from height 0 again, not from the height the forward step produced. The
  // plane round trip is compared with this, not with the original point.
  const TGIS_Point3D flatBack = t->FromWGS3D({w.X, w.Y, 0, 0});
  const TGIS_Point back = t->FromWGS(w);
  EXPECT_EQ(back.X, flatBack.X);
  EXPECT_EQ(back.Y, flatBack.Y);
}

TEST(CsTransform, StoredParametersAndAssign)
{
  // The ten parameters have different values, so a mix-up between first and last would show. The
  // name comes back with underscores for its spaces.
  const auto t = std::make_unique<TGIS_CSTransformPositionVector7Params>(
      TGIS_CSTransformDefinition{1234, QStringLiteral("A to WGS 84"), 7031, 3, 1272, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(t->EPSG(), 1234);
  EXPECT_EQ(t->WKT(), QStringLiteral("A_to_WGS_84"));
  EXPECT_EQ(t->EllipsoidEPSG(), 7031);  // kept as given; the alias leads to WGS 84
  EXPECT_EQ(t->Number(), 3);
  EXPECT_EQ(t->AreaEPSG(), 1272);
  EXPECT_EQ(t->A(), 1);
  EXPECT_EQ(t->J(), 10);

  // Assign gives the entry the other's definition, conversion included.
  const auto target = Make<TGIS_CSTransformPositionVector7Params>(7022, {1, 1, 1});
  const auto source = Make<TGIS_CSTransformPositionVector7Params>(7004, DHDN);
  target->Assign(*source);
  EXPECT_EQ(target->EPSG(), source->EPSG());
  EXPECT_EQ(target->EllipsoidEPSG(), 7004);
  EXPECT_EQ(target->G(), DHDN.G);
  const TGIS_Point3D p{0.2, 0.9, 10, 0};
  // Exact equality shows that the conversion was rebuilt for ellipsoid 7004 and the new
  // parameters, not just the stored fields copied.
  EXPECT_EQ(target->ToWGS3D(p).Y, source->ToWGS3D(p).Y);
  // Assigning an entry to itself must leave it usable, with the same result as before.
  target->Assign(*target);
  EXPECT_EQ(target->ToWGS3D(p).Y, source->ToWGS3D(p).Y);
}

TEST(CsTransform, UnknownEllipsoidRaisesTheKernelError)
{
  try {
    // The error comes at construction, so an entry with an unknown ellipsoid never exists and no
    // conversion has to deal with one.
    Make<TGIS_CSTransformGeocentricTranslations>(9999, {1, 2, 3});
    FAIL() << "no error";
  } catch (const EGIS_Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("0200 Ellipsoid \"9999\" not found."));
    // The code is also available as a number, so a handler need not parse the message.
    EXPECT_EQ(e.RefCode, 9999);
  }
}
