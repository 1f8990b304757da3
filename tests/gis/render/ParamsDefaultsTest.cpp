/*
 * Pins the values that freshly constructed parameter objects report, so that a changed default
 * shows up as a named failing row. Each table test builds rows of a name, a reader and an expected
 * number, and hands them to one template that creates the object and runs the readers on it. The
 * feature kinds take their common rows from a shared builder and append their own. The last test
 * leaves the tables and checks how colour setters treat zero.
 */
#include "gis/core/GisColors.h"
#include "gis/render/GisParams.h"
#include "gis/core/GisSqlQuery.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr TColor kBlack = GIS_NONZERO_BLACK;

// One row per property: its name, its value read from a fresh object, the value expected.
template <typename P>
struct Row
{
  // Printed when the row fails, as it is the only hint to which property was wrong.
  const char *property;
  // Numbers, enums, flags, string lengths and null checks are all converted to double, so one row
  // type serves them all. A string is therefore tested by its length or by a comparison that
  // yields 0 or 1.
  std::function<double(P &)> read;
  // Compared exactly, without a tolerance; the integers and colours used here are small enough for
  // a double to hold them without rounding.
  double expected;
};

// Creates one object of type P and runs all readers on it in row order, so a reader that changed
// the object would affect the rows after it.
template <typename P>
void ExpectDefaults(const std::vector<Row<P>> &rows)
{
  P params;
  // A mismatch does not stop the loop, so one run reports every wrong default of the object.
  for (const Row<P> &row : rows)
    EXPECT_EQ(row.read(params), row.expected) << row.property;
  // Checked after the readers have run, so it also proves that reading the listed properties does
  // not raise the serial above its initial 1.
  EXPECT_EQ(params.Serial(), 1);
}

// The columns common to the five feature kinds.
template <typename P>
std::vector<Row<P>> FeatureRows(TColor color, TBrushStyle pattern, TPenStyle outlineStyle, int outlineWidth,
                                TColor outlineColor, TColor backColor, int smartSize)
{
  // Only the values passed as parameters differ between the kinds. The rest is fixed here: a solid
  // outline pattern, no bitmaps, and a colour field that is empty, has factor 1 and is not
  // scalable. ColorEx() is dereferenced without a check, so it must exist in a fresh object.
  return {
      {"Color", [](P &p) { return p.Color(); }, double(color)},
      {"Pattern", [](P &p) { return p.Pattern(); }, double(pattern)},
      {"OutlineStyle", [](P &p) { return p.OutlineStyle(); }, double(outlineStyle)},
      {"OutlineWidth", [](P &p) { return p.OutlineWidth(); }, double(outlineWidth)},
      {"OutlineColor", [](P &p) { return p.OutlineColor(); }, double(outlineColor)},
      {"OutlineBackcolor", [](P &p) { return p.OutlineBackcolor(); }, double(backColor)},
      {"OutlinePattern", [](P &p) { return p.OutlinePattern(); }, double(bsSolid)},
      {"SmartSize", [](P &p) { return p.SmartSize(); }, double(smartSize)},
      {"ShowLegend", [](P &p) { return p.ShowLegend(); }, 0},
      {"Bitmap", [](P &p) { return p.Bitmap() != nullptr; }, 0},
      {"OutlineBitmap", [](P &p) { return p.OutlineBitmap() != nullptr; }, 0},
      {"ColorEx.Field", [](P &p) { return p.ColorEx()->Field().size(); }, 0},
      {"ColorEx.Factor", [](P &p) { return p.ColorEx()->Factor(); }, 1},
      {"ColorEx.Scalable", [](P &p) { return p.ColorEx()->Scalable(); }, 0},
  };
}

// Takes the first list by value and extends that copy, so the rows of the feature kind come first
// and the kind's own rows follow.
template <typename P>
std::vector<Row<P>> Join(std::vector<Row<P>> a, const std::vector<Row<P>> &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

} // namespace

TEST(ParamsDefaults, Line)
{
  using P = TGIS_ParamsLine;
  // The line itself is 1 wide while its outline width is 0. For WidthEx and SymbolRotateEx the
  // expected 1 means that the object exists from the start, whereas the 0 for Symbol means a null
  // pointer.
  ExpectDefaults<P>(Join<P>(FeatureRows<P>(kBlack, bsSolid, psSolid, 0, 0x808080, GIS_NO_COLOR, -1),
                            {
                                {"Width", [](P &p) { return p.Width(); }, 1},
                                {"Style", [](P &p) { return p.Style(); }, double(psSolid)},
                                {"SymbolGap", [](P &p) { return p.SymbolGap(); }, 0},
                                {"SymbolRotate", [](P &p) { return p.SymbolRotate(); }, 0},
                                {"Symbol", [](P &p) { return p.Symbol() != nullptr; }, 0},
                                {"WidthEx", [](P &p) { return p.WidthEx() != nullptr; }, 1},
                                {"SymbolRotateEx", [](P &p) { return p.SymbolRotateEx() != nullptr; }, 1},
                            }));
}

TEST(ParamsDefaults, Area)
{
  using P = TGIS_ParamsArea;
  // Unlike the line, an area starts with an outline width of 1. Its fill symbols start with a gap
  // of 120, but the symbols of its outline with a gap of 0.
  ExpectDefaults<P>(Join<P>(FeatureRows<P>(0xC0C0C0, bsSolid, psSolid, 1, 0x808080, GIS_NO_COLOR, -1),
                            {
                                {"SymbolSize", [](P &p) { return p.SymbolSize(); }, 120},
                                {"SymbolGap", [](P &p) { return p.SymbolGap(); }, 120},
                                {"SymbolRotate", [](P &p) { return p.SymbolRotate(); }, 0},
                                {"OutlineSymbolGap", [](P &p) { return p.OutlineSymbolGap(); }, 0},
                                {"OutlineSymbolRotate", [](P &p) { return p.OutlineSymbolRotate(); }, 0},
                                {"Symbol", [](P &p) { return p.Symbol() != nullptr; }, 0},
                                {"OutlineSymbol", [](P &p) { return p.OutlineSymbol() != nullptr; }, 0},
                            }));
}

TEST(ParamsDefaults, Marker)
{
  using P = TGIS_ParamsMarker;
  // A marker has a size of its own, 100, and SizeEx is present from the start, so callers may use
  // it without creating it first.
  ExpectDefaults<P>(Join<P>(FeatureRows<P>(0x0000FF, bsSolid, psSolid, 0, 0x808080, GIS_NO_COLOR, -1),
                            {
                                {"Style", [](P &p) { return p.Style(); }, double(gisMarkerStyleBox)},
                                {"Size", [](P &p) { return p.Size(); }, 100},
                                {"SymbolRotate", [](P &p) { return p.SymbolRotate(); }, 0},
                                {"SizeEx", [](P &p) { return p.SizeEx() != nullptr; }, 1},
                            }));
}

TEST(ParamsDefaults, Label)
{
  using P = TGIS_ParamsLabel;
  // A label starts with a clear pattern and a clear outline style, so its colour 0x00FFFF and
  // outline width 1 are set but the styles differ from those of the other kinds.
  ExpectDefaults<P>(Join<P>(FeatureRows<P>(0x00FFFF, bsClear, psClear, 1, kBlack, GIS_NO_COLOR, -1),
                            {
                                {"Visible", [](P &p) { return p.Visible(); }, 1},
                                {"Allocator", [](P &p) { return p.Allocator(); }, 1},
                                {"Duplicates", [](P &p) { return p.Duplicates(); }, 1},
                                {"Field", [](P &p) { return p.Field().size(); }, 0},
                                {"Value", [](P &p) { return p.Value().size(); }, 0},
                                {"Font.Name", [](P &p) { return p.Font().Name() == QLatin1String("Arial"); }, 1},
                                {"Font.Size", [](P &p) { return p.Font().Size(); }, 8},
                                {"Font.Style", [](P &p) { return int(p.Font().Style()); }, 0},
                                {"Font.Color", [](P &p) { return p.Font().Color(); }, double(kBlack)},
                                {"Height", [](P &p) { return p.Height(); }, 2500},
                                {"Width", [](P &p) { return p.Width(); }, 2500},
                                {"Rotate", [](P &p) { return p.Rotate(); }, 0},
                                {"Position", [](P &p) { return int(p.Position()); }, double(gisLabelPositionUpRight)},
                                {"Alignment", [](P &p) { return p.Alignment(); }, double(gisLabelAlignmentLeftJustify)},
                                {"PositionEx", [](P &p) { return p.PositionEx() != nullptr; }, 1},
                                {"FontColorEx", [](P &p) { return p.FontColorEx() != nullptr; }, 1},
                            }));
}

TEST(ParamsDefaults, Chart)
{
  using P = TGIS_ParamsChart;
  // A chart's colours start at a plain 0 and its smart size at 0, where the other four kinds have
  // a non-zero colour and outline colour and a smart size of -1. The zero is the stored default
  // and has not passed through a setter such as the area's, which would turn it into 0x010101.
  ExpectDefaults<P>(Join<P>(FeatureRows<P>(0, bsSolid, psSolid, 0, 0, 0, 0),
                            {
                                {"Style", [](P &p) { return p.Style(); }, double(gisChartStylePie)},
                                {"Size", [](P &p) { return p.Size(); }, 250},
                                {"Legend", [](P &p) { return p.Legend().size(); }, 0},
                                {"Values", [](P &p) { return p.ValuesInternal.size(); }, 0},
                            }));
}

TEST(ParamsDefaults, Render)
{
  using P = TGIS_ParamsRender;
  // P is named explicitly because a braced list gives the compiler nothing to deduce it from. The
  // Expression and Chart rows add up two values that cannot be negative, so a sum of 0 proves that
  // both the text and what is derived from it are empty.
  ExpectDefaults<P>({
      {"Expression", [](P &p) { return p.Expression().size() + (p.ExpressionObj() != nullptr); }, 0},
      {"Chart", [](P &p) { return p.Chart().size() + p.ChartObj().size(); }, 0},
      {"MinVal", [](P &p) { return p.MinVal(); }, 0},
      {"MaxVal", [](P &p) { return p.MaxVal(); }, 0},
      {"Zones", [](P &p) { return p.Zones(); }, 0},
      {"MinValEx", [](P &p) { return p.MinValEx(); }, 0},
      {"MaxValEx", [](P &p) { return p.MaxValEx(); }, 0},
      {"ZonesEx", [](P &p) { return p.ZonesEx(); }, 0},
      {"SizeDefault", [](P &p) { return p.SizeDefault(); }, 120},
      {"ColorDefault", [](P &p) { return p.ColorDefault(); }, 0x800000},
      {"StartSize", [](P &p) { return p.StartSize(); }, 1},
      {"EndSize", [](P &p) { return p.EndSize(); }, 480},
      {"StartColor", [](P &p) { return p.StartColor(); }, 0xFFFFFF},
      {"EndColor", [](P &p) { return p.EndColor(); }, 0x008000},
      {"StartSizeEx", [](P &p) { return p.StartSizeEx(); }, 1},
      {"EndSizeEx", [](P &p) { return p.EndSizeEx(); }, 480},
      {"StartColorEx", [](P &p) { return p.StartColorEx(); }, 0x0000FF},
      {"EndColorEx", [](P &p) { return p.EndColorEx(); }, 0xFFFFFF},
      {"Round", [](P &p) { return p.Round(); }, 0},
  });
}

TEST(ParamsDefaults, Pixel)
{
  using P = TGIS_ParamsPixel;
  // Bands, page and colour corrections start at 0. The exceptions are the grid's no-value number,
  // -99999, and the grid shadow, which is on.
  std::vector<Row<P>> rows = {
      {"Page", [](P &p) { return p.Page(); }, 0},
      {"RedBand", [](P &p) { return p.RedBand(); }, 0},
      {"GreenBand", [](P &p) { return p.GreenBand(); }, 0},
      {"BlueBand", [](P &p) { return p.BlueBand(); }, 0},
      {"AlphaBand", [](P &p) { return p.AlphaBand(); }, 0},
      {"GridBand", [](P &p) { return p.GridBand(); }, 0},
      {"GridNoValue", [](P &p) { return p.GridNoValue(); }, -99999},
      {"GridShadow", [](P &p) { return p.GridShadow(); }, 1},
      {"Red", [](P &p) { return p.Red(); }, 0},
      {"Green", [](P &p) { return p.Green(); }, 0},
      {"Blue", [](P &p) { return p.Blue(); }, 0},
      {"Brightness", [](P &p) { return p.Brightness(); }, 0},
      {"Contrast", [](P &p) { return p.Contrast(); }, 0},
      {"Inversion", [](P &p) { return p.Inversion(); }, 0},
      {"GrayScale", [](P &p) { return p.GrayScale(); }, 0},
      {"Histogram", [](P &p) { return p.Histogram(); }, 0},
      {"HistogramPath", [](P &p) { return p.HistogramPath().size(); }, 0},
  };
  // Adds one row for each zone list the class declares, so a list added to the enum is covered
  // without a change here. The index is captured by value because the reader runs after the loop
  // has ended. The rows share one name, so a failure does not tell which list it was.
  for (int i = 0; i < P::ZoneListCount; ++i)
    rows.push_back({"zones", [i](P &p) { return p.Zones(P::TZoneList(i)).Count(); }, 0});
  ExpectDefaults<P>(rows);
}

TEST(ParamsDefaults, Section)
{
  using P = TGIS_ParamsSection;
  // The upper limits are 1.7e308, close to the largest double, and the lower ones 0, so a fresh
  // section is in effect not limited by zoom or scale.
  ExpectDefaults<P>({
      {"Shape", [](P &p) { return p.Shape() != nullptr; }, 0},
      {"Style", [](P &p) { return p.Style().size(); }, 0},
      {"Visible", [](P &p) { return p.Visible(); }, 1},
      {"MinZoom", [](P &p) { return p.MinZoom(); }, 0},
      {"MaxZoom", [](P &p) { return p.MaxZoom(); }, 1.7e308},
      {"MinScale", [](P &p) { return p.MinScale(); }, 0},
      {"MaxScale", [](P &p) { return p.MaxScale(); }, 1.7e308},
      {"Legend", [](P &p) { return p.Legend().size(); }, 0},
      {"ScaleZ", [](P &p) { return p.ScaleZ(); }, 1},
      {"FalseZ", [](P &p) { return p.FalseZ(); }, 0},
      {"FalseZEx", [](P &p) { return p.FalseZEx() != nullptr; }, 1},
  });
}

TEST(ParamsDefaults, SectionVector)
{
  using P = TGIS_ParamsSectionVector;
  // The Query row is 0 only if the text is empty and there is no compiled query object. The last
  // two rows repeat values from the plain section test to show that they hold for a vector section
  // as well.
  ExpectDefaults<P>({
      {"Query", [](P &p) { return p.Query().size() + (p.QueryObj() != nullptr); }, 0},
      {"ScaleM", [](P &p) { return p.ScaleM(); }, 1},
      {"FalseM", [](P &p) { return p.FalseM(); }, 0},
      {"Ground", [](P &p) { return p.Ground(); }, double(gis3DGroundTypeOnDem)},
      {"Basement", [](P &p) { return p.Basement(); }, double(gis3DBasementTypeOff)},
      {"no sub-parameters yet",
       [](P &p) {
         // OwnParams must only look and not create: the count stays 0 as long as none of the six
         // parts exists, and a part made by an earlier reader would show up here too.
         int count = 0;
         for (auto kind : {TGIS_ParamsVectorKind::Render, TGIS_ParamsVectorKind::Line, TGIS_ParamsVectorKind::Area,
                           TGIS_ParamsVectorKind::Marker, TGIS_ParamsVectorKind::Labels, TGIS_ParamsVectorKind::Chart})
           count += p.OwnParams(kind) != nullptr;
         return count;
       },
       0},
      {"Visible", [](P &p) { return p.Visible(); }, 1},
      {"MaxScale", [](P &p) { return p.MaxScale(); }, 1.7e308},
  });
}

// Shows that a colour set to zero comes back as 0x010101, for the fill and outline of an area and
// for a render colour. Code that sets a black and compares it with 0 afterwards would therefore
// not find it equal.
TEST(ParamsDefaults, ColorZeroIsStoredAsNonZeroBlack)
{
  TGIS_ParamsArea area;
  area.SetColor(0);
  EXPECT_EQ(area.Color(), 0x010101);
  area.SetOutlineColor(clBlack);
  EXPECT_EQ(area.OutlineColor(), 0x010101);
  TGIS_ParamsRender render;
  render.SetStartColor(0);
  EXPECT_EQ(render.StartColor(), 0x010101);
}
