/*
 * Checks how parameter sections are turned into INI lines and read back. Most tests fill a list,
 * save it to strings and look up single keys, or feed lines to a list and inspect the sections.
 * Section 0 is the base: a later section writes some keys only where they differ from it, and a
 * key that is absent on reading takes the value of section 0. A list needs its first section from
 * SetUp before it is used, and that section's class decides which keys apply.
 */
#include "gis/core/GisException.h"
#include "gis/viewer/GisIni.h"
#include "gis/core/GisIniFile.h"
#include "gis/render/GisParams.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace {

// Builds the input from one literal per INI line, so a case shows its text as it would stand in a
// file.
TStringList Lines(std::initializer_list<const char *> lines)
{
  TStringList result;
  for (const char *line : lines)
    result.Add(QString::fromUtf8(line));
  return result;
}

// A layer's list with a vector section 0.
struct VectorList
{
  TGIS_ParamsList list;
  // The list takes ownership of the section, which is then item 0, so Section(0) is usable at
  // once.
  VectorList() { list.SetUp(std::make_unique<TGIS_ParamsSectionVector>()); }
  TGIS_ParamsSectionVector *Section(int index) const
  {
    // The cast is unchecked. It holds because the list starts with a vector section and Add copies
    // it; the index must be below the list's count.
    return static_cast<TGIS_ParamsSectionVector *>(list.GetItem(index));
  }
};

// The value stored under the key in the section, or "absent".
QString StoredIniValue(const TStringList &lines, const QString &section, const QString &key)
{
  // An empty path ties the object to no file; its content comes from the lines alone.
  TGIS_IniFile ini{QString()};
  ini.SetStrings(lines);
  // An optional keeps a missing key apart from a key with an empty value, which the tests must be
  // able to tell apart.
  return ini.FindValue(section, key).value_or(QStringLiteral("absent"));
}

// Section 0 has the bare name, and later sections append their index to it.
const QString kSection0 = QStringLiteral("VarovEDE Layer");
const QString kSection1 = QStringLiteral("VarovEDE Layer 1");

} // namespace

TEST(ParamsIni, LaterSectionsAreWrittenAsDifferencesFromSectionZero)
{
  VectorList source;
  source.Section(0)->Line()->SetWidth(20);
  source.Section(0)->SetQuery(QStringLiteral("POP > 10"));
  source.Section(0)->SetScaleM(2);
  source.Section(0)->Render()->SetZones(4);
  // Add copies section 0, so both sections now hold width 20, the query, ScaleM 2 and 4 zones.
  source.list.Add();
  // Section 1 is a copy; its render and vector-section values are written against the defaults.
  TStringList text;
  source.list.SaveToStrings(text);

  // The width equals that of section 0 and is left out, while the query, ScaleM and the zones are
  // written again although they are equal too, since they differ from the defaults.
  EXPECT_EQ(StoredIniValue(text, kSection1, QStringLiteral("Line.Width")), QStringLiteral("absent"));
  EXPECT_EQ(StoredIniValue(text, kSection0, QStringLiteral("Line.Width")), QStringLiteral("20"));
  EXPECT_EQ(StoredIniValue(text, kSection1, QStringLiteral("Query")), QStringLiteral("POP > 10"));
  EXPECT_EQ(StoredIniValue(text, kSection1, QStringLiteral("Render.Zones")), QStringLiteral("4"));
  EXPECT_EQ(StoredIniValue(text, kSection1, QStringLiteral("ScaleM")), QStringLiteral("2"));

  // A section 1 without a query, ScaleM and render values of its own reads them from section 0.
  VectorList plain;
  plain.Section(0)->SetQuery(QStringLiteral("POP > 10"));
  plain.Section(0)->SetScaleM(2);
  plain.Section(0)->Line()->SetWidth(20);
  plain.Section(0)->Render()->SetZones(4);
  plain.list.Add();
  // An empty query, ScaleM 1 and 0 zones are the defaults, so setting them leaves nothing to write
  // for section 1.
  plain.Section(1)->SetQuery(QString());
  plain.Section(1)->SetScaleM(1);
  plain.Section(1)->Render()->SetZones(0);
  // The list still holds the lines of the first save. The keys expected to be absent prove that
  // saving replaces them.
  plain.list.SaveToStrings(text);
  EXPECT_EQ(StoredIniValue(text, kSection1, QStringLiteral("Query")), QStringLiteral("absent"));
  EXPECT_EQ(StoredIniValue(text, kSection1, QStringLiteral("ScaleM")), QStringLiteral("absent"));
  EXPECT_EQ(StoredIniValue(text, kSection1, QStringLiteral("Render.Zones")), QStringLiteral("absent"));

  VectorList read;
  read.list.LoadFromStrings(text);
  // The target began with section 0 only, so loading created section 1 from its header. It is also
  // left selected, as the last one read.
  ASSERT_EQ(read.list.Count(), 2);
  EXPECT_EQ(read.Section(1)->Line()->Width(), 20);
  EXPECT_EQ(read.Section(1)->Query(), QStringLiteral("POP > 10"));
  EXPECT_EQ(read.Section(1)->ScaleM(), 2);
  EXPECT_EQ(read.Section(1)->Render()->Zones(), 4);
  EXPECT_EQ(read.list.Selected(), 1);
}

TEST(ParamsIni, PixelSectionsWriteAgainstDefaults)
{
  TGIS_ParamsList list;
  list.SetUp(std::make_unique<TGIS_ParamsSectionPixel>());
  static_cast<TGIS_ParamsSectionPixel *>(list.GetItem(0))->Pixel()->SetBrightness(30);
  list.Add();
  // Brightness 0 is the default and is therefore not written, even though section 0 has 30. On
  // reading, the missing key takes the 30 of section 0.
  static_cast<TGIS_ParamsSectionPixel *>(list.GetItem(1))->Pixel()->SetBrightness(0);
  TStringList text;
  list.SaveToStrings(text);
  EXPECT_EQ(StoredIniValue(text, kSection0, QStringLiteral("Pixel.Brightness")), QStringLiteral("30"));
  EXPECT_EQ(StoredIniValue(text, kSection1, QStringLiteral("Pixel.Brightness")), QStringLiteral("absent"));
  EXPECT_EQ(StoredIniValue(text, kSection1, QStringLiteral("Visible")), QStringLiteral("YES"));
  EXPECT_EQ(StoredIniValue(text, kSection1, QStringLiteral("Ground")), QStringLiteral("absent"));

  TGIS_ParamsList read;
  read.SetUp(std::make_unique<TGIS_ParamsSectionPixel>());
  read.LoadFromStrings(text);
  EXPECT_EQ(static_cast<TGIS_ParamsSectionPixel *>(read.GetItem(1))->Pixel()->Brightness(), 30);
}

TEST(ParamsIni, VisibleAndGroundAreAlwaysWritten)
{
  VectorList source;
  source.list.Add();
  // Only section 1 gets another ground. Section 0 still writes OnDem, its default, and both write
  // Visible although neither changed it.
  source.Section(1)->SetGround(gis3DGroundTypeAboveDem);
  TStringList text;
  source.list.SaveToStrings(text);
  for (const QString &section : {kSection0, kSection1})
    EXPECT_EQ(StoredIniValue(text, section, QStringLiteral("Visible")), QStringLiteral("YES")) << section.toStdString();
  EXPECT_EQ(StoredIniValue(text, kSection0, QStringLiteral("Ground")), QStringLiteral("OnDem"));
  EXPECT_EQ(StoredIniValue(text, kSection1, QStringLiteral("Ground")), QStringLiteral("AboveDem"));
}

TEST(ParamsIni, RangeKeys)
{
  struct Case
  {
    const char *name;
    TStringList lines;
    double minScale, maxScale, minZoom, maxZoom;
  };
  // A maximum of 2e30 is read as the open limit 1.7e308. Limits in the wrong order are exchanged:
  // 5000 and 1000 become 1000 and 5000. Zooms are compared by magnitude, so -8 and 2 are exchanged
  // because 8 is greater than 2, and the sign stays. An unreadable minimum keeps the present 0.
  const Case cases[] = {
      {"huge MaxScale", Lines({"MaxScale=2e30"}), 0, 1.7e308, 0, 1.7e308},
      {"swapped scales", Lines({"MinScale=5000", "MaxScale=1000"}), 1000, 5000, 0, 1.7e308},
      {"swapped zooms by magnitude", Lines({"MinZoom=-8", "MaxZoom=2"}), 0, 1.7e308, 2, -8},
      {"damaged value keeps", Lines({"MinScale=abc", "MaxScale=3000"}), 0, 3000, 0, 1.7e308},
  };
  for (const Case &c : cases) {
    VectorList list;
    list.list.LoadFromStrings(c.lines);
    const TGIS_ParamsSectionVector *s = list.Section(0);
    EXPECT_EQ(s->MinScale(), c.minScale) << c.name;
    EXPECT_EQ(s->MaxScale(), c.maxScale) << c.name;
    EXPECT_EQ(s->MinZoom(), c.minZoom) << c.name;
    EXPECT_EQ(s->MaxZoom(), c.maxZoom) << c.name;
  }

  // Setting the zooms is enough to have all four keys written, the untouched scales with their
  // defaults 0 and 1.7E308. With no range set at all, none of the four appears.
  VectorList zoomOnly;
  zoomOnly.Section(0)->SetMinZoom(0.5);
  zoomOnly.Section(0)->SetMaxZoom(4);
  TStringList text;
  zoomOnly.list.SaveToStrings(text);
  EXPECT_EQ(StoredIniValue(text, kSection0, QStringLiteral("MinScale")), QStringLiteral("0"));
  EXPECT_EQ(StoredIniValue(text, kSection0, QStringLiteral("MaxScale")), QStringLiteral("1.7E308"));
  EXPECT_EQ(StoredIniValue(text, kSection0, QStringLiteral("MinZoom")), QStringLiteral("0.5"));
  EXPECT_EQ(StoredIniValue(text, kSection0, QStringLiteral("MaxZoom")), QStringLiteral("4"));

  VectorList noRange;
  noRange.list.SaveToStrings(text);
  for (const char *key : {"MinScale", "MaxScale", "MinZoom", "MaxZoom"})
    EXPECT_EQ(StoredIniValue(text, kSection0, QString::fromLatin1(key)), QStringLiteral("absent")) << key;
}

TEST(ParamsIni, EmptyDeferredStringClearsEmptyDirectStringKeeps)
{
  VectorList list;
  list.Section(0)->Labels()->SetField(QStringLiteral("NAME"));
  list.Section(0)->SetLegend(QStringLiteral("Roads"));
  // Both keys are present with nothing after the equals sign, yet the label field is cleared and
  // the legend keeps its text. Both were filled beforehand so that the difference can be seen.
  list.list.LoadFromStrings(Lines({"[VarovEDE Layer]", "Label.Field=", "Legend="}));
  EXPECT_EQ(list.Section(0)->Labels()->Field(), QString());
  EXPECT_EQ(list.Section(0)->Legend(), QStringLiteral("Roads"));
}

TEST(ParamsIni, FieldTripleIsReadOnlyWithItsFieldKey)
{
  VectorList list;
  // Without a Field key the factors 3 and 4 are ignored and stay at 1. With it the whole triple is
  // read, and "2,5" shows that a decimal comma is accepted; it is written back with a point.
  list.list.LoadFromStrings(Lines({"Line.WidthEx.Factor=3", "Marker.SizeEx.Field=[SIZE]", "Marker.SizeEx.Factor=2,5",
                                   "Marker.SizeEx.Scalable=YES", "FalseZEx.Factor=4"}));
  EXPECT_EQ(list.Section(0)->Line()->WidthEx()->Factor(), 1);
  EXPECT_EQ(list.Section(0)->FalseZEx()->Factor(), 1);
  const TGIS_ParamsField *size = list.Section(0)->Marker()->SizeEx();
  EXPECT_EQ(size->Field(), QStringLiteral("[SIZE]"));
  EXPECT_EQ(size->Factor(), 2.5);
  EXPECT_TRUE(size->Scalable());

  // Written back as the triple, and only where it differs.
  TStringList text;
  list.list.SaveToStrings(text);
  EXPECT_EQ(StoredIniValue(text, kSection0, QStringLiteral("Marker.SizeEx.Factor")), QStringLiteral("2.5"));
  EXPECT_EQ(StoredIniValue(text, kSection0, QStringLiteral("Line.WidthEx.Field")), QStringLiteral("absent"));
}

TEST(ParamsIni, ZoneKeys)
{
  TGIS_ParamsList list;
  list.SetUp(std::make_unique<TGIS_ParamsSectionPixel>());
  // This pointer is used after both loads, so loading must keep the section 0 object and its pixel
  // part alive.
  auto *pixel = static_cast<TGIS_ParamsSectionPixel *>(list.GetItem(0))->Pixel();
  // Zones are read by rising number until one is missing. With 4 absent, zone 5 is not reached and
  // three zones remain.
  list.LoadFromStrings(Lines({"Pixel.TransparentZone1=0,0,0", "Pixel.TransparentZone2=1,1,1",
                              "Pixel.TransparentZone3=2,2,2", "Pixel.TransparentZone5=9,9,9"}));
  EXPECT_EQ(pixel->TransparentZones().Lines(), QStringList({"0,0,0", "1,1,1", "2,2,2"}));
  // Zone 1 is missing here, so reading ends before zone 2, and the three zones from the first load
  // stay.
  list.LoadFromStrings(Lines({"Pixel.TransparentZone2=7,7,7"}));
  EXPECT_EQ(pixel->TransparentZones().Count(), 3);

  TStringList text;
  list.SaveToStrings(text);
  EXPECT_EQ(StoredIniValue(text, kSection0, QStringLiteral("Pixel.TransparentZone3")), QStringLiteral("2,2,2"));
  EXPECT_EQ(StoredIniValue(text, kSection0, QStringLiteral("Pixel.TransparentZone4")), QStringLiteral("absent"));
}

TEST(ParamsIni, BadInputKeepsPresentValuesAndLoadingGoesOn)
{
  VectorList list;
  list.Section(0)->Line()->SetColor(0x123456);
  list.Section(0)->Line()->SetWidth(7);
  // Unreadable values and an unknown key stand among good ones: the former leave the colour, width
  // and style as they were, and the latter are still read. Position, font style and chart values
  // take several parts joined by colons.
  list.list.LoadFromStrings(Lines({"Line.Color=not a colour", "Line.Width=$$", "Line.Style=WAVY", "Unknown.Key=1",
                                   "Line.Pattern=CROSS", "Area.Bitmap=/no/such/picture.png", "Label.Position=UPLEFT:FLOW",
                                   "Label.Font.Style=BOLD:ITALIC", "Chart.Values=1:2:3"}));
  TGIS_ParamsSectionVector *s = list.Section(0);
  EXPECT_EQ(s->Line()->Color(), 0x123456);
  EXPECT_EQ(s->Line()->Width(), 7);
  EXPECT_EQ(s->Line()->Style(), psSolid);
  EXPECT_EQ(s->Line()->Pattern(), bsCross);
  EXPECT_EQ(s->Area()->Bitmap(), nullptr);
  EXPECT_EQ(s->Labels()->Position(), TGIS_LabelPositions(gisLabelPositionUpLeft | gisLabelPositionFlow));
  EXPECT_EQ(s->Labels()->Font().Style(), TFontStyles(fsBold | fsItalic));
  EXPECT_EQ(s->Chart()->ValuesInternal, std::vector<double>({1, 2, 3}));
}

TEST(ParamsIni, AQueryThatDoesNotCompileEndsTheReadAndTheNextStartsClean)
{
  TGIS_Ini ini(nullptr, QString());
  // The query's text itself contains an equals sign; only the first one on the line separates key
  // and value.
  ini.IniObj()->SetStrings(Lines({"[VarovEDE Layer]", "Query=A = #", "Line.Width=9"}));
  ini.SetLayer(nullptr);
  TGIS_ParamsSectionVector section;
  EXPECT_THROW(section.LoadFromIni(ini), EGIS_Exception);
  // The read raises the context state while it works, so it must be reset even when an exception
  // ends it; otherwise the next read on the same object would start inside a context. The query
  // text that failed stays in the section.
  EXPECT_FALSE(ini.InternalContext);
  EXPECT_EQ(ini.InternalContextLevel, 0);
  EXPECT_EQ(section.Query(), QStringLiteral("A = #"));

  ini.IniObj()->SetStrings(Lines({"[VarovEDE Layer]", "Line.Width=9"}));
  ini.SetLayer(nullptr);
  TGIS_ParamsSectionVector next;
  next.LoadFromIni(ini);
  EXPECT_EQ(next.Line()->Width(), 9);
  EXPECT_EQ(ini.InternalContextLevel, 0);
}

TEST(ParamsIni, LoadFromStringsWithoutHeaderReadsSectionZeroAndLeavesTheLines)
{
  const TStringList lines = Lines({"Line.Width=12", "Legend=Rivers"});
  // Kept for comparison, because loading has to cope with the missing header without adding one to
  // the caller's list.
  const QStringList before = lines.Lines();
  VectorList list;
  list.list.LoadFromStrings(lines);
  EXPECT_EQ(list.Section(0)->Line()->Width(), 12);
  EXPECT_EQ(list.Section(0)->Legend(), QStringLiteral("Rivers"));
  EXPECT_EQ(lines.Lines(), before);
}

TEST(ParamsIni, OneObjectFromAndToStrings)
{
  TGIS_ParamsLine line;
  line.SetWidth(5);
  line.SetColor(clRed);
  TStringList text;
  line.SaveToStrings(text);
  // A single object writes no section header. Colour comes before width although width was set
  // first, so the order is that of the writer, and the text ends with an empty line.
  EXPECT_EQ(text.Lines(), QStringList({"Line.Color=RED", "Line.Width=5", ""}));
  TGIS_ParamsLine read;
  read.LoadFromStrings(text);
  EXPECT_EQ(read.Width(), 5);
  EXPECT_EQ(read.Color(), clRed);
}
