#include "platform/rtl/MemIniFile.h"

#include <gtest/gtest.h>

TEST(MemIniFile, KeysAndSectionsCompareWithoutCase)
{
  TMemIniFile ini;
  ini.WriteString(QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Roads"));
  ini.WriteString(QStringLiteral("LAYER"), QStringLiteral("name"), QStringLiteral("Rivers"));
  ini.WriteString(QStringLiteral("layer"), QStringLiteral("Path"), QStringLiteral("a=b.shp"));
  ini.WriteString(QStringLiteral("Other"), QStringLiteral("Key"), QString());
  EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Layer"), QStringLiteral("Other")}));
  // A rewritten key takes the name as written last.
  EXPECT_EQ(ini.ReadSection(QStringLiteral("layer")), (QStringList{QStringLiteral("name"), QStringLiteral("Path")}));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Layer"), QStringLiteral("NAME"), QStringLiteral("d")), QStringLiteral("Rivers"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Layer"), QStringLiteral("path"), QStringLiteral("d")), QStringLiteral("a=b.shp"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("d")), QString());
  EXPECT_EQ(ini.ReadString(QStringLiteral("Missing"), QStringLiteral("Key"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_TRUE(ini.ValueExists(QStringLiteral("OTHER"), QStringLiteral("key")));

  ini.DeleteKey(QStringLiteral("Layer"), QStringLiteral("name"));
  ini.EraseSection(QStringLiteral("other"));
  TStringList lines;
  ini.GetStrings(lines);
  EXPECT_EQ(lines.Text(), QStringLiteral("[Layer]\r\nPath=a=b.shp\r\n\r\n"));
  ini.Clear();
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Layer")));
}
