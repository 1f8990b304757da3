/*
 * Checks that coordinate display types convert to names and back, that the records start in a
 * known state and that the GDI+ query agrees with its constant.
 */
#include "project/voxOrvandelCartevaCommonUnit.h"

#include <gtest/gtest.h>

TEST(CommonUnit, CoordinateDisplayTypesAreStoredByName)
{
  const struct { TMapCoordinateDisplayType value; const char *name; } cases[] = {
      {mcdtNone, "mcdtNone"},
      {mcdtNative, "mcdtNative"},
      {mcdtDegreeMinSec, "mcdtDegreeMinSec"},
      {mcdtDegreeTenth, "mcdtDegreeTenth"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(MapCoordinateDisplayTypeName(c.value), QLatin1String(c.name));
    TMapCoordinateDisplayType read = mcdtNone;
    // Reading ignores letter case: the upper-cased name must give the same value.
    EXPECT_TRUE(MapCoordinateDisplayTypeFromName(QString::fromLatin1(c.name).toUpper(), read)) << c.name;
    EXPECT_EQ(read, c.value);
  }
  // Starting from a value other than mcdtNone shows that a failed read leaves the variable alone.
  TMapCoordinateDisplayType kept = mcdtDegreeTenth;
  EXPECT_FALSE(MapCoordinateDisplayTypeFromName(QStringLiteral("mcdtFeet"), kept));
  EXPECT_FALSE(MapCoordinateDisplayTypeFromName(QString(), kept));
  EXPECT_EQ(kept, mcdtDegreeTenth);
}

TEST(CommonUnit, SettingsRecordsStartUnfilled)
{
  EXPECT_FALSE(TMapOrViewCommonSettings().IsFilled);
  EXPECT_FALSE(TMapOrViewClientSettings().IsFilled);
  EXPECT_FALSE(TTemporaryClientSettings().IsFilled);
  const TBusyEventState open;
  EXPECT_EQ(open.FPos, 0);
  EXPECT_EQ(open.FEnd, -1);
}

TEST(CommonUnit, BothCanvasBackEndsAreAlwaysThere)
{
  EXPECT_EQ(IsGDIPlusAvailable(), gisGDIPLUS);
}
