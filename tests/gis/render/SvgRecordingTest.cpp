/*
 * Feeds element events straight to a T_SVGParser, without XML text, and decodes its recording into
 * SvgTestRecord values to check kinds, points, colours, pens and texts. Most shape tests go
 * through RecordShapeInGroup, which wraps one shape in a group and an svg element and gives back
 * its records. Tests of nesting feed their own sequence of events, where starts and ends must pair
 * up for the attribute depth to return to zero. Others stop early on purpose, to see what is known
 * after a start event or kept after a failure.
 */
#include "gis/core/GisColors.h"
#include "platform/rtl/Exception.h"
#include "tests/gis/render/SvgTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The records of one shape element read inside an svg element with the given group attributes.
std::vector<SvgTestRecord> RecordShapeInGroup(SvgEventFeeder::Attributes group, const char *shape,
                                              SvgEventFeeder::Attributes attributes)
{
  T_SVGParser parser;
  SvgEventFeeder(parser).Start("svg").Start("g", group).Empty(shape, attributes).End("g").End("svg");
  return ReadSvgRecording(parser.Recording());
}

std::vector<SvgTestRecord> RecordShape(const char *shape, SvgEventFeeder::Attributes attributes)
{
  // An empty group is still opened, so a plain shape takes the same way through the parser as one
  // with inherited attributes.
  return RecordShapeInGroup({}, shape, attributes);
}

// Lightness runs from 0 to 1, with pure red at 0.5 and white at 1. It lets the tests measure how
// far opacity has faded a colour without fixing its exact bytes.
double LightnessOf(TColor color)
{
  double h, s, l;
  GisColorToHSL(color, h, s, l);
  return l;
}

} // namespace

TEST(SvgRecording, ShapesRecordTheirKindAndPoints)
{
  struct Case
  {
    const char *Element;
    SvgEventFeeder::Attributes Attributes;
    int Kind;
    std::size_t Points;
  };
  // The odd number at the end of the polygon's points is dropped. A closed path becomes an area,
  // an open one a line, and one with two subpaths becomes rings with 4 + 2 = 6 points.
  const Case cases[] = {
      {"rect", {{"x", "1"}, {"y", "2"}, {"width", "3"}, {"height", "4"}}, svgRecordArea, 4},
      {"rect", {{"width", "20"}, {"height", "10"}, {"rx", "2"}, {"ry", "2"}}, svgRecordArea, 65},
      {"circle", {{"cx", "5"}, {"cy", "5"}, {"r", "5"}}, svgRecordArea, 90},
      {"ellipse", {{"cx", "5"}, {"cy", "5"}, {"rx", "5"}, {"ry", "2"}}, svgRecordArea, 90},
      {"line", {{"x1", "0"}, {"y1", "0"}, {"x2", "5"}, {"y2", "5"}}, svgRecordLine, 2},
      {"polyline", {{"points", "0,0 1,1 2,0"}}, svgRecordLine, 3},
      {"polygon", {{"points", "0,0 1,1 2,0 3"}}, svgRecordArea, 3},
      {"path", {{"d", "M0 0L10 0L10 10Z"}}, svgRecordArea, 4},
      {"path", {{"d", "M0 0L10 0L10 10"}}, svgRecordLine, 3},
      {"path", {{"d", "M0 0h10v10z m2 2h1"}}, svgRecordRings, 6},
  };
  for (const Case &c : cases) {
    const std::vector<SvgTestRecord> records = RecordShape(c.Element, c.Attributes);
    // Stops the test before an empty result could be indexed.
    ASSERT_EQ(records.size(), 1u) << c.Element;
    EXPECT_EQ(records[0].Kind, c.Kind) << c.Element;
    EXPECT_EQ(records[0].Points.size(), c.Points) << c.Element;
  }
  const SvgTestRecord rect = RecordShape("rect", {{"x", "1"}, {"y", "2"}, {"width", "3"}, {"height", "4"}})[0];
  // The far corner is (1 + 3, 2 + 4) = (4, 6). The start point is not repeated, unlike in a closed
  // path.
  EXPECT_EQ(rect.Points, (std::vector<std::pair<double, double>>{{1, 2}, {4, 2}, {4, 6}, {1, 6}}));
  EXPECT_EQ(RecordShape("path", {{"d", "M0 0h10v10z m2 2h1"}})[0].Rings, (std::vector<int>{4, 2}));
  // A path without points records nothing, nor do numbers before any command.
  EXPECT_TRUE(RecordShape("path", {{"d", ""}}).empty());
  EXPECT_TRUE(RecordShape("path", {{"d", "10 20 30 40"}}).empty());
}

TEST(SvgRecording, ColoursOutlinesAndOpacity)
{
  const SvgTestRecord shortHex = RecordShape("rect", {{"fill", "#f80"}})[0];
  const SvgTestRecord longHex = RecordShape("rect", {{"style", "fill:#ff8800"}})[0];
  // Each digit of the short form is doubled, so #f80 equals #ff8800. With red in the lowest byte
  // that is 0x0088FF.
  EXPECT_EQ(shortHex.Fill, 0x0088FFu);
  EXPECT_EQ(longHex.Fill, 0x0088FFu);

  // Defaults: black fill, no outline (pen byte 5), width 1.
  const SvgTestRecord plain = RecordShape("rect", {})[0];
  EXPECT_EQ(plain.Fill, 0u);
  EXPECT_EQ(plain.BrushStyle, 0);
  EXPECT_EQ(plain.PenStyle, 5);
  EXPECT_EQ(plain.WidthCode, 1001);

  const SvgTestRecord outlined = RecordShape("rect", {{"fill", "none"}, {"stroke", "blue"}, {"stroke-width", "2mm"}})[0];
  EXPECT_EQ(outlined.BrushStyle, 1);
  EXPECT_EQ(outlined.PenStyle, 0);
  EXPECT_EQ(outlined.Stroke, 0xFF0000u);
  // With 1440 units to the inch, 2mm is 2 / 25.4 * 1440 = 113.386 units. The code fits this width
  // times 1000, plus 1, just as width 1 gives 1001, while width 0 gives plain 0.
  EXPECT_EQ(outlined.WidthCode, 113387);
  EXPECT_EQ(RecordShape("line", {{"stroke-width", "0"}})[0].WidthCode, 0);
  // A line without a stroke also records the clear pen.
  EXPECT_EQ(RecordShape("line", {})[0].PenStyle, 5);

  // Half opacity moves the lightness of red, 0.5, halfway to that of white, 1, so 0.75.
  EXPECT_NEAR(LightnessOf(RecordShape("rect", {{"fill", "red"}, {"fill-opacity", "0.5"}})[0].Fill), 0.75, 0.005);
  // White stays white at partial opacity instead of turning grey.
  EXPECT_EQ(RecordShape("rect", {{"fill", "white"}, {"fill-opacity", "0.5"}})[0].Fill, 0xFFFFFFu);
  // A set's own opacity replaces the inherited one.
  const SvgTestRecord replaced = RecordShapeInGroup({{"opacity", "0.2"}}, "rect", {{"fill", "red"}, {"opacity", "0.5"}})[0];
  // If the two opacities were multiplied to 0.1, the red would be almost white, with a lightness
  // near 0.95.
  EXPECT_NEAR(LightnessOf(replaced.Fill), 0.75, 0.005);
  const SvgTestRecord strokeFaded =
      RecordShape("line", {{"stroke", "#0000ff"}, {"stroke-opacity", "0.5"}})[0];
  EXPECT_NEAR(LightnessOf(strokeFaded.Stroke), 0.75, 0.005);
}

TEST(SvgRecording, LaterDeclarationsOverrideEarlierOnes)
{
  // What counts is the order in which the attributes arrive. This differs from CSS, where the
  // style attribute wins over a fill attribute wherever it stands.
  EXPECT_EQ(RecordShape("rect", {{"fill", "red"}, {"style", "fill:blue; stroke : lime"}})[0].Fill, 0xFF0000u);
  EXPECT_EQ(RecordShape("rect", {{"style", "fill:blue"}, {"fill", "red"}})[0].Fill, 0x0000FFu);
  // Attributes are inherited from the group.
  const SvgTestRecord inherited = RecordShapeInGroup({{"fill", "red"}, {"stroke", "blue"}}, "rect", {})[0];
  EXPECT_EQ(inherited.Fill, 0x0000FFu);
  // The rect has no stroke of its own, so the solid pen shows that the outline came from the
  // group.
  EXPECT_EQ(inherited.PenStyle, 0);
}

TEST(SvgRecording, TransformsApplyToPointsThroughGroups)
{
  const SvgTestRecord scaled = RecordShape("polyline", {{"points", "1,1 2,2"}, {"transform", "translate(10) scale(2)"}})[0];
  // The transformation on the right acts first: (1, 1) is scaled to (2, 2) and then moved to (12,
  // 2).
  EXPECT_EQ(scaled.Points[0], std::make_pair(12.0, 2.0));
  const SvgTestRecord turned = RecordShapeInGroup({{"transform", "rotate(90, 10, 10)"}}, "line",
                                                  {{"x1", "20"}, {"y1", "10"}, {"x2", "0"}, {"y2", "0"}})[0];
  // The point (20, 10) lies at (10, 0) from the centre of the rotation. A quarter turn makes that
  // (0, 10), hence (10, 20).
  EXPECT_NEAR(turned.Points[0].first, 10, 1e-9);
  EXPECT_NEAR(turned.Points[0].second, 20, 1e-9);
  // The group's transformation acts after the element's.
  const SvgTestRecord nested = RecordShapeInGroup({{"transform", "scale(2)"}}, "line",
                                                  {{"x1", "1"}, {"y1", "1"}, {"transform", "translate(10)"}})[0];
  // The element's move gives (11, 1) and the group's scale then (22, 2). The other order would
  // give (12, 2).
  EXPECT_EQ(nested.Points[0], std::make_pair(22.0, 2.0));
}

TEST(SvgRecording, TextsTakeFontSizeRotationAnchorAndCharacters)
{
  T_SVGParser parser;
  SvgEventFeeder(parser)
      .Start("svg")
      .Start("g", {{"font-size", "14"}})
      .Start("text", {{"x", "3"}, {"y", "4"}, {"rotate", "90"}, {"text-anchor", "middle"}})
      .Text(QStringLiteral("Nord – \u00e9t\u00e9"))
      .End("text")
      .End("g")
      .Start("text")
      .Text(QStringLiteral("x"))
      .End("text")
      .Start("text")
      .Text(QStringLiteral(" \n\t "))
      .End("text")
      .End("svg");
  const std::vector<SvgTestRecord> records = ReadSvgRecording(parser.Recording());
  // The third text holds just white space and records nothing.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Kind, svgRecordText);
  EXPECT_EQ(records[0].Points[0], std::make_pair(3.0, 4.0));
  EXPECT_DOUBLE_EQ(records[0].FontSize, 14);
  // The attribute is in degrees, the record in radians.
  EXPECT_NEAR(records[0].Rotation, std::numbers::pi / 2, 1e-12);
  EXPECT_EQ(records[0].Anchor, 2);
  EXPECT_EQ(records[0].Text, QStringLiteral("Nord – \u00e9t\u00e9"));
  // The second text stands after the end of the group, so it has the default size 10 and no longer
  // the 14 set there.
  EXPECT_DOUBLE_EQ(records[1].FontSize, 10);
  EXPECT_EQ(records[1].Anchor, 0);
  // Depth zero shows that each attribute set pushed by a start was removed by its end.
  EXPECT_EQ(parser.svgAttrDepth(), 0);
}

TEST(SvgRecording, TspanRestartsTheTextAndOutsideATextIsHarmless)
{
  T_SVGParser parser;
  SvgEventFeeder(parser)
      .Start("svg")
      .Empty("tspan", {{"x", "1"}})
      .Start("text", {{"x", "1"}})
      .Text(QStringLiteral("dropped"))
      .Start("tspan", {{"x", "7"}, {"fill", "red"}})
      .Text(QStringLiteral("kept"))
      .End("tspan")
      .End("text")
      .End("svg");
  const std::vector<SvgTestRecord> records = ReadSvgRecording(parser.Recording());
  // The start of the tspan discards the characters gathered before it, so "dropped" leaves no
  // record. The tspan outside a text adds none either.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Text, QStringLiteral("kept"));
  // Position and colour are those of the tspan, not of the text around it.
  EXPECT_EQ(records[0].Points[0].first, 7);
  EXPECT_EQ(records[0].Fill, 0x0000FFu);
}

TEST(SvgRecording, DefsAreSkippedWithoutDisturbingTheGroups)
{
  T_SVGParser parser;
  SvgEventFeeder(parser)
      .Start("svg")
      .Start("g", {{"fill", "red"}})
      .Start("defs")
      .Start("g", {{"fill", "blue"}})
      .Empty("rect")
      .End("g")
      .End("defs")
      .Empty("rect")
      .End("g")
      .End("svg");
  const std::vector<SvgTestRecord> records = ReadSvgRecording(parser.Recording());
  ASSERT_EQ(records.size(), 1u);
  // The end of the group inside defs must not remove the attributes of the outer group. Otherwise
  // the last rect would be black instead of red.
  EXPECT_EQ(records[0].Fill, 0x0000FFu);
  EXPECT_EQ(parser.svgAttrDepth(), 0);
}

TEST(SvgRecording, DisplayNoneHidesTheGroupForGood)
{
  const SvgTestRecord hidden = RecordShapeInGroup({{"display", "none"}}, "rect", {{"display", "inline"}})[0];
  // A hidden shape is still recorded, with its flag cleared, and an inline display on the shape
  // does not undo the group's none.
  EXPECT_FALSE(hidden.Visible);
  EXPECT_TRUE(RecordShape("rect", {{"display", "inline"}})[0].Visible);
}

TEST(SvgRecording, EverySvgEndWritesAnEndRecord)
{
  T_SVGParser parser;
  SvgEventFeeder(parser).Start("svg").Start("svg").End("svg").Empty("rect").End("svg");
  int ends = 0;
  // The rect comes after the inner end record, so this reader goes on past it, whereas painting
  // stops there.
  EXPECT_EQ(ReadSvgRecording(parser.Recording(), &ends).size(), 1u);
  EXPECT_EQ(ends, 2);
  // The end record comes first.
  EXPECT_EQ(svgRecordGet<qint32>(parser.Recording().constData()), svgRecordEnd);
}

TEST(SvgRecording, ViewBox)
{
  struct Case
  {
    SvgEventFeeder::Attributes Attributes;
    TRect Expected;
  };
  // Right and bottom are sums, then rounded: -10 + 20.2 gives 10 and 5.4 + 10 gives 15. Without a
  // usable viewBox the width and height count: an inch is 1440 units, and 50% is taken of 600,
  // which is also the value for a zero or absent size. A viewBox of three numbers is passed over
  // as if it were not there.
  const Case cases[] = {
      {{{"viewBox", "0 0 612 792"}}, {0, 0, 612, 792}},
      {{{"viewBox", "0,0,100,100"}}, {0, 0, 100, 100}},
      {{{"viewBox", "-10 5.4 20.2 10"}}, {-10, 5, 10, 15}},
      {{{"width", "200"}, {"height", "1in"}}, {0, 0, 200, 1440}},
      {{{"width", "50%"}, {"height", "0"}}, {0, 0, 300, 600}},
      {{{"viewBox", "0 0 10"}, {"width", "30"}}, {0, 0, 30, 600}},
      {{}, {0, 0, 600, 600}},
  };
  for (const Case &c : cases) {
    T_SVGParser parser;
    // The view box is known as soon as the start event has been handled, so no end is fed.
    SvgEventFeeder(parser).Start("svg", c.Attributes);
    const TRect box = parser.ViewBox();
    EXPECT_EQ(box.Left, c.Expected.Left);
    EXPECT_EQ(box.Top, c.Expected.Top);
    EXPECT_EQ(box.Right, c.Expected.Right);
    EXPECT_EQ(box.Bottom, c.Expected.Bottom);
  }
}

TEST(SvgRecording, BadValuesRaiseAndKeepWhatWasRecorded)
{
  struct Case
  {
    const char *Element;
    SvgEventFeeder::Attributes Attributes;
  };
  // Units are refused for coordinates and radii such as x1 and rx, though stroke-width accepts
  // them.
  const Case cases[] = {
      {"line", {{"x1", "5px"}}},
      {"ellipse", {{"rx", "2mm"}}},
      {"polygon", {{"points", "0,0 1,a"}}},
      {"svg", {{"viewBox", "0 0 1x 10"}}},
      {"rect", {{"transform", "scale(two)"}}},
      {"rect", {{"style", "fill:red;stroke"}}},
  };
  for (const Case &c : cases) {
    T_SVGParser parser;
    SvgEventFeeder feeder(parser);
    // This rect is recorded before the bad element arrives, and the count below shows that the
    // failure neither removes it nor adds a partial record.
    feeder.Start("svg").Empty("rect");
    EXPECT_THROW(feeder.Start(c.Element, c.Attributes), std::exception) << c.Element;
    EXPECT_EQ(ReadSvgRecording(parser.Recording()).size(), 1u) << c.Element;
  }
}

TEST(SvgRecording, TooManyPointsFail)
{
  T_SVGParser parser;
  // Calls the parser's methods directly, without events, so the attribute set and the path have to
  // be prepared by hand before points can be added.
  parser.svgPushAttr();
  parser.svgPathPrepare();
  // The limit itself is still accepted. The first point beyond it raises.
  for (qint64 i = 0; i < T_SVGParser::MaxRecordedPoints; ++i)
    parser.svgPathAddPoint(0, 0);
  try {
    parser.svgPathAddPoint(0, 0);
    // Reached when nothing was thrown. A try block is used since the message is checked and not
    // just the type.
    FAIL() << "no failure";
  } catch (const Exception &error) {
    EXPECT_EQ(error.Message(), QStringLiteral("too many points"));
  }
}
