/*
 * Exercises the sparse storage of projection parameters, where a value equal to its default takes
 * no space. Setters add, replace or remove elements of one array, each tagged with a numeric Id,
 * and getters fall back to the default when no element has that Id. A plain record can be loaded
 * into the array and read back, which replaces what was stored before. The last test covers the
 * separate bit set that tells which parameters a projection accepts; its bit numbers are not the
 * storage Ids.
 */
#include "gis/cs/GisCsProjParameters.h"
#include "tests/support/NumericConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {


} // namespace

TEST(ProjParameters, ZeroAndNaNMeanAbsentAndRemoveAStoredValue)
{
  TGIS_CSProjParametersInternal params;
  params.SetCentralMeridian(0.25);
  params.SetFalseEasting(500000);
  params.SetAzimuth(NaN);
  params.SetLatitudeOfOrigin(0);
  // Four setters ran, but the NaN azimuth and the zero latitude left nothing behind.
  ASSERT_EQ(params.ar.size(), 2u);

  params.SetCentralMeridian(NaN);
  ASSERT_EQ(params.ar.size(), 1u);
  EXPECT_EQ(params.ar[0].Id, 3);  // the element behind moved down
  EXPECT_EQ(params.GetCentralMeridian(), 0);

  params.SetFalseEasting(0);
  EXPECT_TRUE(params.ar.empty());
  EXPECT_EQ(params.GetFalseEasting(), 0);
}

TEST(ProjParameters, ScaleFactorDefaultsToOneAndStoresOneAsAbsent)
{
  TGIS_CSProjParametersInternal params;
  EXPECT_EQ(params.GetScaleFactor(), 1);
  params.SetScaleFactor(0.9996);
  EXPECT_EQ(params.GetScaleFactor(), 0.9996);
  ASSERT_EQ(params.ar.size(), 1u);
  EXPECT_EQ(params.ar[0].Id, 10);

  for (const double absent : {1.0, NaN, 0.0}) {
    // Storing 0.5 first in each round forces the next call to remove an element; on empty storage,
    // merely not adding one would pass too.
    params.SetScaleFactor(0.5);
    params.SetScaleFactor(absent);
    EXPECT_TRUE(params.ar.empty()) << absent;
    EXPECT_EQ(params.GetScaleFactor(), 1) << absent;
  }
}

TEST(ProjParameters, ZoneIsRoundedHalfToEvenAndZeroIsAbsent)
{
  TGIS_CSProjParametersInternal params;
  const struct
  {
    double Stored;
    int32_t Zone;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {33.4, 33}, {-0.4, 0}, {1e30, std::numeric_limits<int32_t>::max()}};
  for (const auto &c : cases) {
    // Writes under the zone's Id directly, because SetZone takes whole numbers and could not store
    // a fraction. Ties go to the even neighbour (2.5 to 2, 3.5 to 4), and 1e30 is held at the
    // largest int32_t.
    params.SetValue(9, c.Stored);
    EXPECT_EQ(params.GetZone(), c.Zone) << c.Stored;
  }
  params.SetZone(0);
  EXPECT_TRUE(params.ar.empty());
  EXPECT_EQ(params.GetZone(), 0);
}

TEST(ProjParameters, StorageIdsSkipEightAndEighteen)
{
  const struct
  {
    TGIS_CSProjParameter Param;
    uint8_t Id;
  } cases[] = {{gppCentralMeridian, 1},  {gppPseudoStandardParallel_1, 7}, {gppZone, 9},
               {gppScaleFactor, 10},     {gppLatitudeOfPoint_2, 17},       {gppXScale, 19},
               {gppXYPlaneRotation, 21}};
  // The Id is not the ordinal plus one throughout: gppScaleFactor has ordinal 8 (bit 256 in the
  // masks below) but Id 10, because 8 is skipped.
  for (const auto &c : cases)
    EXPECT_EQ(TGIS_CSProjParametersInternal::IdOf(c.Param), c.Id) << int(c.Param);
}

TEST(ProjParameters, RecordRoundTripKeepsValuesAndOrder)
{
  TGIS_CSProjParameters record{};
  record.CentralMeridian = -0.5;
  record.PseudoStandardParallel_1 = 0.1;
  record.Zone = -33;
  record.ScaleFactor = 0.9996;
  record.XYPlaneRotation = 0.2;

  TGIS_CSProjParametersInternal params;
  params.FromParameters(record);
  ASSERT_EQ(params.ar.size(), 5u);
  const uint8_t ids[] = {1, 7, 9, 10, 21};
  for (std::size_t i = 0; i < params.ar.size(); ++i)
    EXPECT_EQ(params.ar[i].Id, ids[i]);

  const TGIS_CSProjParameters back = params.ToParameters();
  EXPECT_EQ(back.CentralMeridian, -0.5);
  EXPECT_EQ(back.PseudoStandardParallel_1, 0.1);
  EXPECT_EQ(back.Zone, -33);
  EXPECT_EQ(back.ScaleFactor, 0.9996);
  EXPECT_EQ(back.XYPlaneRotation, 0.2);
  EXPECT_EQ(back.FalseEasting, 0);
  EXPECT_EQ(back.Azimuth, 0);

  // A record of NaNs empties the storage (ScaleFactor reads 1 again).
  TGIS_CSProjParameters nans{NaN, NaN, NaN, NaN, NaN, NaN, NaN, 0,   NaN, NaN,
                             NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN, NaN};
  // The storage still holds the five values from above, so loading must clear as well as add. Zone
  // is an integer field without a NaN, so its 0 plays that part.
  params.FromParameters(nans);
  EXPECT_TRUE(params.ar.empty());
  EXPECT_EQ(params.ToParameters().ScaleFactor, 1);
}

TEST(ProjParameters, DeleteAtShiftsAndIgnoresBadIndexes)
{
  TGIS_CSProjParametersInternal params;
  params.SetValue(1, 1);
  params.SetValue(2, 2);
  params.SetValue(3, 3);
  // Indexes count from 0. With three elements, 5 and -1 are out of range and change nothing; index
  // 1 removes Id 2, and Id 3 moves down into its place.
  params.DeleteAt(5);
  params.DeleteAt(-1);
  params.DeleteAt(1);
  ASSERT_EQ(params.ar.size(), 2u);
  EXPECT_EQ(params.ar[1].Id, 3);
}

TEST(ProjParameters, SetMaskIsTheBitOfEachOrdinal)
{
  const TGIS_CSProjParameterSet mercator{gppCentralMeridian, gppFalseEasting, gppFalseNorthing, gppStandardParallel_1,
                                         gppScaleFactor};
  // 285 = 1 + 4 + 8 + 16 + 256. The set below swaps the standard parallel (16) for the latitude of
  // origin (2), which gives 271.
  EXPECT_EQ(mercator.Mask(), 285u);
  EXPECT_TRUE(mercator.Contains(gppScaleFactor));
  EXPECT_FALSE(mercator.Contains(gppZone));
  EXPECT_EQ(TGIS_CSProjParameterSet::FromMask(271), (TGIS_CSProjParameterSet{gppCentralMeridian, gppLatitudeOfOrigin,
                                                                             gppFalseEasting, gppFalseNorthing,
                                                                             gppScaleFactor}));
}
