// The built-in table of the projected catalogue's EPSG step, checked as data: what each row passes.

#include "gis/cs/GisCsProjectedSteps.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string>

namespace {

using TRow = TGIS_CSProjectedRow;

const std::span<const TRow> EpsgProjectedRows = GisCSProjectedBuiltInSteps().EpsgSystems;

// Indexes of the values, in the order of the parameter record.
enum : std::size_t {
  CM, LatO, FE, FN, SP1, SP2, PSP1, ZoneIx, K, LonC, LatC, Az, LonP1, LatP1, LonP2, LatP2, XS, YS, Rot
};

const TRow *Row(std::int32_t _code)
{
  for (const TRow &row : EpsgProjectedRows)
    if (row.Code == _code)
      return &row;
  return nullptr;
}

std::u16string Name(const TRow &_row)
{
  return _row.Name;
}

} // namespace

TEST(CsProjectedData, RowsInRegistrationOrder)
{
  ASSERT_EQ(EpsgProjectedRows.size(), 3923u);
  int below = 0;
  std::map<int, int> slices;  // by the first code of each slice of the catalogue
  for (std::size_t i = 0; i < EpsgProjectedRows.size(); ++i) {
    const TRow &row = EpsgProjectedRows[i];
    EXPECT_EQ(row.Step, gisCSProjectedRowAdd) << row.Code;
    EXPECT_EQ(row.Master, 0);
    EXPECT_EQ(row.Values[ZoneIx], 0) << row.Code;
    if (i > 0) {
      EXPECT_GT(row.Code, EpsgProjectedRows[i - 1].Code);
    }
    below += row.Code < 4400;
    for (const int first : {31997, 26780, 6066, 4400}) {
      if (row.Code >= first) {
        ++slices[first];
        break;
      }
    }
  }
  EXPECT_EQ(EpsgProjectedRows[0].Code, 2000);
  EXPECT_EQ(EpsgProjectedRows.back().Code, 32766);
  EXPECT_EQ(below, 1900);
  EXPECT_EQ(slices, (std::map<int, int>{{4400, 500}, {6066, 500}, {26780, 500}, {31997, 523}}));

  // Codes of the ranges that the catalogue does not hold.
  for (const int code : {2181, 2187, 2293, 2974, 3139, 3295, 3410, 3792, 3803, 3853, 4100, 4398, 4416, 4590, 6126,
                         20000, 26761, 26765, 26788, 29701, 32004, 32200, 32663})
    EXPECT_EQ(Row(code), nullptr) << code;
}

TEST(CsProjectedData, MethodsUnitsAndAxisOrder)
{
  std::map<int, int> methods, units;
  std::set<int> reversed;
  for (const TRow &row : EpsgProjectedRows) {
    ++methods[row.Projection];
    ++units[row.Units];
    if (row.Reversed)
      reversed.insert(row.Code);
    EXPECT_EQ(row.Reversed, row.Projection == 9826) << row.Code;
  }
  EXPECT_EQ(methods, (std::map<int, int>{
                         {1024, 1},  {1027, 5},  {1028, 1},  {1029, 1},  {1041, 2},   {1042, 2},   {1043, 2},
                         {9801, 74}, {9802, 761}, {9803, 1}, {9804, 13}, {9805, 3},   {9806, 20},  {9807, 2858},
                         {9808, 28}, {9809, 20}, {9810, 10}, {9811, 1},  {9812, 12},  {9815, 6},   {9817, 1},
                         {9818, 5},  {9819, 2},  {9820, 11}, {9822, 24}, {9823, 2},   {9826, 19},  {9828, 2},
                         {9829, 28}, {9830, 2},  {9841, 1},  {810132, 5}}));
  EXPECT_EQ(units, (std::map<int, int>{{9001, 3367}, {9002, 54}, {9003, 471}, {9005, 4}, {9031, 8}, {9037, 1},
                                       {9039, 2}, {9040, 2}, {9041, 1}, {9042, 1}, {9062, 1}, {9084, 6}, {9094, 3},
                                       {9098, 1}, {9301, 1}}));
  const std::set<int> westOriented = {2218, 2221, 2296, 2297, 2298, 2299, 2300, 2301, 2302, 2303,
                                      2304, 2305, 2306, 2307, 3052, 3053, 3144, 3145, 3173};
  EXPECT_EQ(reversed, westOriented);
}

TEST(CsProjectedData, RowsAsTheCatalogueGivesThem)
{
  // Values as the rows pass them: degrees from the base system's prime meridian, the false origin in
  // metres whatever the unit.
  struct Case
  {
    int Code;
    std::size_t Index;
    double Value;
  };
  const Case cases[] = {
      {2062, CM, 0},                      // the Madrid meridian itself (4903)
      {2062, LatO, 40},
      {2065, LonC, 42.5},                 // east of Ferro (4818)
      {2065, Az, 30.2881397222222},       // the catalogue's co-latitude, not EPSG v10's
      {2065, XS, 1}, {2065, YS, 1}, {2065, Rot, 0},  // the south-west grid, as ESRI and PROJ give it
      {2066, FE, 37718.66154375},         // 187500 Clarke's links
      {2066, FN, 36209.915082},           // 180000 links
      {2056, Az, 90}, {2056, Rot, 0}, {2056, LonC, 7.43958333333333}, {2056, FE, 2600000},
      {2057, Az, 0.571661194444444}, {2057, Rot, 0.571661194444444},
      {2204, FE, 609601.219202438},       // 2000000 US survey feet
      {2204, FN, 30480.0609601219},
      {2445, CM, 132.166666666667},       // 132 degrees 10 minutes to 15 digits
      {2934, CM, 110},                    // from the Jakarta meridian, as the dataset has it
      {3612, FE, 800000.00001016},        // 2624666.6667 US survey feet
      {3612, FN, 3999999.99998984},
      {3752, SP1, -41}, {3752, LatO, 0},  // the latitude of 9804 stands in the first parallel
      {3994, SP1, -41},
      {3857, K, 1}, {3857, CM, 0},
      {2577, FE, 60000000},               // the dataset's own figure, not 60500000
      {4400, FE, 500000.001016002}, {4400, CM, 177}, {4400, K, 0.9996},
      {27572, LatO, 46.8},                // 52 grads
      {5221, LonC, 42.5}, {5514, LonC, 24.8333333333333},
      {24500, K, 0},
      {26979, SP1, 37.9666666666667}, {26979, SP2, 37.9666666666667},
      {32633, CM, 15}, {32633, FE, 500000}, {32633, K, 0.9996},
  };
  for (const Case &c : cases) {
    const TRow *row = Row(c.Code);
    ASSERT_NE(row, nullptr) << c.Code;
    EXPECT_EQ(row->Values[c.Index], c.Value) << c.Code << " value " << c.Index;
  }

  struct Codes
  {
    int Code;
    int Geogcs;
    int Units;
    int Projection;
    const char16_t *Name;
  };
  const Codes codes[] = {
      {2056, 4150, 9001, 810132, u"CH1903+_LV95"},
      {2057, 4153, 9001, 9815, u"Rassadiran_Nakhl_e_Taqi"},
      {2066, 4157, 9039, 9806, u"Mount_Dillon_Tobago_Grid"},
      {2154, 4171, 9001, 9802, u"RGF93_Lambert_93"},         // EPSG v10: RGF93 v1 / Lambert-93
      {2176, 4258, 9001, 9807, u"ETRS89_Poland_CS2000_zone_5"},  // EPSG v10: on ETRF2000-PL
      {3785, 4055, 9001, 9841, u"Popular_Visualisation_CRS_Mercator"},
      {3857, 4326, 9001, 1024, u"WGS_84_Pseudo_Mercator"},
      {3752, 4326, 9001, 9804, u"WGS_84_Mercator_41"},
      {3994, 4326, 9001, 9805, u"WGS_84_Mercator_41"},
      {32761, 4326, 9001, 9810, u"WGS_84_UPS_South_N_E"},
      {32662, 4326, 9001, 9823, u"WGS_84_Plate_Carree"},
      {21781, 4149, 9001, 810132, u"CH1903_LV03"},
      {5017, 4666, 9001, 9828, u"Lisbon_1890_Portugal_Bonne_New"},
  };
  for (const Codes &c : codes) {
    const TRow *row = Row(c.Code);
    ASSERT_NE(row, nullptr) << c.Code;
    EXPECT_EQ(row->Geogcs, c.Geogcs) << c.Code;
    EXPECT_EQ(row->Units, c.Units) << c.Code;
    EXPECT_EQ(row->Projection, c.Projection) << c.Code;
    EXPECT_EQ(Name(*row), std::u16string(c.Name)) << c.Code;
  }
  // Every value of the plate carree and the spherical web Mercator rows is 0, but the scale of 3857.
  for (const int code : {32662, 3786, 4087, 4088})
    for (const double v : Row(code)->Values)
      EXPECT_EQ(v, 0) << code;
}

TEST(CsProjectedData, NamesInCatalogueForm)
{
  for (const TRow &row : EpsgProjectedRows) {
    const std::u16string name = Name(row);
    ASSERT_FALSE(name.empty());
    EXPECT_NE(name.front(), u'_') << row.Code;
    EXPECT_NE(name.back(), u'_') << row.Code;
    EXPECT_EQ(name.find(u"__"), std::u16string::npos) << row.Code;
    for (const char16_t ch : name) {
      const bool kept = (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') ||
                        ch == u'_' || (ch == u'+' && row.Code == 2056);
      EXPECT_TRUE(kept) << row.Code;
    }
  }
}

TEST(CsProjectedData, EsriStepsAndWebMercator)
{
  const TGIS_CSProjectedSteps &steps = GisCSProjectedBuiltInSteps();
  int systems = 0, aliases = 0;
  for (std::size_t i = 0; i < steps.EsriSystems.size(); ++i) {
    const TRow &row = steps.EsriSystems[i];
    (row.Step == gisCSProjectedRowAlias ? aliases : systems) += 1;
    if (i > 0) {
      EXPECT_GT(row.Code, steps.EsriSystems[i - 1].Code);
    }
    EXPECT_EQ(row.Step == gisCSProjectedRowAlias, row.Master != 0) << row.Code;
    EXPECT_EQ(row.Area, 0) << row.Code;
    EXPECT_FALSE(row.Reversed) << row.Code;
  }
  EXPECT_EQ(systems, 257);
  EXPECT_EQ(aliases, 106);
  EXPECT_EQ(steps.EsriSystems.front().Code, 53001);
  EXPECT_EQ(steps.EsriSystems.back().Code, 103300);

  // The ESRI names: automatic codes, masters of the EPSG step, ascending.
  ASSERT_EQ(steps.EsriAliases.size(), 2815u);
  std::set<int> epsg;
  for (const TRow &row : EpsgProjectedRows)
    epsg.insert(row.Code);
  for (std::size_t i = 0; i < steps.EsriAliases.size(); ++i) {
    const TRow &row = steps.EsriAliases[i];
    EXPECT_EQ(row.Step, gisCSProjectedRowAlias);
    EXPECT_EQ(row.Code, -1);
    EXPECT_TRUE(epsg.contains(row.Master)) << row.Master;
    if (i > 0) {
      EXPECT_GE(row.Master, steps.EsriAliases[i - 1].Master);
    }
  }
  EXPECT_EQ(Name(steps.EsriAliases.front()), u"St_Vincent_1945_British_West_Indies_Grid");
  EXPECT_EQ(steps.EsriAliases.back().Master, 32766);

  // The mended ESRI rows: the Albers origins, the Hotine rotations and Guam east of Greenwich.
  const auto esri = [&](int _code) -> const TRow & {
    for (const TRow &row : steps.EsriSystems)
      if (row.Code == _code)
        return row;
    throw std::out_of_range("no ESRI row");
  };
  EXPECT_EQ(esri(102003).Values[CM], -96);
  EXPECT_EQ(esri(102003).Values[LatO], 37.5);
  EXPECT_EQ(esri(102120).Values[Rot], esri(102120).Values[Az]);
  EXPECT_EQ(esri(102631).Values[Rot], -36.8698976458333);
  EXPECT_EQ(esri(102766).Values[CM], 144.748750705556);
  // A definition with an EPSG twin: its values, the parallels south first.
  EXPECT_EQ(esri(102641).Values[FE], 2000000);
  EXPECT_LT(esri(102641).Values[SP1], esri(102641).Values[SP2]);
  EXPECT_EQ(esri(54001).Master, 32662);

  ASSERT_EQ(steps.WebMercator.size(), 5u);
  EXPECT_EQ(steps.WebMercator.back().Step, gisCSProjectedRowFix);
  EXPECT_EQ(steps.WebMercator.back().Code, 3785);
  EXPECT_EQ(steps.WebMercator.back().Projection, 9804);
}
