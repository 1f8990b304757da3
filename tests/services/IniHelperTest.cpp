/*
 * Checks the helpers that read, write and delete single values in a project's ini object and that
 * handle its must-save flag. The fixture gives each test the same small project text, held in
 * memory, and a layer that has nothing but its name set, which leads to the section VarovEDE
 * Layer2. Tests act through the helpers and then often look into the ini object directly, to see
 * the section and the raw text.
 */
#include "services/GisIniHelper.h"
#include "services/GisIniProjectHelper.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/voxProgramKeys.h"

#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/vector/GisLayerVector.h"

#include <gtest/gtest.h>

namespace {

// A project text whose second layer has a further style section.
const QString iniHelperProjectText = QStringLiteral(
    "[VarovEDE]\r\nvoxBasePath=data\r\n\r\n"
    "[VarovEDE Layer1]\r\nName=roads\r\nPath=roads.shp\r\n\r\n"
    "[VarovEDE Layer2]\r\nName=rivers\r\nPath=rivers.shp\r\nvoxID=ABC\r\n\r\n"
    "[VarovEDE Layer2 1]\r\nMinScale=0.5\r\n\r\n");

class IniHelperProject : public ::testing::Test
{
protected:
  void SetUp() override
  {
    TGIS_LayerAbstractHelper::SetConfigText(ini, iniHelperProjectText);
    rivers.SetName(QStringLiteral("rivers"));
    // Comes last, so that loading the text can't leave the flag raised; otherwise the tests that
    // expect a write or a deletion to raise it would prove nothing.
    ini.ClearSave();
  }

  TGIS_IniProject ini{nullptr, QString()};
  TGIS_LayerVector rivers;
};

} // namespace

TEST_F(IniHelperProject, TheTextIsTheIniObjectsLinesJoinedWithCrLf)
{
  EXPECT_EQ(TGIS_IniHelper::voxAsString(ini), iniHelperProjectText);
  EXPECT_EQ(TGIS_IniProjectHelper::voxProjectAsString(ini), iniHelperProjectText);
}

TEST_F(IniHelperProject, RaisingTheMustSaveFlagLeavesNoDummyKey)
{
  TGIS_IniHelper::voxSetMustSave(ini, true);
  EXPECT_TRUE(TGIS_IniHelper::voxMustSave(ini));
  EXPECT_FALSE(TGIS_IniHelper::voxAsString(ini).contains(voxKeyDummy));
  // The whole text is compared, so the order of keys and the blank lines between sections must
  // also survive raising the flag.
  EXPECT_EQ(TGIS_IniHelper::voxAsString(ini), iniHelperProjectText);

  TGIS_IniHelper::voxSetMustSave(ini, false);
  EXPECT_FALSE(TGIS_IniHelper::voxMustSave(ini));
}

TEST_F(IniHelperProject, LayerParametersGoToTheLayersSectionOrTheNamedStyleSection)
{
  using namespace TGIS_IniHelper;
  // Index -1 means the layer's own section and 1 means VarovEDE Layer2 1. There is no fallback
  // between them: voxID is looked up in the style section alone and gives the default.
  EXPECT_EQ(voxReadLayerParam(ini, &rivers, -1, voxKeyID, QStringLiteral("none")), QStringLiteral("ABC"));
  EXPECT_EQ(voxReadLayerParam(ini, &rivers, 1, QStringLiteral("MinScale"), QString()), QStringLiteral("0.5"));
  EXPECT_EQ(voxReadLayerParam(ini, &rivers, 1, voxKeyID, QStringLiteral("none")), QStringLiteral("none"));
  // Without a layer the answer is an empty string, not the default passed in.
  EXPECT_EQ(voxReadLayerParam(ini, nullptr, -1, voxKeyID, QStringLiteral("none")), QString());

  voxWriteLayerParam(ini, &rivers, 1, voxKeyInternal, voxKeyTrueText);
  EXPECT_TRUE(ini.MustSave());
  EXPECT_EQ(ini.IniObj()->ReadString(QStringLiteral("VarovEDE Layer2 1"), voxKeyInternal, QString()), voxKeyTrueText);
  // An empty value written against the empty default removes the key.
  voxWriteLayerParam(ini, &rivers, -1, voxKeyID, QString());
  EXPECT_FALSE(ini.IniObj()->FindValue(QStringLiteral("VarovEDE Layer2"), voxKeyID).has_value());

  const QString before = voxAsString(ini);
  // Writing without a layer is ignored: no exception, and the text stays as it was.
  voxWriteLayerParam(ini, nullptr, -1, voxKeyID, QStringLiteral("X"));
  EXPECT_EQ(voxAsString(ini), before);
}

TEST_F(IniHelperProject, DeletingAKeyRaisesTheMustSaveFlag)
{
  TGIS_IniHelper::voxDeleteParam(ini, QStringLiteral("VarovEDE Layer2"), voxKeyID);
  EXPECT_TRUE(ini.MustSave());
  EXPECT_FALSE(ini.IniObj()->FindValue(QStringLiteral("VarovEDE Layer2"), voxKeyID).has_value());
}

TEST_F(IniHelperProject, ProjectParametersLiveInTheMainSection)
{
  using namespace TGIS_IniProjectHelper;
  EXPECT_EQ(voxReadProjectParam(ini, voxKeyBasePath), QStringLiteral("data"));
  EXPECT_EQ(voxReadProjectParam(ini, voxKeyDenomination), QString());

  voxWriteProjectParam(ini, voxKeyDenomination, QStringLiteral("Map\r\nof roads"));
  EXPECT_EQ(voxReadProjectParam(ini, voxKeyDenomination), QStringLiteral("Map\r\nof roads"));
  // Read directly, the value shows its stored form, where the line break is a backslash and an n.
  // voxReadProjectParam turns it back into CR LF.
  EXPECT_EQ(ini.IniObj()->ReadString(QStringLiteral("VarovEDE"), voxKeyDenomination, QString()),
            QStringLiteral("Map\\nof roads"));
  // Writing an empty value removes the key instead of leaving it with nothing after the equals
  // sign.
  voxWriteProjectParam(ini, voxKeyBasePath, QString());
  EXPECT_FALSE(ini.IniObj()->FindValue(QStringLiteral("VarovEDE"), voxKeyBasePath).has_value());
}
