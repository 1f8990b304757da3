/*
 * Pins how chart, render, pixel, list and query values treat odd input: what is replaced, clamped,
 * ignored or raised. Chart texts are items split by colons, and the first two items follow other
 * rules than the later ones. A list keeps section 0 through Delete and Clear, and an added section
 * starts as its copy. A query setter stores its text even when it raises, so the section can still
 * be read and copied afterwards.
 */
#include "gis/core/GisException.h"
#include "gis/render/GisParams.h"
#include "gis/core/GisSqlQuery.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ParamsChartValues, Table)
{
  struct Case
  {
    const char *text;
    std::vector<double> expected;
  };
  // Fewer than three items give nothing. Bad text in the first two counts as 0, so a:b:7 gives 0,
  // 0, 7, but a bad third item empties the result. The empty third item becomes 1.7e308, and a
  // closing colon adds no item.
  const Case cases[] = {
      {"10:20::5", {10, 20, 1.7e308, 5}},
      {"10:20", {}},
      {"10:20:x", {}},
      {"a:b:7", {0, 0, 7}},
      {"1,5:2:3:", {1.5, 2, 3}},
  };
  for (const Case &c : cases) {
    TGIS_ParamsChart chart;
    chart.SetValues(QString::fromLatin1(c.text));
    EXPECT_EQ(chart.ValuesInternal, c.expected) << c.text;
  }
  TGIS_ParamsChart chart;
  chart.SetValues(QStringLiteral("10:20::5"));
  EXPECT_EQ(chart.Values(), QStringLiteral("10:20:1.7E308:5"));
  const int32_t serial = chart.Serial();
  // The empty item is now spelled 1.7E308, which parses to the same number, so setting it again is
  // no change.
  chart.SetValues(chart.Values());
  EXPECT_EQ(chart.Serial(), serial);
}

TEST(ParamsChartLegend, Table)
{
  // A legend is kept whole when text follows its second colon and dropped otherwise.
  const std::pair<const char *, const char *> cases[] = {{"::x", "::x"}, {"a:b", ""}, {"a:b:", ""}, {"a:b:c:", "a:b:c:"}};
  for (const auto &[text, expected] : cases) {
    TGIS_ParamsChart chart;
    chart.SetLegend(QString::fromLatin1(text));
    EXPECT_EQ(chart.Legend(), QString::fromLatin1(expected)) << text;
  }
}

TEST(ParamsRenderChart, EmptyItemsAndItemsThatDoNotCompile)
{
  TGIS_ParamsRender render;
  render.SetChart(QStringLiteral(":"));
  EXPECT_EQ(render.Chart(), QString());
  ASSERT_EQ(render.ChartObj().size(), 1u);
  EXPECT_EQ(render.ChartObj()[0]->Query(), QStringLiteral("0"));

  render.SetChart(QStringLiteral("x::"));
  EXPECT_EQ(render.Chart(), QStringLiteral("x::"));
  ASSERT_EQ(render.ChartObj().size(), 2u);
  EXPECT_EQ(render.ChartObj()[0]->Query(), QStringLiteral("x"));
  EXPECT_EQ(render.ChartObj()[1]->Query(), QStringLiteral("0"));

  render.SetChart(QStringLiteral("a:b::c"));
  ASSERT_EQ(render.ChartObj().size(), 4u);
  // An empty third item gives a null object, which callers must test for, whereas an empty or
  // uncompilable item among the first two becomes the query 0.
  EXPECT_EQ(render.ChartObj()[2], nullptr);

  render.SetChart(QStringLiteral("a:#b"));
  ASSERT_EQ(render.ChartObj().size(), 2u);
  EXPECT_EQ(render.ChartObj()[1]->Query(), QStringLiteral("0"));
}

TEST(ParamsPixel, SettersClamp)
{
  TGIS_ParamsPixel pixel;
  pixel.SetRed(150);
  EXPECT_EQ(pixel.Red(), 100);
  pixel.SetContrast(-300);
  EXPECT_EQ(pixel.Contrast(), -100);
  pixel.SetGreenBand(-5);
  EXPECT_EQ(pixel.GreenBand(), -1);
  pixel.SetPage(-3);
  EXPECT_EQ(pixel.Page(), 0);
  // Compared before clamping: 150 again is a change of the stored 100 to 100, which counts.
  const int32_t serial = pixel.Serial();
  pixel.SetRed(100);
  EXPECT_EQ(pixel.Serial(), serial);
}

TEST(ParamsList, StructuralOperations)
{
  TGIS_ParamsSection *current = nullptr;
  TGIS_ParamsList list(&current);
  list.SetUp(std::make_unique<TGIS_ParamsSectionVector>());
  EXPECT_EQ(current, list.GetItem(0));
  auto *first = static_cast<TGIS_ParamsSectionVector *>(list.GetItem(0));
  first->Line()->SetWidth(20);

  // Delete at 0 does nothing.
  list.Delete();
  EXPECT_EQ(list.Count(), 1);

  // Add copies section 0, not the selected section, and selects the copy.
  list.Add();
  // The selected section now has width 40 and section 0 has 20, so the 20 found in section 2 below
  // tells which one Add copied.
  static_cast<TGIS_ParamsSectionVector *>(list.GetItem(1))->Line()->SetWidth(40);
  list.Add();
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Selected(), 2);
  EXPECT_EQ(current, list.GetItem(2));
  EXPECT_EQ(static_cast<TGIS_ParamsSectionVector *>(list.GetItem(2))->Line()->Width(), 20);
  EXPECT_EQ(list.GetItem(2)->ParamsList(), &list);

  // Selecting outside the list changes nothing.
  list.SetSelected(-1);
  list.SetSelected(7);
  EXPECT_EQ(list.Selected(), 2);

  list.SetSelected(1);
  list.Delete();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Selected(), 0);
  // Deleting the selected section moves the selection to 0 and the owner's variable with it, which
  // would otherwise point to a removed section.
  EXPECT_EQ(current, list.GetItem(0));

  EXPECT_THROW(list.GetItem(2), EListError);
  EXPECT_THROW(list.GetItem(-1), EListError);

  list.Clear();
  EXPECT_EQ(list.Count(), 1);
}

TEST(ParamsList, ClearAndSetDefaultsKeepsGridNoValue)
{
  TGIS_ParamsList list;
  list.SetUp(std::make_unique<TGIS_ParamsSectionPixel>());
  auto *section = static_cast<TGIS_ParamsSectionPixel *>(list.GetItem(0));
  section->Pixel()->SetGridNoValue(-32767);
  section->Pixel()->SetRed(40);
  section->SetLegend(QStringLiteral("DEM"));
  list.Add();
  // section is still used after this call, because section 0 is reset in place and not replaced.
  list.ClearAndSetDefaults();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(section->Pixel()->GridNoValue(), -32767);
  EXPECT_EQ(section->Pixel()->Red(), 0);
  EXPECT_EQ(section->Legend(), QString());
}

TEST(ParamsQuery, ATextThatDoesNotCompileRaisesKeepsTheTextAndMatchesNothing)
{
  TGIS_ParamsSectionVector section;
  try {
    section.SetQuery(QStringLiteral("POP > 10 AND #"));
    FAIL() << "no exception";
  } catch (const EGIS_Exception &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("POP > 10 AND #"))) << e.Message().toStdString();
    // RefCode is the position of the offending character counted from 1: the # is the 14th
    // character of the text.
    EXPECT_EQ(e.RefCode, 14);
    EXPECT_TRUE(e.Message().contains(QStringLiteral("position 14"))) << e.Message().toStdString();
  }
  EXPECT_EQ(section.Query(), QStringLiteral("POP > 10 AND #"));
  ASSERT_NE(section.QueryObj(), nullptr);
  // POP reads as 20, so POP > 10 would hold by itself; the false result below comes from the query
  // not having compiled.
  const auto noFields = [](TGIS_Shape *, int32_t, int32_t) { return Variant(20); };
  const auto noBind = [](const QString &, int32_t) { return 0; };
  EXPECT_FALSE(section.QueryObj()->ParseAsBoolean(nullptr, false, 0, noFields, noBind));

  section.SetQuery(QStringLiteral("1 = 1"));
  EXPECT_TRUE(section.QueryObj()->ParseAsBoolean(nullptr, false, 0, noFields, noBind));

  TGIS_ParamsRender render;
  EXPECT_THROW(render.SetExpression(QStringLiteral("#")), EGIS_Exception);
  EXPECT_EQ(render.Expression(), QStringLiteral("#"));
}

TEST(ParamsQuery, ACopyOfASectionWithABadQueryTakesTheTextWithoutRaising)
{
  TGIS_ParamsList list;
  list.SetUp(std::make_unique<TGIS_ParamsSectionVector>());
  auto *first = static_cast<TGIS_ParamsSectionVector *>(list.GetItem(0));
  EXPECT_THROW(first->SetQuery(QStringLiteral("A > ?")), EGIS_Exception);
  EXPECT_THROW(first->Render()->SetExpression(QStringLiteral("2 ; 3")), EGIS_Exception);
  // Add copies the bad texts without raising, or a list with one bad query could not gain a
  // section.
  list.Add();
  auto *copy = static_cast<TGIS_ParamsSectionVector *>(list.GetItem(1));
  EXPECT_EQ(copy->Query(), QStringLiteral("A > ?"));
  EXPECT_EQ(copy->Render()->Expression(), QStringLiteral("2 ; 3"));
}
