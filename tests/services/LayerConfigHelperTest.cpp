/*
 * Checks how a layer's configuration is written to ini text and read back, for single layers, for
 * layers with sub-layers and inside a project text, and how defaults, copying and single
 * parameters behave. The round trip tests write a styled layer, read the text into a fresh one
 * built the same way and write that again; both texts must be equal. Sub-layers are matched to
 * their sections by position, so the fresh tree needs the same members in the same order.
 */
#include "services/GisLayerAbstractHelper.h"

#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/storage/GisLayerSHP.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString configCountriesPath = QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/countries.shp");

// A vector layer holding members, each a vector layer with the given name; returns the members.
std::vector<TGIS_LayerVector *> addConfigMembers(TGIS_LayerAbstract &parent, const QStringList &names)
{
  // The parent takes over the list and the members in it. The returned pointers only borrow them
  // and are good for as long as the parent keeps that list.
  auto members = std::make_unique<TGIS_LayerAbstractList>();
  std::vector<TGIS_LayerVector *> result;
  for (const QString &name : names) {
    auto member = std::make_unique<TGIS_LayerVector>();
    member->SetName(name);
    member->SetParentLayer(&parent);
    // The plain pointer must be taken before the move on the next line, which leaves member empty.
    result.push_back(member.get());
    members->push_back(std::move(member));
  }
  parent.SetSubLayers(std::move(members));
  return result;
}

// A root with three members, the third holding one member of its own.
struct ConfigTree
{
  // members has to be filled before nested, which hangs below the third of them. All these
  // pointers lead to layers held under root and live no longer than it does.
  ConfigTree()
  {
    root.SetName(QStringLiteral("root"));
    members = addConfigMembers(root, {QStringLiteral("m0"), QStringLiteral("m1"), QStringLiteral("m2")});
    nested = addConfigMembers(*members[2], {QStringLiteral("m2a")})[0];
  }
  TGIS_LayerVector root;
  std::vector<TGIS_LayerVector *> members;
  TGIS_LayerVector *nested = nullptr;
};

// Meant for a layer that still has its single style section: Add makes the second one, which is
// then item 1. Transparency 70 and the caption differ from their defaults, 100 and empty, so
// resets and copies can be told from them.
void styleConfigLayer(TGIS_LayerAbstract &layer, double minScale)
{
  layer.ParamsList()->Add();
  layer.ParamsList()->GetItem(1)->SetMinScale(minScale);
  layer.SetTransparency(70);
  layer.SetCaption(QStringLiteral("Styled"));
}

} // namespace

TEST(LayerConfigHelper, AShapefileLayerWithTwoStyleSectionsRoundTripsThroughText)
{
  TGIS_LayerSHP layer;
  layer.SetPath(configCountriesPath);
  layer.SetName(QStringLiteral("countries"));
  styleConfigLayer(layer, 0.5);
  layer.SetCSField(TGIS_CSFactory::ByEPSG(4326));

  QString first;
  TGIS_LayerAbstractHelper::voxWriteConfigEx(layer, first);
  // The second style section has its own ini section, named after the layer's section with a space
  // and the index 1.
  EXPECT_TRUE(first.contains(QStringLiteral("[VarovEDE Layer 1]"))) << first.toStdString();
  EXPECT_TRUE(first.contains(QStringLiteral("Transparency=70")));

  TGIS_LayerSHP fresh;
  fresh.SetPath(configCountriesPath);
  fresh.SetName(QStringLiteral("countries"));
  TGIS_LayerAbstractHelper::voxReadConfigEx(fresh, first);
  EXPECT_EQ(fresh.ParamsList()->Count(), 2);
  EXPECT_EQ(fresh.Transparency(), 70);
  EXPECT_EQ(fresh.CS()->EPSG(), 4326);
  QString second;
  TGIS_LayerAbstractHelper::voxWriteConfigEx(fresh, second);
  // Equal texts also cover what is not compared above, such as the caption and the scale of the
  // second style section.
  EXPECT_EQ(second, first);
}

TEST(LayerConfigHelper, ALayerWithSubLayersRoundTripsThroughText)
{
  ConfigTree tree;
  styleConfigLayer(tree.root, 0.5);
  styleConfigLayer(*tree.members[1], 0.75);
  QString first;
  TGIS_LayerAbstractHelper::voxWriteConfigEx(tree.root, first);
  // Two numbers with different meanings: .1 is the position of the member in its parent, and the 1
  // after the space is the index of its style section.
  EXPECT_TRUE(first.contains(QStringLiteral("[VarovEDE Layer.1 1]"))) << first.toStdString();

  ConfigTree fresh;
  TGIS_LayerAbstractHelper::voxReadConfigEx(fresh.root, first);
  EXPECT_EQ(fresh.members[1]->ParamsList()->Count(), 2);
  EXPECT_EQ(fresh.members[1]->Caption(), QStringLiteral("Styled"));
  QString second;
  TGIS_LayerAbstractHelper::voxWriteConfigEx(fresh.root, second);
  EXPECT_EQ(second, first);
}

TEST(LayerConfigHelper, AStyleOnlyTextKeepsTheClassDefaults)
{
  TGIS_LayerVector layer;
  // These three values are moved off their defaults first. The text names none of them, so finding
  // 100, true and an empty caption afterwards shows that reading resets what the text leaves out.
  layer.SetTransparency(20);
  layer.SetCachedPaint(false);
  layer.SetCaption(QStringLiteral("old"));
  TGIS_LayerAbstractHelper::voxReadConfigEx(layer, QStringLiteral("[VarovEDE Layer]\r\nMinScale=0.5\r\n"));
  EXPECT_EQ(layer.Transparency(), 100);
  EXPECT_TRUE(layer.CachedPaint());
  EXPECT_TRUE(layer.Caption().isEmpty());
  EXPECT_DOUBLE_EQ(layer.ParamsList()->GetItem(0)->MinScale(), 0.5);
}

TEST(LayerConfigHelper, SubLayerSectionSuffixesFollowThePositionsFromTheTop)
{
  ConfigTree tree;
  EXPECT_EQ(TGIS_LayerAbstractHelper::SubLayerINISectionNameExt(tree.root), QString());
  EXPECT_EQ(TGIS_LayerAbstractHelper::SubLayerINISectionNameExt(*tree.members[2]), QStringLiteral(".2"));
  // The suffix is built from the top down: m2 is at position 2 in root and m2a at position 0 in
  // m2, which gives .2.0. The root adds nothing, and its index is -1 because it has no parent.
  EXPECT_EQ(TGIS_LayerAbstractHelper::SubLayerINISectionNameExt(*tree.nested), QStringLiteral(".2.0"));
  EXPECT_EQ(TGIS_LayerAbstractHelper::IndexInParent(tree.root), -1);
  EXPECT_EQ(TGIS_LayerAbstractHelper::IndexInParent(*tree.members[1]), 1);
}

TEST(LayerConfigHelper, DefaultsResetEveryStyleListButOnlyTheRootsBaseParameters)
{
  ConfigTree tree;
  styleConfigLayer(tree.root, 0.5);
  for (TGIS_LayerVector *member : tree.members)
    styleConfigLayer(*member, 0.25);
  tree.members[0]->SetIgnoreShapeParams(true);

  // Members lose their additional style section, their caption and their IgnoreShapeParams
  // setting, but keep transparency 70. Only the root goes back to 100.
  TGIS_LayerAbstractHelper::voxSetDefaults(tree.root);
  EXPECT_EQ(tree.root.ParamsList()->Count(), 1);
  EXPECT_EQ(tree.root.Transparency(), 100);
  EXPECT_TRUE(tree.root.Caption().isEmpty());
  for (TGIS_LayerVector *member : tree.members) {
    EXPECT_EQ(member->ParamsList()->Count(), 1);
    EXPECT_TRUE(member->Caption().isEmpty());
    EXPECT_EQ(member->Transparency(), 70);
    EXPECT_FALSE(member->IgnoreShapeParams());
  }
}

TEST(LayerConfigHelper, FormattingIsNotCopiedFromTheLayerItself)
{
  TGIS_LayerVector layer;
  styleConfigLayer(layer, 0.5);
  // The layer as its own source and a null source both have to leave everything as it is. The copy
  // to a second layer below shows that the same call does work with a real source.
  TGIS_LayerAbstractHelper::voxCopyLayerFormattingFrom(layer, &layer, false, false);
  TGIS_LayerAbstractHelper::voxCopyLayerFormattingFrom(layer, nullptr, false, false);
  EXPECT_EQ(layer.ParamsList()->Count(), 2);
  EXPECT_EQ(layer.Caption(), QStringLiteral("Styled"));

  TGIS_LayerVector copy;
  TGIS_LayerAbstractHelper::voxCopyLayerFormattingFrom(copy, &layer, false, false);
  EXPECT_EQ(copy.ParamsList()->Count(), 2);
  EXPECT_EQ(copy.Transparency(), 70);
}

TEST(LayerConfigHelper, SingleParametersNeedAConfigurationFile)
{
  TGIS_LayerVector layer;
  // Without a configuration file reading is harmless and gives the default, while writing and
  // deleting throw.
  EXPECT_EQ(TGIS_LayerAbstractHelper::voxReadParam(layer, 0, QStringLiteral("Caption"), QStringLiteral("dflt")),
            QStringLiteral("dflt"));
  for (const auto &call : std::initializer_list<std::function<void()>>{
           [&] { TGIS_LayerAbstractHelper::voxWriteParam(layer, 0, QStringLiteral("Caption"), QStringLiteral("x")); },
           [&] { TGIS_LayerAbstractHelper::voxDeleteParam(layer, QStringLiteral("VarovEDE Layer"), QStringLiteral("x")); },
       }) {
    try {
      call();
      // Reached only if the call did not throw; without this line a silent return would pass the
      // test.
      ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Missing config file!"));
    }
  }
  // Saving without a file reports false instead of throwing.
  EXPECT_FALSE(TGIS_LayerAbstractHelper::voxSaveConfig(layer));
  EXPECT_TRUE(TGIS_LayerAbstractHelper::ConfigText(layer).isEmpty());

  QTemporaryDir folder;
  const QString configPath = folder.filePath(QStringLiteral("layer.ini"));
  QFile file(configPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[VarovEDE Layer]\r\nCaption=Stored\r\n");
  // Closed before the layer is given the path, so that the text is on disk when the configuration
  // is read.
  file.close();
  layer.SetConfigName(configPath);
  // The answer comes from the file's text. The layer's own caption is checked only after
  // voxRereadConfig, which applies the file to the layer.
  EXPECT_EQ(TGIS_LayerAbstractHelper::voxReadParam(layer, 0, QStringLiteral("Caption"), QString()),
            QStringLiteral("Stored"));
  TGIS_LayerAbstractHelper::voxWriteParam(layer, 0, QStringLiteral("Comments"), QStringLiteral("new"));
  EXPECT_TRUE(TGIS_LayerAbstractHelper::voxConfigChanged(layer));
  EXPECT_TRUE(TGIS_LayerAbstractHelper::ConfigText(layer).contains(QStringLiteral("Comments=new")));
  // The new comment was never saved, so it exists only in the configuration held in memory.
  // Reading the file again drops it.
  TGIS_LayerAbstractHelper::voxRereadConfig(layer);
  EXPECT_EQ(layer.Caption(), QStringLiteral("Stored"));
  EXPECT_FALSE(TGIS_LayerAbstractHelper::ConfigText(layer).contains(QStringLiteral("Comments=new")));
}

TEST(LayerConfigHelper, WritingIntoAProjectTextLeavesItsMainSectionAlone)
{
  ConfigTree tree;
  styleConfigLayer(tree.root, 0.5);
  TGIS_IniProject project(nullptr, QString());
  TGIS_LayerAbstractHelper::SetConfigText(
      project, QStringLiteral("[VarovEDE]\r\nvoxBasePath=.\r\n[VarovEDE Layer1]\r\nName=root\r\nPath=r.shp\r\n"));
  // The section VarovEDE Layer1 already carries the name root, and the layer's values go there.
  // The main section must still hold its single line afterwards.
  TGIS_LayerAbstractHelper::voxWriteConfigEx(tree.root, &project);
  TStringList main;
  project.IniObj()->ReadSectionValues(QStringLiteral("VarovEDE"), main);
  EXPECT_EQ(main.Lines(), QStringList{QStringLiteral("voxBasePath=.")});
  EXPECT_EQ(project.IniObj()->ReadString(QStringLiteral("VarovEDE Layer1"), QStringLiteral("Transparency"), QString()),
            QStringLiteral("70"));
}
