/*
 * Exercises three operations on lines that measure by length from the start: the point at a
 * distance, the distance at which a given point projects onto the line, and the stretch between
 * two distances. Two fixed lines, one of length 7 with a single part and one of length 5.5 with
 * two parts, supply the hand-worked cases. The last test reads lines with recorded answers from a
 * text file, rebuilds each as an arc and puts the same three questions to it. Shapes are built
 * from and flattened back to nested point lists, so results can be compared part by part and point
 * by point.
 */
#include "gis/vector/GisShapeArc.h"
#include "tests/gis/vector/ShapeFromParts.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Positions along lines: the edge cases as tables, and the answers of shapely (GEOS) recorded in
// tests/fixtures/kinds/linear_ref.txt (the commands are in COMMANDS.txt there).

namespace {

using LinearRefParts = ShapeFromPartsForTests::FlatParts;

// Sizes are asserted before any indexing. A failed ASSERT leaves only this helper, so the calling
// test carries on with its next check; the label tells which call failed. A tolerance of 0 demands
// exactly equal coordinates.
void expectSameLinearRefParts(const LinearRefParts &actual, const LinearRefParts &expected, double tolerance,
                              const std::string &label)
{
  ASSERT_EQ(actual.size(), expected.size()) << label;
  for (std::size_t part = 0; part < expected.size(); ++part) {
    ASSERT_EQ(actual[part].size(), expected[part].size()) << label << " part " << part;
    for (std::size_t i = 0; i < expected[part].size(); ++i) {
      EXPECT_NEAR(actual[part][i].X, expected[part][i].X, tolerance) << label << " part " << part << " point " << i;
      EXPECT_NEAR(actual[part][i].Y, expected[part][i].Y, tolerance) << label << " part " << part << " point " << i;
    }
  }
}

// East along y = 0 from 0 to 3 (three segments of 1), then north to (3, 4).
const LinearRefParts eastThenNorth{{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 4}}};
// Two parts: 2.5 long east, then 3 long north.
const LinearRefParts twoPartLine{{{0, 0}, {2.5, 0}}, {{10, 0}, {10, 3}}};

} // namespace

TEST(ShapeArcLinearRef, PointOnLineWalksExtendsAndOffsets)
{
  struct Case
  {
    const char *label;
    LinearRefParts line;
    // A negative number means the whole line, measured through its parts one after another; 0 and
    // up picks a single part.
    std::int32_t part;
    double distance;
    // Positive is to the right of the direction of travel, negative to the left.
    double offset;
    TGIS_Point expected;
  };
  // Two rows worked through: distance 3.5 on the two-part line uses up the 2.5 of the first part
  // and goes 1 into the second, giving (10, 1), so the gap between the parts adds no length. The
  // south-west segment is 5 long with direction (-0.6, -0.8); its right-hand side is (-0.8, 0.6),
  // and 5 times that added to the end (-3, -4) gives (-7, -1).
  const Case cases[] = {
      {"distance 0 gives the first point", eastThenNorth, -1, 0, 0, {0, 0}},
      {"inside a middle segment", eastThenNorth, -1, 1.5, 0, {1.5, 0}},
      {"on the last segment", eastThenNorth, -1, 5, 0, {3, 2}},
      {"beyond the end extends the last segment", eastThenNorth, -1, 9, 0, {3, 6}},
      {"a negative distance extends before the start", eastThenNorth, -1, -2, 0, {-2, 0}},
      {"offset 1 on an eastward segment is 1 south", eastThenNorth, -1, 1.5, 1, {1.5, -1}},
      {"offset -1 on an eastward segment is 1 north", eastThenNorth, -1, 1.5, -1, {1.5, 1}},
      {"offset 1 on a northward segment is 1 east", eastThenNorth, -1, 5, 1, {4, 2}},
      {"offset on the extension beyond the end", eastThenNorth, -1, 9, 2, {5, 6}},
      {"the second part continues the first's length", twoPartLine, -1, 3.5, 0, {10, 1}},
      {"one part alone starts from 0", twoPartLine, 1, 1, 0, {10, 1}},
      {"a part alone extends beyond its own end", twoPartLine, 0, 4, 0, {4, 0}},
      {"a south-west segment offsets to the north-west", {{{0, 0}, {-3, -4}}}, -1, 5, 5, {-7, -1}},
  };
  for (const Case &c : cases) {
    const auto line = ShapeFromPartsForTests::ArcOf(c.line);
    const TGIS_Point p = c.part < 0 ? line->GetPointOnLine(c.distance, c.offset)
                                    : line->GetPointOnLine(c.part, c.distance, c.offset);
    EXPECT_NEAR(p.X, c.expected.X, 1e-12) << c.label;
    EXPECT_NEAR(p.Y, c.expected.Y, 1e-12) << c.label;
  }
}

TEST(ShapeArcLinearRef, DistanceOnLineGivesSideLocationAndDistance)
{
  struct Case
  {
    const char *label;
    TGIS_Point point;
    double along;
    // -1 for left of the line, 1 for right, 0 for on it or on its straight extension.
    std::int32_t side;
    // -1 when the point lies before the start, 1 when beyond the end, 0 when it projects onto the
    // line itself.
    std::int32_t location;
    double distance;
  };
  // Positions are held to the line's ends, unlike the points above, which run on past them. (-3,
  // 4) gives position 0 with its distance of 5 measured to the start vertex, and (3, 7) gives 7,
  // the full length, with the 3 left over as distance.
  const Case cases[] = {
      {"left of the eastward middle segment", {1.5, 0.5}, 1.5, -1, 0, 0.5},
      {"right of the eastward middle segment", {1.5, -2}, 1.5, 1, 0, 2},
      {"on the line", {2.25, 0}, 2.25, 0, 0, 0},
      {"before the start of the first segment", {-3, 4}, 0, -1, -1, 5},
      {"beyond the end of the last segment", {3, 7}, 7, 0, 1, 3},
      {"beside the last segment, east of it", {4, 2}, 5, 1, 0, 1},
  };
  const auto line = ShapeFromPartsForTests::ArcOf(eastThenNorth);
  for (const Case &c : cases) {
    // The starting values 99, 99 and -1 are ones no row expects, so an output that is never
    // written fails the checks.
    std::int32_t side = 99;
    std::int32_t location = 99;
    double distance = -1;
    EXPECT_NEAR(line->GetDistanceOnLine(c.point, side, location, distance), c.along, 1e-12) << c.label;
    EXPECT_EQ(side, c.side) << c.label;
    EXPECT_EQ(location, c.location) << c.label;
    EXPECT_NEAR(distance, c.distance, 1e-12) << c.label;
  }
}

TEST(ShapeArcLinearRef, DistanceOnLineOfOnePartOrNoSegment)
{
  const auto line = ShapeFromPartsForTests::ArcOf(twoPartLine);
  std::int32_t side = 0;
  std::int32_t location = 0;
  double distance = 0;
  // Both parts: the second part's positions carry on from 2.5; searched alone it starts at 0.
  EXPECT_DOUBLE_EQ(line->GetDistanceOnLine(TGIS_Point{11, 1}, side, location, distance), 3.5);
  EXPECT_EQ(side, 1);
  EXPECT_DOUBLE_EQ(line->GetDistanceOnLine(TGIS_Point{11, 1}, side, location, distance, 1), 1);
  // In the first part the nearest place is its end (2.5, 0), hence 2.5 along and a distance of
  // hypot(8.5, 1).
  EXPECT_DOUBLE_EQ(line->GetDistanceOnLine(TGIS_Point{11, 1}, side, location, distance, 0), 2.5);
  EXPECT_DOUBLE_EQ(distance, std::hypot(8.5, 1));

  // No segment: a part number beyond the parts, or an empty line.
  TGIS_ShapeArc empty;
  for (const TGIS_ShapeArc *shape : {line.get(), &empty}) {
    // A return of 0 is also a valid position, the start of the line, so the side and location of
    // 2, outside the usual -1 to 1, are what tell a caller that nothing was found.
    EXPECT_EQ(shape->GetDistanceOnLine(TGIS_Point{1, 1}, side, location, distance, 5), 0);
    EXPECT_EQ(distance, 1.7e308);
    EXPECT_EQ(side, 2);
    EXPECT_EQ(location, 2);
  }
}

TEST(ShapeArcLinearRef, SegmentCutsTheStretchBetweenTwoDistances)
{
  const auto twoParts = ShapeFromPartsForTests::ArcOf(twoPartLine);
  const auto single = ShapeFromPartsForTests::ArcOf(eastThenNorth);

  // From 2 to 3 across the parts: the end of the first, then the start of the second.
  auto stretch = twoParts->GetSegment(2, 3);
  ASSERT_NE(stretch, nullptr);
  // The first part ends at 2.5, so each part gives 0.5 of the stretch, and the gap between them is
  // kept as a part break instead of being bridged by a segment.
  expectSameLinearRefParts(ShapeFromPartsForTests::FlatPointsOf(*stretch), {{{2, 0}, {2.5, 0}}, {{10, 0}, {10, 0.5}}}, 1e-12,
                           "2 to 3");
  // The result is a shape of its own, tied to no layer.
  EXPECT_EQ(stretch->Layer(), nullptr);
  EXPECT_EQ(stretch->Uid(), -1);

  // Everything: each part as a part.
  auto whole = twoParts->GetSegment();
  ASSERT_NE(whole, nullptr);
  // Without arguments the full length is taken, and the tolerance of 0 requires the vertices to
  // come back unchanged.
  expectSameLinearRefParts(ShapeFromPartsForTests::FlatPointsOf(*whole), twoPartLine, 0, "whole");

  // Within one segment, across vertices, beyond the end.
  expectSameLinearRefParts(ShapeFromPartsForTests::FlatPointsOf(*single->GetSegment(0.5, 0.75)), {{{0.5, 0}, {0.75, 0}}}, 1e-12,
                           "inside a segment");
  // The original vertices between the two cuts are kept: 1.5 cuts the second segment, and 4 lies 1
  // up the northward one.
  expectSameLinearRefParts(ShapeFromPartsForTests::FlatPointsOf(*single->GetSegment(1.5, 4)),
                           {{{1.5, 0}, {2, 0}, {3, 0}, {3, 1}}}, 1e-12, "across vertices");
  // The end is cut back to the length of 7, so no point is made past (3, 4).
  expectSameLinearRefParts(ShapeFromPartsForTests::FlatPointsOf(*single->GetSegment(6, 100)), {{{3, 3}, {3, 4}}}, 1e-12,
                           "to beyond the end");
  // One part alone.
  expectSameLinearRefParts(ShapeFromPartsForTests::FlatPointsOf(*twoParts->GetSegment(1, 1, 2)), {{{10, 1}, {10, 2}}}, 1e-12,
                           "second part alone");

  // Nothing: to before from, a part beyond the parts, from beyond the length.
  EXPECT_EQ(single->GetSegment(5, 2), nullptr);
  // With three arguments the first is the part number; this line has only parts 0 and 1.
  EXPECT_EQ(twoParts->GetSegment(2, 0, 1), nullptr);
  // The line is 7 long, so a start at 8 leaves nothing to cut, while an end past the length is
  // allowed.
  EXPECT_EQ(single->GetSegment(8, 9), nullptr);
  EXPECT_EQ(TGIS_ShapeArc().GetSegment(), nullptr);
}

namespace {

// One recorded line together with the questions asked of it; each inner vector holds the numbers
// of one text row in file order.
struct LinearRefOracleLine
{
  LinearRefParts parts;
  std::vector<std::vector<double>> projects;     // x, y, distance
  std::vector<std::vector<double>> interpolates; // distance, x, y
  std::vector<std::vector<double>> substrings;   // from, to, x, y, ...
};

// Reads one record per text row, chosen by its first word. A "line" row opens a new entry and the
// rows after it add to the latest entry, so it has to come before them: back() needs an element.
// Rows with another first word are passed over, and a file that can't be opened gives an empty
// list.
std::vector<LinearRefOracleLine> readLinearRefOracle()
{
  std::vector<LinearRefOracleLine> lines;
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/kinds/linear_ref.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return lines;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QStringList words = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
      continue;
    std::vector<double> numbers;
    for (qsizetype i = 1; i < words.size(); ++i)
      numbers.push_back(words[i].toDouble());
    const QString &kind = words[0];
    if (kind == QLatin1String("line")) {
      lines.emplace_back();
    } else if (kind == QLatin1String("part")) {
      lines.back().parts.emplace_back();
      // Takes the numbers in pairs of x and y; an odd one left at the end is dropped.
      for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
        lines.back().parts.back().push_back(TGIS_Point{numbers[i], numbers[i + 1]});
    } else if (kind == QLatin1String("project")) {
      lines.back().projects.push_back(numbers);
    } else if (kind == QLatin1String("interpolate")) {
      lines.back().interpolates.push_back(numbers);
    } else if (kind == QLatin1String("substring")) {
      lines.back().substrings.push_back(numbers);
    }
  }
  return lines;
}

} // namespace

TEST(ShapeArcLinearRef, AgreesWithShapely)
{
  const std::vector<LinearRefOracleLine> lines = readLinearRefOracle();
  // An unreadable file would give no lines, and the loops below would then pass without checking
  // anything.
  ASSERT_EQ(lines.size(), 10u);
  std::size_t substrings = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const LinearRefOracleLine &oracle = lines[n];
    const auto line = ShapeFromPartsForTests::ArcOf(oracle.parts);
    const std::string label = "line " + std::to_string(n);
    for (const auto &c : oracle.projects) {
      std::int32_t side = 0;
      std::int32_t location = 0;
      double distance = 0;
      // A recorded row holds only the position along the line, so side, location and distance are
      // filled in but not compared.
      EXPECT_NEAR(line->GetDistanceOnLine(TGIS_Point{c[0], c[1]}, side, location, distance), c[2], 1e-9)
          << label << " project " << c[0] << " " << c[1];
    }
    for (const auto &c : oracle.interpolates) {
      const TGIS_Point p = line->GetPointOnLine(c[0], 0);
      EXPECT_NEAR(p.X, c[1], 1e-9) << label << " interpolate " << c[0];
      EXPECT_NEAR(p.Y, c[2], 1e-9) << label << " interpolate " << c[0];
    }
    for (const auto &c : oracle.substrings) {
      ++substrings;
      std::vector<TGIS_Point> expected;
      // Coordinates start at index 2, after the from and to distances.
      for (std::size_t i = 2; i + 1 < c.size(); i += 2)
        expected.push_back(TGIS_Point{c[i], c[i + 1]});
      const auto stretch = line->GetSegment(c[0], c[1]);
      ASSERT_NE(stretch, nullptr) << label;
      // The recorded points are wrapped as a single part, so a stretch that came back in two parts
      // would fail on the part count.
      expectSameLinearRefParts(ShapeFromPartsForTests::FlatPointsOf(*stretch), {expected}, 1e-9,
                               label + " substring " + std::to_string(c[0]));
    }
  }
  // Guards against a file whose substring rows were missing or not recognised, which the loops
  // alone wouldn't notice.
  EXPECT_GT(substrings, 20u);
}
