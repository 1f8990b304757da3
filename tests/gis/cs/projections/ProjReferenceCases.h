#pragma once

// Checks of projections against tables recorded with PROJ (see each fixture file's header for its
// command): a case names the table, the projection's registration code, the datum whose ellipsoid
// matches the command's, the parameters, and what the table can check.

#include "ProjFixtures.h"

#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsProjList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

// What the inverse is checked against.
enum TInverseCheck {
  // The table "<name>_inverse".
  InverseTable,
  // The forward table read backwards: PROJ has no inverse for the case, ours has.
  InverseOfForwardTable,
  // The class has no inverse: an inverse call changes neither the point nor Error.
  NoInverse,
};

struct TReferenceCase
{
  const char *Table;
  int32_t Code;   // looked up in the projection list; aliases included on purpose
  int32_t Datum;  // whose ellipsoid matches the PROJ command's
  std::function<void(TGIS_CSProjAbstract &)> Setup;
  // Every word of it must be in the table's command; a word without "=" stands for that name with any value.
  const char *ProjForm = nullptr;
  // Metres: 1e-6 for closed forms, 1e-4 where the forward iterates.
  double ForwardTolerance = 1e-6;
  TInverseCheck Inverse = InverseTable;
  // Radians.
  double InverseTolerance = 1e-9;
  // Metres the recorded northing of a point on the equator may be off: PROJ's spherical transverse
  // Mercator takes the arc cosine of a value all but 1 there and records up to 10 cm where the
  // northing is 0 (the class's exact value is checked against the closed form instead); 0: none.
  double EquatorNorthingOfProj = 0;
};

inline std::unique_ptr<TGIS_CSProjAbstract> MakeReferenceProjection(const TReferenceCase &_case)
{
  const TGIS_CSProjAbstract *prototype = GisCSProjListInstance()->ByEPSG(_case.Code);
  if (!prototype)
    return nullptr;
  std::unique_ptr<TGIS_CSProjAbstract> proj = prototype->CreateCopy();
  _case.Setup(*proj);
  proj->SetDatum(GisCSDatumListInstance()->ByEPSG(_case.Datum));
  return proj;
}

// The difference of two longitudes, a whole turn apart or not.
inline double LongitudeDifference(double _a, double _b)
{
  return std::remainder(_a - _b, 2 * std::numbers::pi);
}

inline void CheckProjForm(const TReferenceCase &_case)
{
  if (!_case.ProjForm)
    return;
  const QString command = ReadProjFixtureCommand(QString::fromLatin1(_case.Table) + QStringLiteral("_forward"));
  const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString &wanted : QString::fromLatin1(_case.ProjForm).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    // "+proj=bonne" must be there as it is; "+lat_1" with any value.
    const bool found = std::any_of(words.begin(), words.end(), [&](const QString &word) {
      return word == wanted || (!wanted.contains(QLatin1Char('=')) && word.startsWith(wanted + QLatin1Char('=')));
    });
    EXPECT_TRUE(found) << _case.Table << ": " << wanted.toStdString() << " not in " << command.toStdString();
  }
}

inline void CheckForward(const TReferenceCase &_case)
{
  CheckProjForm(_case);
  const auto rows = ReadProjFixture(QString::fromLatin1(_case.Table) + QStringLiteral("_forward"));
  ASSERT_GE(rows.size(), 20u) << _case.Table;
  const auto proj = MakeReferenceProjection(_case);
  ASSERT_NE(proj, nullptr) << _case.Code;
  for (const TProjFixtureRow &row : rows) {
    TGIS_Point3D p{row.Lon * Deg, row.Lat * Deg, 0, 0};
    proj->Project3D_Ref(p);
    EXPECT_EQ(proj->Error(), 0) << _case.Table << ": " << row.Lon << " " << row.Lat;
    EXPECT_NEAR(p.X, row.E, _case.ForwardTolerance) << _case.Table << ": " << row.Lon << " " << row.Lat;
    const double northingTolerance = row.Lat == 0 ? std::max(_case.ForwardTolerance, _case.EquatorNorthingOfProj)
                                                  : _case.ForwardTolerance;
    EXPECT_NEAR(p.Y, row.N, northingTolerance) << _case.Table << ": " << row.Lon << " " << row.Lat;
  }
}

inline void CheckInverse(const TReferenceCase &_case)
{
  const auto proj = MakeReferenceProjection(_case);
  ASSERT_NE(proj, nullptr) << _case.Code;
  if (_case.Inverse == NoInverse) {
    EXPECT_FALSE(proj->IsRevertible()) << _case.Table;
    TGIS_Point3D p{1234.5, -678.9, 3, 4};
    proj->Project3D_Ref(p);  // sets Error to 0
    const int32_t error = proj->Error();
    p = {1234.5, -678.9, 3, 4};
    proj->Unproject3D_Ref(p);
    EXPECT_EQ(p.X, 1234.5);
    EXPECT_EQ(p.Y, -678.9);
    EXPECT_EQ(proj->Error(), error);
    return;
  }
  EXPECT_TRUE(proj->IsRevertible()) << _case.Table;
  const char *suffix = _case.Inverse == InverseTable ? "_inverse" : "_forward";
  const auto rows = ReadProjFixture(QString::fromLatin1(_case.Table) + QString::fromLatin1(suffix));
  ASSERT_GE(rows.size(), 20u) << _case.Table;
  for (const TProjFixtureRow &row : rows) {
    TGIS_Point3D p{row.E, row.N, 0, 0};
    proj->Unproject3D_Ref(p);
    EXPECT_EQ(proj->Error(), 0) << _case.Table << ": " << row.E << " " << row.N;
    EXPECT_NEAR(LongitudeDifference(p.X, row.Lon * Deg), 0, _case.InverseTolerance)
        << _case.Table << ": " << row.E << " " << row.N;
    EXPECT_NEAR(p.Y, row.Lat * Deg, _case.InverseTolerance) << _case.Table << ": " << row.E << " " << row.N;
  }
}

inline std::string ReferenceCaseName(const ::testing::TestParamInfo<TReferenceCase> &_info)
{
  return _info.param.Table;
}

// Failure messages name the table instead of dumping the case's bytes.
inline void PrintTo(const TReferenceCase &_case, std::ostream *_os)
{
  *_os << _case.Table;
}
