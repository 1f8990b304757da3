#include "AddLayerTestSupport.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "services/voxSet2DExtentDialogUnit.h"
#include "tests/support/CsDialogTestSupport.h"

#include <QFileInfo>

using namespace viewer_helper_test;

namespace {

class AddNamed : public AddLayerFixture
{
protected:
  // voxAddLayer as the services call it: no update, extent recomputed.
  int AddNamedLayer(const QString &name, const QString &path, const QString &newName = QString(),
                    TGIS_CSCoordinateSystem *cs = nullptr)
  {
    Changed = true;
    return TGIS_ViewerHelper::voxAddLayer(*Viewer, name, path, cs, Layer, Changed, false, false, true, newName);
  }
  TGIS_LayerAbstract *Layer = nullptr;
  bool Changed = true;
};

} // namespace

// A layer added after the project text was read has no section there yet: it still gets an id of
// its own, kept by the project text.
TEST_F(AddNamed, voxAddGivesEveryAddedLayerAnIdOfItsOwn)
{
  OpenNamedProject(QStringLiteral("named.dezed"), true);
  TGIS_LayerAbstract *first = TGIS_ViewerHelper::voxAdd(*Viewer, CreateLayerForPath(QString(), CountriesShp()));
  TGIS_LayerAbstract *second = TGIS_ViewerHelper::voxAdd(*Viewer, CreateLayerForPath(QString(), BordersShp()));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const QString firstID = TGIS_ViewerHelper::GetLayerID(*Viewer, first);
  const QString secondID = TGIS_ViewerHelper::GetLayerID(*Viewer, second);
  EXPECT_EQ(firstID.size(), 32);
  EXPECT_EQ(secondID.size(), 32);
  EXPECT_NE(firstID, secondID);
  EXPECT_EQ(TGIS_ViewerHelper::GetLayerByID(*Viewer, secondID), second);
  EXPECT_TRUE(TGIS_ViewerHelper::voxProjectAsString(*Viewer, false).contains(QStringLiteral("voxID=") + firstID));
}

TEST_F(AddNamed, ALayerIsAddedByNameAndPathToTheOpenProject)
{
  OpenNamedProject(QStringLiteral("named.dezed"), true);
  TGIS_CSCoordinateSystem *wgs84 = TGIS_CSFactory::ByEPSG(4326);
  EXPECT_EQ(AddNamedLayer(QStringLiteral("borders"), BordersShp(), QString(), wgs84), mrYes);
  ASSERT_NE(Layer, nullptr);
  EXPECT_FALSE(Changed);
  EXPECT_EQ(LayerNames(), QStringList{QStringLiteral("borders")});
  EXPECT_EQ(Layer->CS(), wgs84);
  EXPECT_FALSE(GisIsNoExtent(Viewer->Extent()));
  EXPECT_TRUE(BoxTexts().isEmpty());
}

TEST_F(AddNamed, ANewNameRenamesTheLayerAndItsPathBecomesItsCaption)
{
  OpenNamedProject(QStringLiteral("named.dezed"), true);
  EXPECT_EQ(AddNamedLayer(QStringLiteral("borders"), BordersShp(), QStringLiteral("renamed")), mrYes);
  ASSERT_NE(Layer, nullptr);
  EXPECT_EQ(Layer->Name(), QStringLiteral("renamed"));
  EXPECT_EQ(Layer->Caption(), Layer->Path());
  EXPECT_EQ(QFileInfo(Layer->Caption()).canonicalFilePath(), QFileInfo(BordersShp()).canonicalFilePath());
}

TEST_F(AddNamed, NothingIsAddedWithoutAnOpenProjectOrANameOrAPath)
{
  const struct
  {
    bool Open;
    QString Name;
    QString Path;
  } cases[] = {
      {false, QStringLiteral("borders"), BordersShp()},
      {true, QString(), BordersShp()},
      {true, QStringLiteral("borders"), QString()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name.toStdString() + " " + c.Path.toStdString());
    Viewer->Close();
    if (c.Open)
      OpenNamedProject(QStringLiteral("named.dezed"), true);
    // Set on every path: a value left from before must not stay.
    TGIS_LayerVector earlier;
    Layer = &earlier;
    EXPECT_EQ(AddNamedLayer(c.Name, c.Path), mrNo);
    EXPECT_EQ(Layer, nullptr);
    EXPECT_TRUE(Viewer->Items().empty());
    EXPECT_TRUE(Changed);
  }
  EXPECT_TRUE(BoxTexts().isEmpty());
}

TEST_F(AddNamed, FailuresAreErrorsNamingTheLayerByItsName)
{
  OpenNamedProject(QStringLiteral("named.dezed"), true);
  const QString unknown = WriteFile(QStringLiteral("notes.unknownkind"), "no layer");
  EXPECT_EQ(AddNamedLayer(QStringLiteral("notes"), unknown), mrNo);
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Can't add layer 'notes'!")});
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("Can't add layer 'notes'! - Unknown type")});
  ASSERT_EQ(BoxTypes().size(), 1u);
  EXPECT_EQ(BoxTypes().front(), mtError);

  // A layer that gets no extent: the extent dialog, cancelled.
  Boxes.Clear();
  EventLog().Entries.clear();
  CsWhenModal([](QDialog &dialog) {
    EXPECT_NE(dynamic_cast<TvoxSet2DExtentDialog *>(&dialog), nullptr);
    dialog.reject();
  });
  EXPECT_EQ(AddNamedLayer(QStringLiteral("empty"), AddingFixture(QStringLiteral("empty_nobox.shp"))), mrNo);
  QApplication::processEvents();
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Can't add layer 'empty'!")});
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("Can't add layer 'empty'!")});
  EXPECT_TRUE(Viewer->Items().empty());
  EXPECT_EQ(Layer, nullptr);
  EXPECT_TRUE(Changed);

  // A layer whose opening fails: its message in parentheses in the log.
  Boxes.Clear();
  EventLog().Entries.clear();
  const QString broken = WriteFile(QStringLiteral("broken.shp"), QByteArray(40, 'x'));
  EXPECT_EQ(AddNamedLayer(QStringLiteral("broken"), broken), mrNo);
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Can't add layer 'broken'!")});
  ASSERT_EQ(LogTexts().size(), 1);
  EXPECT_TRUE(LogTexts().front().startsWith(QStringLiteral("Can't add layer 'broken'! ("))) << LogTexts().front().toStdString();
  EXPECT_TRUE(Viewer->Items().empty());
}
