/*
 * Builds polygons and lines from a text fixture and checks the measures they compute against the
 * values recorded beside them. The reader turns each line of the file into a shape, a part, a set
 * of expected measures or a clip case, and every line after a shape line belongs to that shape.
 * Each test reads the file again, so the two share no state. Comparisons go through one relative
 * tolerance, so large and small shapes are judged alike.
 */
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapePolygon.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

// Areas, centroids and lengths of polygons and lines, and of their clipped copies, against GDAL's
// answers recorded in tests/fixtures/kinds/measures.txt (the commands are in COMMANDS.txt there).

namespace {

struct OracleClip
{
  TGIS_Extent rectangle;
  double measure;
};

struct OracleShape
{
  std::unique_ptr<TGIS_Shape> shape;
  double area = 0;
  TGIS_Point centroid{0, 0};
  double length = 0;
  std::vector<OracleClip> clips;
};

// Starts at word 1 because word 0 is the record's keyword. Text that is no number becomes 0, so a
// shape line gives a 0 that nothing reads.
std::vector<double> oracleNumbers(const QStringList &words)
{
  std::vector<double> numbers;
  for (qsizetype i = 1; i < words.size(); ++i)
    numbers.push_back(words[i].toDouble());
  return numbers;
}

std::vector<OracleShape> readMeasuresOracle()
{
  std::vector<OracleShape> shapes;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/kinds/measures.txt"));
  // An unreadable file gives an empty list, which the tests reject by its size before they loop.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return shapes;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QStringList words = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
      continue;
    const std::vector<double> numbers = oracleNumbers(words);
    if (words[0] == QLatin1String("shape")) {
      OracleShape entry;
      if (words[1] == QLatin1String("polygon"))
        entry.shape = std::make_unique<TGIS_ShapePolygon>();
      else
        entry.shape = std::make_unique<TGIS_ShapeArc>();
      shapes.push_back(std::move(entry));
    } else if (words[0] == QLatin1String("part")) {
      // A shape line must come first: back() has no valid result on an empty list.
      TGIS_Shape &shape = *shapes.back().shape;
      shape.AddPart();
      // Takes the numbers in X, Y pairs; a lone last number is left out, so five numbers give two
      // points.
      for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        shape.AddPoint(TGIS_Point{numbers[i], numbers[i + 1]});
    } else if (words[0] == QLatin1String("measures")) {
      shapes.back().area = numbers[0];
      shapes.back().centroid = TGIS_Point{numbers[1], numbers[2]};
      shapes.back().length = numbers[3];
    } else if (words[0] == QLatin1String("clip")) {
      // Four numbers give the rectangle as XMin, YMin, XMax, YMax; the fifth is the clipped area
      // of a polygon or length of a line.
      shapes.back().clips.push_back(
          OracleClip{TGIS_Extent{numbers[0], numbers[1], numbers[2], numbers[3]}, numbers[4]});
    }
  }
  return shapes;
}

// Within 1e-9 of the expected value's size (of the shape's size for an expected 0).
::testing::AssertionResult nearOracle(double actual, double expected, double scale)
{
  // With an expected 0 and a scale of 50 the tolerance is 5e-8; without the scale it would be 0
  // and rounding alone would fail the check.
  const double tolerance = 1e-9 * std::max(std::fabs(expected), scale);
  if (std::fabs(actual - expected) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " differs from " << expected << " by "
                                       << std::fabs(actual - expected);
}

} // namespace

TEST(ShapeMeasuresOracle, AreasCentroidsAndLengthsMatchGdal)
{
  const std::vector<OracleShape> shapes = readMeasuresOracle();
  ASSERT_EQ(shapes.size(), 8u);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const OracleShape &entry = shapes[i];
    SCOPED_TRACE("shape " + std::to_string(i));
    EXPECT_TRUE(nearOracle(entry.shape->Length(), entry.length, entry.length));
    if (entry.shape->ShapeType() != gisShapeTypePolygon)
      continue;
    EXPECT_TRUE(nearOracle(entry.shape->Area(), entry.area, entry.area));
    const TGIS_Extent box = entry.shape->Extent();
    // For a shape 10 across lying near X = 500000, the tolerance is about 1e-8 here, where the raw
    // coordinate would allow 5e-4.
    const double size = std::max(box.XMax - box.XMin, box.YMax - box.YMin);
    const TGIS_Point centroid = entry.shape->Centroid();
    // Centroids are compared relative to the shape's size: a coordinate far from the origin
    // would hide a wrong centroid in its own magnitude.
    EXPECT_TRUE(nearOracle(centroid.X - box.XMin, entry.centroid.X - box.XMin, size));
    EXPECT_TRUE(nearOracle(centroid.Y - box.YMin, entry.centroid.Y - box.YMin, size));
  }
}

TEST(ShapeMeasuresOracle, ClippedCopiesMatchGdalIntersections)
{
  const std::vector<OracleShape> shapes = readMeasuresOracle();
  ASSERT_FALSE(shapes.empty());
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const OracleShape &entry = shapes[i];
    const bool polygon = entry.shape->ShapeType() == gisShapeTypePolygon;
    // The whole shape's measure sets the tolerance, so a clip expected to be empty still has a
    // usable one.
    const double scale = polygon ? entry.area : entry.length;
    for (const OracleClip &clip : entry.clips) {
      SCOPED_TRACE("shape " + std::to_string(i) + " clipped to " + std::to_string(clip.rectangle.XMin) + " " +
                   std::to_string(clip.rectangle.YMin) + " " + std::to_string(clip.rectangle.XMax) + " " +
                   std::to_string(clip.rectangle.YMax));
      // The flag must not change the measure, so both settings are held to the same record.
      for (bool keepMapCoordinates : {false, true}) {
        const auto copy = entry.shape->ClipToExtent(clip.rectangle, keepMapCoordinates);
        // No copy means nothing was left inside, which counts as a measure of 0.
        const double measure = !copy ? 0 : polygon ? copy->Area() : copy->Length();
        EXPECT_TRUE(nearOracle(measure, clip.measure, scale)) << keepMapCoordinates;
      }
    }
  }
}
