/*
 * Checks the polynomial transform that is fitted to pairs of source and destination points, and
 * its ".trn" text form. A transform gets its points through AddPoint or from a file, Prepare
 * computes the fit of a given order, and only then do Transform and Untransform move a point.
 * Without a valid fit they return the point as it came and set error 102. The file tests write
 * small ini files to a temporary folder, load them and look at the points, the fit or the
 * rewritten text.
 */
#include "gis/core/GisUtilsFileNames.h"
#include "gis/viewer/GisTransformPolynomial.h"
#include "platform/rtl/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A ".trn" file of the lines (CR LF joined) in a temporary folder.
class TrnFolder
{
public:
  // Ends the last line with CR LF as well and replaces a file of the same name. The returned path
  // is valid as long as this object lives, because the temporary folder is deleted with it.
  QString Write(const QString &_name, const QStringList &_lines)
  {
    const QString path = folder.filePath(_name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return path;
  }
  // Only builds the path and does not create the file, so it also serves for a file that must be
  // missing.
  QString Path(const QString &_name) const { return folder.filePath(_name); }
  static QString Read(const QString &_path)
  {
    QFile file(_path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
  }

private:
  QTemporaryDir folder;
};

// A gdaltransform record (tests/fixtures/raster/gcp-*.txt, see COMMANDS.txt): the control points,
// and points taken forward (pixel to map) and back (-i) with the results.
struct TGcpRecord
{
  // In each array the first two numbers are the point put in and the last two the point expected
  // out. For Inverse the input is therefore a map position and the result a pixel.
  std::vector<std::array<double, 4>> Gcps, Forward, Inverse;
};

// A line counts only if it has exactly five parts: a tag and four numbers. Other lines and unknown
// tags are passed over. If the file cannot be opened, the record comes back empty, which the
// caller has to check.
TGcpRecord ReadGcpRecord(const QString &_name)
{
  TGcpRecord record;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/raster/") + _name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << _name.toStdString();
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QStringList parts = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 5)
      continue;
    const std::array<double, 4> v{parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble(), parts[4].toDouble()};
    if (parts[0] == QLatin1String("gcp"))
      record.Gcps.push_back(v);
    else if (parts[0] == QLatin1String("fwd"))
      record.Forward.push_back(v);
    else if (parts[0] == QLatin1String("inv"))
      record.Inverse.push_back(v);
  }
  return record;
}

// The tolerance scales with the expected value but never falls below that for a value of 1. With
// 1e-6, an expected 500000 may be off by 0.5, and an expected 0 by 0.000001.
void ExpectRelative(double _actual, double _expected, double _relative)
{
  EXPECT_NEAR(_actual, _expected, std::max(std::abs(_expected), 1.0) * _relative);
}

} // namespace

// Fits of GDAL's gdaltransform: first order on 4 points (least squares), second order on 8 and
// third order on 12 points in UTM-sized coordinates, both directions.
TEST(TransformPolynomialTest, FitsAgreeWithGdaltransform)
{
  struct TCase
  {
    const char *File;
    TGIS_PolynomialOrder Order;
    double Relative;
  };
  // The higher orders get a wider tolerance than the first order, whose results must agree a
  // thousand times more closely.
  const TCase cases[] = {{"gcp-order1.txt", gisPolynomialOrderFirst, 1e-9},
                         {"gcp-order2.txt", gisPolynomialOrderSecond, 1e-6},
                         {"gcp-order3.txt", gisPolynomialOrderThird, 1e-6}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    const TGcpRecord record = ReadGcpRecord(QString::fromLatin1(c.File));
    // Stops here when the record could not be read; with empty lists the loops below would check
    // nothing.
    ASSERT_FALSE(record.Gcps.empty());
    TGIS_TransformPolynomial transform;
    for (std::size_t i = 0; i < record.Gcps.size(); ++i) {
      const auto &g = record.Gcps[i];
      transform.AddPoint({g[0], g[1]}, {g[2], g[3]}, int32_t(i + 1));
    }
    // Must succeed before the points are compared, since an unfitted transform hands back its
    // input.
    ASSERT_TRUE(transform.Prepare(c.Order));
    EXPECT_EQ(transform.Error(), 0);
    // Each record has more points than the polynomial has terms (4 for 3, 8 for 6, 12 for 10), so
    // the fit cannot pass through all of them and some residual remains.
    EXPECT_GT(transform.RMS(), 0);
    for (const auto &f : record.Forward) {
      const TGIS_Point p = transform.Transform({f[0], f[1]});
      ExpectRelative(p.X, f[2], c.Relative);
      ExpectRelative(p.Y, f[3], c.Relative);
    }
    for (const auto &f : record.Inverse) {
      const TGIS_Point p = transform.Untransform({f[0], f[1]});
      ExpectRelative(p.X, f[2], c.Relative);
      ExpectRelative(p.Y, f[3], c.Relative);
    }
  }
}

// Where a fit stops: as many points as terms is exact, fewer is 101, collinear points are 100.
TEST(TransformPolynomialTest, FitOutcomes)
{
  struct TCase
  {
    const char *Name;
    std::vector<TGIS_Point> Src;
    bool Prepared;
    int32_t Error;
  };
  // A first-order polynomial has three terms per axis, so three points are just enough. The last
  // case repeats the collinear one at projected size, where steps of 1 are tiny beside 5500000 and
  // rounding could hide that the points lie on one line.
  const TCase cases[] = {
      {"three points", {{0, 0}, {10, 0}, {0, 10}}, true, 0},
      {"two points", {{0, 0}, {10, 0}}, false, 101},
      {"collinear", {{0, 0}, {1, 1}, {2, 2}}, false, 100},
      {"collinear projected", {{500000, 5500000}, {500001, 5500001}, {500002, 5500002}, {500003, 5500003}}, false, 100},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TGIS_TransformPolynomial transform;
    // All destinations come from x * 2 + 5 and y * 3 - 1, so the right answer is known: (3, 4)
    // gives 3 * 2 + 5 = 11 and 4 * 3 - 1 = 11.
    for (const TGIS_Point &p : c.Src)
      transform.AddPoint(p, {p.X * 2 + 5, p.Y * 3 - 1}, 0);
    EXPECT_EQ(transform.Prepare(gisPolynomialOrderFirst), c.Prepared);
    EXPECT_EQ(transform.Error(), c.Error);
    EXPECT_TRUE(transform.MustSave());
    if (c.Prepared) {
      EXPECT_EQ(transform.RMS(), 0);
      const TGIS_Point p = transform.Transform({3, 4});
      EXPECT_NEAR(p.X, 11, 1e-12);
      EXPECT_NEAR(p.Y, 11, 1e-12);
      const TGIS_Point q = transform.Untransform({11, 11});
      EXPECT_NEAR(q.X, 3, 1e-12);
      EXPECT_NEAR(q.Y, 4, 1e-12);
    } else {
      // A failed fit leaves this huge value as the RMS, so it cannot be mistaken for a good one.
      EXPECT_EQ(transform.RMS(), 1.7e308);
      const TGIS_Point p = transform.Transform({3, 4});
      EXPECT_EQ(p.X, 3);
      EXPECT_EQ(p.Y, 4);
      // The attempt to transform replaces the reason for the failed fit, 100 or 101, with 102.
      // Error must therefore be read before any point is transformed.
      EXPECT_EQ(transform.Error(), 102);
      transform.Untransform({3, 4});
      EXPECT_EQ(transform.Error(), 102);
    }
  }
}

// An inactive point takes no part in the fit nor in the RMS; 3D points keep Z and M.
TEST(TransformPolynomialTest, InactivePointsAnd3D)
{
  // The three active points follow 2x + 1 and 3y + 1. The fourth would belong at (11, 16) but is
  // sent to (999, -999), so the RMS could not be 0 if it took part. It still counts in
  // PointsCount.
  TGIS_TransformPolynomial transform;
  transform.AddPoint({0, 0}, {1, 1}, 1);
  transform.AddPoint({10, 0}, {21, 1}, 2);
  transform.AddPoint({0, 10}, {1, 31}, 3);
  transform.AddPoint({5, 5}, {999, -999}, 4, false);
  ASSERT_TRUE(transform.Prepare(gisPolynomialOrderFirst));
  EXPECT_EQ(transform.RMS(), 0);
  EXPECT_EQ(transform.PointsCount(), 4);

  TGIS_Point3D p{1, 2, 7, 9};
  // Changes the point in place: (1, 2) becomes (3, 7), and the inverse call below brings the same
  // object back.
  transform.Transform3D_Ref(p);
  EXPECT_NEAR(p.X, 3, 1e-12);
  EXPECT_NEAR(p.Y, 7, 1e-12);
  EXPECT_EQ(p.Z, 7);
  EXPECT_EQ(p.M, 9);
  transform.Untransform3D_Ref(p);
  EXPECT_NEAR(p.X, 1, 1e-12);
  EXPECT_NEAR(p.Y, 2, 1e-12);
  EXPECT_EQ(p.Z, 7);
  EXPECT_EQ(p.M, 9);

  // Sets the value that point 0 already has. The call alone discards the fit, and Prepare would
  // have to run again.
  transform.SetPointSrc(0, {0, 0});
  EXPECT_EQ(transform.Transform({1, 2}).X, 1) << "a changed point drops the fit";
  EXPECT_EQ(transform.Error(), 102);
  // Indexes start at 0, so with four points 4 is the first one out of range.
  EXPECT_THROW(transform.GetPointSrc(4), EListError);
}

// Which files give a polynomial: the Method word decides, in any case.
TEST(TransformPolynomialTest, LoadTransformFileByMethod)
{
  TrnFolder folder;
  // The fields are number, source X and Y, destination X and Y, and the active flag. These three
  // points give 100 + 2x and 200 + 2y, so (5, 5) must land on (110, 210).
  const QStringList points{QStringLiteral("Point1=1;0;0;100;200;YES"), QStringLiteral("Point2=2;10;0;120;200;YES"),
                           QStringLiteral("Point3=3;0;10;100;220;YES")};
  struct TCase
  {
    const char *Method;
    bool Gives;
  };
  const TCase cases[] = {{nullptr, false}, {"Affine", false}, {"Polynomial", true}, {"polynomial", true}};
  int n = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Method ? c.Method : "(none)");
    QStringList lines{QStringLiteral("[VarovEDE Rectify]"), QStringLiteral("Order=1")};
    // A null Method leaves the line out entirely, which is a different case from an unknown word.
    if (c.Method)
      lines << QStringLiteral("Method=") + QString::fromLatin1(c.Method);
    const QString path = folder.Write(QStringLiteral("m%1.trn").arg(++n), lines + points);
    std::unique_ptr<TGIS_Transform> transform = LoadTransformFile(path);
    ASSERT_EQ(transform != nullptr, c.Gives);
    if (!transform)
      continue;
    // Loading has already run the fit from "Order=1", so Transform works without a call to
    // Prepare, and a freshly loaded transform has nothing to save.
    EXPECT_TRUE(transform->Active());
    EXPECT_FALSE(transform->MustSave());
    const TGIS_Point p = transform->Transform({5, 5});
    EXPECT_NEAR(p.X, 110, 1e-9);
    EXPECT_NEAR(p.Y, 210, 1e-9);
  }
  EXPECT_TRUE(LoadTransformFile(folder.Path(QStringLiteral("missing.trn"))) == nullptr);
}

// The point list ends at the first entry that is not six fields; a flag of NO, FALSE or 0 keeps
// the point inactive; "," reads as the decimal separator too; 999 keys at most.
TEST(TransformPolynomialTest, LoadReadsPointsUntilTheListEnds)
{
  TrnFolder folder;
  struct TCase
  {
    const char *Name;
    QStringList Points;
    int32_t Count;
    int32_t Inactive;
  };
  // In the first two cases Point2 is malformed, so Point3 is not read although it is complete, and
  // one point remains. In the third, "no", "False" and "0" make three points inactive, while
  // "Active" is none of the refused words and leaves the fourth active.
  const TCase cases[] = {
      {"five fields end the list",
       {QStringLiteral("Point1=1;0;0;0;0;YES"), QStringLiteral("Point2=2;1;0;1;0"), QStringLiteral("Point3=3;0;1;0;1;YES")},
       1, 0},
      {"an empty field ends the list",
       {QStringLiteral("Point1=1;0;0;0;0;YES"), QStringLiteral("Point2=2;1;;1;0;YES"), QStringLiteral("Point3=3;0;1;0;1;YES")},
       1, 0},
      {"flags",
       {QStringLiteral("Point1=1;0;0;0;0;no"), QStringLiteral("Point2=2;1;0;1;0;False"), QStringLiteral("Point3=3;0;1;0;1;0"),
        QStringLiteral("Point4=4;1,5;1;1,5;1;Active")},
       4, 3},
  };
  int n = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = folder.Write(QStringLiteral("p%1.trn").arg(++n),
                                      QStringList{QStringLiteral("[VarovEDE Rectify]"), QStringLiteral("Method=Polynomial")} +
                                          c.Points);
    std::unique_ptr<TGIS_Transform> loaded = LoadTransformFile(path);
    // The cast gives null both for a failed load and for another kind of transform, so the next
    // check covers both.
    auto *transform = dynamic_cast<TGIS_TransformPolynomial *>(loaded.get());
    ASSERT_NE(transform, nullptr);
    ASSERT_EQ(transform->PointsCount(), c.Count);
    int32_t inactive = 0;
    for (int32_t i = 0; i < c.Count; ++i)
      inactive += transform->GetPointActive(i) ? 0 : 1;
    EXPECT_EQ(inactive, c.Inactive);
    EXPECT_EQ(transform->Transform({1, 1}).X, 1) << "no Order: no fit";
  }
  // "p3.trn" is the file the loop wrote for the third case. Its fourth point has the source X
  // "1,5", which must read as 1.5.
  const std::unique_ptr<TGIS_Transform> last = LoadTransformFile(folder.Path(QStringLiteral("p3.trn")));
  EXPECT_EQ(static_cast<TGIS_TransformPolynomial *>(last.get())->GetPointSrc(3).X, 1.5);

  // Writes one point more than the limit of 999. For i = 10 the line is
  // "Point10=10;10;3;10;3;YES", as 10 % 7 is 3. Order 7 does not stop the load; the points are
  // there, but no fit is made.
  QStringList many{QStringLiteral("[VarovEDE Rectify]"), QStringLiteral("Method=Polynomial"), QStringLiteral("Order=7")};
  for (int i = 1; i <= 1000; ++i)
    many << QStringLiteral("Point%1=%1;%1;%2;%1;%2;YES").arg(i).arg(i % 7);
  std::unique_ptr<TGIS_Transform> big = LoadTransformFile(folder.Write(QStringLiteral("big.trn"), many));
  auto *bigPoly = static_cast<TGIS_TransformPolynomial *>(big.get());
  EXPECT_EQ(bigPoly->PointsCount(), 999);
  EXPECT_EQ(bigPoly->Transform({3, 3}).X, 3) << "order 7: no fit";
  // The points map onto themselves, so it is the error code that tells a missing fit from an exact
  // one.
  EXPECT_EQ(bigPoly->Error(), 102);
}

// Text, NaN or infinity where a number belongs is a conversion error naming the file and key.
TEST(TransformPolynomialTest, BadNumbersRaiseTheConversionError)
{
  TrnFolder folder;
  // The bad field is a coordinate in the first three and the point number in the last. Point1 is
  // good in each file, so the message has to name Point2, the key that failed.
  const char *values[] = {"Point2=2;1;zero;1;0;YES", "Point2=2;1;nan;1;0;YES", "Point2=2;1;inf;1;0;YES",
                          "Point2=x;1;0;1;0;YES"};
  int n = 0;
  for (const char *value : values) {
    SCOPED_TRACE(value);
    const QString path = folder.Write(QStringLiteral("bad%1.trn").arg(++n),
                                      {QStringLiteral("[VarovEDE Rectify]"), QStringLiteral("Method=Polynomial"),
                                       QStringLiteral("Point1=1;0;0;0;0;YES"), QString::fromLatin1(value)});
    // Reaching the line after the load means that no exception came, which is reported as a
    // failure of its own. The loop then goes on with the next value.
    try {
      LoadTransformFile(path);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
      EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("Point2"))) << e.Message().toStdString();
    }
  }
}

// Saving writes the definition with "." numbers, NO for inactive points, removes stale point keys
// up to the first gap, keeps other keys, and backs the old file up.
TEST(TransformPolynomialTest, SaveRewritesTheSection)
{
  TrnFolder folder;
  // The old file holds points 1 to 5 and 7. Saving two points overwrites 1 and 2 and deletes 3, 4
  // and 5. The deletion stops at the missing 6, so Point7 stays.
  const QString path = folder.Write(
      QStringLiteral("save.trn"),
      {QStringLiteral("[VarovEDE Rectify]"), QStringLiteral("Method=Polynomial"), QStringLiteral("Order=1"),
       QStringLiteral("Point1=1;0;0;0;0;YES"), QStringLiteral("Point2=2;1;0;1;0;YES"), QStringLiteral("Point3=3;0;1;0;1;YES"),
       QStringLiteral("Point4=4;1;1;1;1;YES"), QStringLiteral("Point5=5;2;1;2;1;YES"), QStringLiteral("Point7=7;2;2;2;2;YES"),
       QStringLiteral("Extra=kept"), QStringLiteral("[Other]"), QStringLiteral("Key=value")});
  // Built from scratch and not loaded from the file, so whatever survives of the old text was kept
  // by SaveToFile itself.
  TGIS_TransformPolynomial transform;
  transform.AddPoint({0.1, 1234567.125}, {-2.5, 1e-7}, 11);
  transform.AddPoint({3, 4}, {5, 6}, 12, false);
  transform.SetActive(false);
  transform.SetCuttingPolygon(QStringLiteral("POLYGON((0 0,1 0,1 1,0 0))"));
  transform.SaveToFile(path);
  EXPECT_FALSE(transform.MustSave());

  const QString text = TrnFolder::Read(path);
  EXPECT_TRUE(text.contains(QStringLiteral("Point1=11;0.1;1234567.125;-2.5;1E-7;YES"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Point2=12;3;4;5;6;NO")));
  for (const char *gone : {"Point3=", "Point4=", "Point5="})
    EXPECT_FALSE(text.contains(QString::fromLatin1(gone))) << gone;
  EXPECT_TRUE(text.contains(QStringLiteral("Point7=7;2;2;2;2;YES"))) << "keys after a gap stay";
  EXPECT_TRUE(text.contains(QStringLiteral("Extra=kept")));
  EXPECT_TRUE(text.contains(QStringLiteral("Key=value")));
  EXPECT_TRUE(text.contains(QStringLiteral("Active=NO")));
  EXPECT_TRUE(text.contains(QStringLiteral("CuttingPolygon=POLYGON((0 0,1 0,1 1,0 0))")));
  EXPECT_TRUE(QFile::exists(GisBackupFileName(path)));

  std::unique_ptr<TGIS_Transform> reloaded = LoadTransformFile(path);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_FALSE(reloaded->Active());
  auto *poly = static_cast<TGIS_TransformPolynomial *>(reloaded.get());
  // The Point7 left in the file is not picked up: reading stops at the missing Point3.
  EXPECT_EQ(poly->PointsCount(), 2);
  // Exact comparison is possible because 1234567.125 has an exact binary form.
  EXPECT_EQ(poly->GetPointSrc(0).Y, 1234567.125);
  EXPECT_FALSE(poly->GetPointActive(1));

  // Active again: the key goes.
  reloaded->SetActive(true);
  // An active transform is stored by leaving the key out, so saving has to remove the "Active=NO"
  // written earlier.
  reloaded->SaveToFile(path);
  EXPECT_FALSE(TrnFolder::Read(path).contains(QStringLiteral("Active=")));
}
