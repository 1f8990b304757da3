/*
 * Checks the table of measurement units: its built-in rows, conversion to and from the base unit,
 * the choice of a unit that suits a value, the texts shown to the user, and the lookup or creation
 * of units from a definition. Conversion and text tests read the shared list through Unit(), while
 * the tests of the table and of Prepare build a list of their own. Texts depend on Qt's default
 * locale, so the fixture sets it before each test and puts the old one back afterwards.
 */
#include "gis/cs/GisCsUnits.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Unit texts follow the user's locale; the tests fix it, with "," as the decimal separator.
class CsUnits : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A default-constructed QLocale is a copy of the current default, so it must be taken before
    // the next line replaces that default.
    FSaved = QLocale();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }
  void TearDown() override { QLocale::setDefault(FSaved); }

  // The code must be in the shared list, as the result is dereferenced at once. Aliases are
  // followed: 9102 would give the unit 9122.
  static const TGIS_CSUnits &Unit(int32_t _epsg) { return *GisCSUnitsListInstance()->ByEPSG(_epsg); }

private:
  QLocale FSaved;
};

} // namespace

TEST_F(CsUnits, BuiltInTable)
{
  TGIS_CSUnitsList units(nullptr);
  // An assertion that ends the test, because the reads by position below go up to row 71.
  ASSERT_EQ(units.Count(), 72);

  const TGIS_CSUnits *first = units.GetItem(0);
  EXPECT_EQ(first->EPSG(), 9001);
  EXPECT_EQ(first->WKT(), QStringLiteral("Meter"));
  EXPECT_EQ(first->Symbol(), QStringLiteral("m"));
  EXPECT_EQ(first->UnitsType(), gisCSUnitsTypeLinear);
  EXPECT_EQ(first->Factor(), 1.0);

  EXPECT_EQ(units.ByEPSG(9003)->Factor(), 0.3048006096012192);
  EXPECT_EQ(units.ByEPSG(9204)->Symbol(), QStringLiteral("Bin Width 330 US Survey Feet"));
  EXPECT_EQ(units.ByEPSG(9209)->Symbol(), QStringLiteral("Bin 12.5m"));
  EXPECT_EQ(units.ByEPSG(9104)->Factor(), 4.84813681109536e-06);
  EXPECT_EQ(units.ByEPSG(9104)->UnitsType(), gisCSUnitsTypeAngular);
  EXPECT_EQ(units.ByEPSG(904103)->UnitsType(), gisCSUnitsTypeAreal);
  EXPECT_EQ(units.GetItem(69)->EPSG(), 904103);
  EXPECT_EQ(units.GetItem(70)->WKT(), QStringLiteral("Metric"));
  EXPECT_EQ(units.GetItem(71)->UnitsType(), gisCSUnitsTypeAuto);

  // 9102 became an alias of 9122, by code and by its name.
  EXPECT_EQ(units.ByEPSG(9102)->EPSG(), 9122);
  EXPECT_EQ(units.ByWKT(QStringLiteral("Degree"))->EPSG(), 9122);
  // Access by position gives the alias row itself, with its own code. Only MasterEPSG tells where
  // the lookups by code and name lead.
  EXPECT_EQ(units.GetItem(54)->EPSG(), 9102);
  EXPECT_EQ(units.GetItem(54)->MasterEPSG(), 9122);
}

TEST_F(CsUnits, Conversions)
{
  const TGIS_CSUnits &foot = Unit(9002);
  const TGIS_CSUnits &metre = Unit(9001);
  EXPECT_DOUBLE_EQ(foot.ToBase(10), 3.048);
  EXPECT_DOUBLE_EQ(foot.FromBase(3.048), 10);
  // 10 * 0.3048 / 1 = 3.048: the target's factor is 1, so the result equals that of ToBase.
  EXPECT_DOUBLE_EQ(foot.ToUnits(metre, 10), 3.048);
  EXPECT_DOUBLE_EQ(foot.FromUnits(metre, 3.048), 10);
}

TEST_F(CsUnits, AutoSelectOfPlainUnits)
{
  TGIS_CSUnits foot(-1, QStringLiteral("ft"), QStringLiteral("ft"), gisCSUnitsTypeLinear, 0.3048);
  double value = 3.048;
  // The value is both input and output: it goes in as 3.048 base units and comes back as 10 feet.
  // A plain unit has no members to choose from and returns itself.
  EXPECT_EQ(foot.AutoSelect(false, value), &foot);
  EXPECT_DOUBLE_EQ(value, 10);
  // Areas use the square of the factor: 0.37161216 / (0.3048 * 0.3048) = 4.
  value = 0.3048 * 0.3048 * 4;
  foot.AutoSelect(true, value);
  EXPECT_DOUBLE_EQ(value, 4);

  const TGIS_CSUnits &degree = Unit(9122);
  value = 2;
  EXPECT_EQ(degree.AutoSelect(false, value), &degree);
  // An angular unit also returns itself, but the value is lost: it becomes 0 for lengths and areas
  // alike.
  EXPECT_EQ(value, 0);
  value = 2;
  degree.AutoSelect(true, value);
  EXPECT_EQ(value, 0);
}

TEST_F(CsUnits, AutoSelectPicksTheLargestMemberAtHalfOrMore)
{
  const TGIS_CSUnits &metric = Unit(904201);
  const struct
  {
    bool Areal;
    // In metres, or square metres when Areal is set; Shown is the same quantity in the chosen
    // unit. An area of 5000 is exactly 0.5 of 904101, which is enough, while 3000 is only 0.3 of
    // it, so square metres stand.
    double Value;
    int32_t Unit;
    double Shown;
  } cases[] = {
      {false, 0.0003, 904001, 0.3},   // the first member even below 0.5
      {false, 0.004, 904001, 4},      // 0.4 cm is below 0.5: millimetres stand
      {false, 0.06, 904002, 6},
      {false, 0.7, 9001, 0.7},        // the areal member does not count for lengths
      {false, 1500, 9036, 1.5},
      {true, 5000, 904101, 0.5},      // km² would give 0.005
      {true, 3000, 9001, 3000},
      {true, 2e6, 9036, 2},
  };
  for (const auto &c : cases) {
    // A copy, because AutoSelect overwrites its argument and the messages still need the original.
    double value = c.Value;
    EXPECT_EQ(metric.AutoSelect(c.Areal, value)->EPSG(), c.Unit) << c.Value;
    EXPECT_NEAR(value, c.Shown, 1e-12 * c.Shown) << c.Value;
  }

  // US: inch, foot, yard, acre, mile.
  double value = 0.9144 * 3;
  // 2.7432 m is 3 yards but only about 0.0017 miles, so the yard is the largest member that
  // reaches one half.
  EXPECT_EQ(Unit(904202).AutoSelect(false, value)->EPSG(), 9096);
  EXPECT_NEAR(value, 3, 1e-12);
}

TEST_F(CsUnits, TextsInTheLocale)
{
  const TGIS_CSUnits &metric = Unit(904201);
  EXPECT_EQ(metric.AsLinear(0.0003, true), QStringLiteral("0,300 mm"));
  EXPECT_EQ(metric.AsLinear(0.7, true), QStringLiteral("0,700 m"));
  EXPECT_EQ(metric.AsLinear(1500, true), QStringLiteral("1,50 km"));
  EXPECT_EQ(metric.AsAreal(5000, true, QStringLiteral("%s2")), QStringLiteral("0,500 h"));
  EXPECT_EQ(metric.AsAreal(3000, true, QStringLiteral("%s2")), QStringLiteral("3000 m2"));
  EXPECT_EQ(Unit(9122).AsAngular(1.5, true), QStringLiteral("1,50000000 deg"));
  EXPECT_EQ(Unit(9122).AsAngular(1.5, false), QStringLiteral("1,5 deg"));

  // The same unit must follow the new default at once, so the separator can't be remembered from
  // the earlier calls.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(metric.AsLinear(1500, true), QStringLiteral("1.50 km"));
}

TEST_F(CsUnits, FixedDecimalsByValue)
{
  const TGIS_CSUnits &metre = Unit(9001);
  const struct
  {
    // The size of the value sets the number of decimals, and each lower bound belongs to its own
    // step: 1 still takes two, 0.01 three and 0.0001 four.
    double Value;
    const char *Text;
  } cases[] = {
      {1234.4, "1234 m"},      {123.46, "123,5 m"},  {12.346, "12,35 m"},  {1, "1,00 m"},
      {0.5, "0,500 m"},        {0.01, "0,010 m"},    {0.005, "0,0050 m"},
      {0.0001, "0,0001 m"},    {0.00005, "0,00005 m"},
      {-5, "-5,00000 m"},  // signed comparisons: negatives take five decimals
  };
  for (const auto &c : cases)
    EXPECT_EQ(TGIS_CSUnits::FormatValue(metre, true, c.Value, QString()), QString::fromLatin1(c.Text)) << c.Value;
  // A format names the unit of lengths shown as areas; areal units carry their own symbol.
  EXPECT_EQ(metre.AsAreal(12, true, QStringLiteral("%s2")), QStringLiteral("12,00 m2"));
  EXPECT_EQ(TGIS_CSUnits::FormatValue(Unit(904101), true, 2, QStringLiteral("%s2")), QStringLiteral("2,00 h"));
}

TEST_F(CsUnits, RoundedTexts)
{
  const TGIS_CSUnits &metre = Unit(9001);
  EXPECT_EQ(metre.AsLinear(0.1 + 0.2, false), QStringLiteral("0,3 m"));
  // Significant digits are limited, not decimals: five decimals remain here and eight in the
  // kilometre text below, with no trailing zeros.
  EXPECT_EQ(metre.AsLinear(1234.5678901234, false), QStringLiteral("1234,56789 m"));
  EXPECT_EQ(Unit(904201).AsLinear(1234.56789, false), QStringLiteral("1,23456789 km"));
  EXPECT_EQ(metre.AsLinear(-2.5e-7, false), QStringLiteral("-2,5E-7 m"));
}

TEST_F(CsUnits, Prepare)
{
  TGIS_CSUnitsList units(nullptr);
  TGIS_CSUnits *metre = units.Prepare(0, QStringLiteral("metre"), QStringLiteral("m"), gisCSUnitsTypeLinear, 1);
  EXPECT_NE(metre->EPSG(), 9001);  // position 0 is never found by value
  EXPECT_GT(metre->EPSG(), 7000000);
  EXPECT_EQ(metre->WKT(), QStringLiteral("metre"));
  EXPECT_EQ(units.Prepare(9001, QStringLiteral("metre"), QStringLiteral("m"), gisCSUnitsTypeLinear, 1)->EPSG(), 9001);
  // The name is compared without the surrounding white space and goes before the value: a search
  // by value could not return 9001, which stands at position 0.
  EXPECT_EQ(units.Prepare(0, QStringLiteral(" Meter\r\n"), QString(), gisCSUnitsTypeLinear, 1)->EPSG(), 9001);
  // By value from position 1: the international foot.
  EXPECT_EQ(units.Prepare(0, QStringLiteral("Fuss"), QString(), gisCSUnitsTypeLinear, 0.3048)->EPSG(), 9002);
  // By code whatever the values, and the alias leads on.
  EXPECT_EQ(units.Prepare(9102, QString(), QString(), gisCSUnitsTypeLinear, 77)->EPSG(), 9122);
  TGIS_CSUnits *custom = units.Prepare(0, QString(), QString(), gisCSUnitsTypeAngular, 0.5);
  EXPECT_EQ(custom->WKT(), QStringLiteral("Custom_Unit"));
  EXPECT_EQ(custom->Symbol(), QStringLiteral("Custom Unit"));
  // An equal type and factor find the entry made above, so no second one is added. With 0.6
  // nothing matches, and since the default name is taken, the new unit gets a numbered one.
  EXPECT_EQ(units.Prepare(0, QString(), QString(), gisCSUnitsTypeAngular, 0.5), custom);
  EXPECT_EQ(units.Prepare(0, QString(), QString(), gisCSUnitsTypeAngular, 0.6)->WKT(), QStringLiteral("Custom_Unit_1"));
}
