/*
 * Checks the table that replaces Windows font faces with families expected on this system.
 * FontSubstitutes gives only the replacements, and FontFamiliesFor puts the requested face in
 * front of them.
 */
#include "platform/fonts/FontSubstitution.h"

#include <gtest/gtest.h>

TEST(FontSubstitution, WindowsFacesHaveInstalledStandIns)
{
  const QStringList tahoma = FontSubstitutes(QStringLiteral("Tahoma"));
  ASSERT_EQ(tahoma.size(), 3);
  EXPECT_EQ(tahoma.front(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(FontSubstitutes(QStringLiteral("TAHOMA")), tahoma);
  // value(0) gives an empty string for an empty list, so a missing face fails the comparison
  // without an out-of-range access.
  for (const char *face : {"MS Sans Serif", "Arial", "verdana"})
    EXPECT_EQ(FontSubstitutes(QLatin1String(face)).value(0), QStringLiteral("DejaVu Sans")) << face;
}

TEST(FontSubstitution, AFaceIsAskedForBeforeItsStandIns)
{
  EXPECT_EQ(FontFamiliesFor(QStringLiteral("Tahoma")),
            (QStringList{QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                         QStringLiteral("Noto Sans")}));
  EXPECT_TRUE(FontSubstitutes(QStringLiteral("No Such Face")).isEmpty());
  // An unknown face is still asked for, just without replacements.
  EXPECT_EQ(FontFamiliesFor(QStringLiteral("No Such Face")), QStringList{QStringLiteral("No Such Face")});
}
