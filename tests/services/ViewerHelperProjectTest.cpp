/*
 * Checks the map-wide operations on a project: making a new one, changing the coordinate system,
 * reporting changes and giving layer extents. Each test starts with the countries layer open, and
 * a scripted function stands in for the coordinate system dialog and records the systems it was
 * offered. Message boxes are answered from a queue, so chooser and answers have to be set before
 * the call. Coordinate systems are compared by pointer.
 */
#include "tests/services/ViewerHelperTestSupport.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/voxCoordinateSystemUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <deque>

namespace {

using namespace viewer_helper_test;
using namespace TGIS_ViewerHelper;

// The map's coordinate system chosen by a scripted chooser, which records what it was offered.
class ViewerHelperProject : public ViewerHelperFixture
{
protected:
  void SetUp() override
  {
    ViewerHelperFixture::SetUp();
    // Saved before the ASSERT below: GoogleTest runs TearDown even after a failed SetUp, and
    // TearDown would otherwise install an empty chooser.
    SavedChooser = voxCoordinateSystemChooser();
    ASSERT_EQ(OpenText(ProjectText({}, {{"countries", CountriesShp(), {}}})), 6);
    Boxes.Clear();
  }
  void TearDown() override
  {
    // The scripted chooser holds a pointer to this fixture, so it must not stay installed once the
    // test is over.
    voxCoordinateSystemChooser() = SavedChooser;
    SetSaveProjectFunction({});
    ViewerHelperFixture::TearDown();
  }

  // Sets the chosen system whatever the answer is, so a test can show that a cancelled chooser's
  // choice is ignored. Offered grows with each call until a test clears it.
  void ScriptChooser(int answer, TGIS_CSCoordinateSystem *chosen)
  {
    voxCoordinateSystemChooser() = [this, answer, chosen](TGIS_CSCoordinateSystem *offered, const QString &,
                                                          TGIS_CSCoordinateSystem *&result) {
      Offered.push_back(offered);
      result = chosen;
      return answer;
    };
  }

  int NewProject(bool &changed) { return voxNewProject(*Viewer, nullptr, changed, false, false, TTargets(taFile)); }

  TvoxCoordinateSystemChooser SavedChooser;
  std::vector<TGIS_CSCoordinateSystem *> Offered;
};

TEST_F(ViewerHelperProject, NewProjectIsAnEmptyMemoryProjectInTheChosenSystem)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Two names are taken, so the first free one is Noname(3).dezed. The name is looked up in the
  // current folder, which is why the test moves into this one.
  for (const char *name : {"Noname.dezed", "Noname(2).dezed"}) {
    QFile file(folder.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QString previous = GisGetCurrentDir();
  ASSERT_TRUE(GisSetCurrentDir(folder.path()));

  TGIS_CSCoordinateSystem *mercator = TGIS_CSFactory::ByEPSG(3857);
  ScriptChooser(mrOk, mercator);
  // The flag makes the call ask about saving the old project first.
  bool changed = true;
  Boxes.Answers = {mrNo}; // do not save the old project
  EXPECT_EQ(NewProject(changed), 6);
  EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Save changes?")});
  EXPECT_EQ(Offered.size(), 1u);
  EXPECT_EQ(Viewer->ProjectName(), QStringLiteral("Noname(3).dezed"));
  EXPECT_TRUE(voxIsProjectMemoryBased(*Viewer));
  EXPECT_TRUE(Viewer->Items().empty());
  EXPECT_EQ(Viewer->CS(), mercator);
  EXPECT_FALSE(changed);
  // The folder is deleted when the test ends, so the process has to leave it before that.
  GisRestoreCurrentDir(previous);
}

TEST_F(ViewerHelperProject, NewProjectStopsWhereTheUserStops)
{
  // The chooser is cancelled after the old project was closed: no longer "nothing happened".
  ScriptChooser(mrCancel, nullptr);
  bool changed = false;
  EXPECT_EQ(NewProject(changed), 7);
  EXPECT_FALSE(voxActive(*Viewer));
  EXPECT_EQ(NewProject(changed), 2) << "nothing was open: a plain cancel";

  // A save that fails keeps the old project, and no new one replaces it.
  ASSERT_EQ(OpenText(ProjectText({}, {{"countries", CountriesShp(), {}}})), 6);
  ScriptChooser(mrOk, TGIS_CSFactory::ByEPSG(3857));
  // Removes the entries of the two calls above, so an empty list proves that the chooser was not
  // reached this time.
  Offered.clear();
  Boxes.Answers = {mrYes};
  changed = true;
  EXPECT_EQ(NewProject(changed), 7);
  EXPECT_EQ(Viewer->Items().size(), 1u);
  EXPECT_TRUE(Offered.empty()) << "no system is chosen for a project that is not made";
}

TEST_F(ViewerHelperProject, ChangingTheMapsSystemAsksAndApplies)
{
  // The system to return to before each case, and the one whose choice counts as no change.
  TGIS_CSCoordinateSystem *own = Viewer->CS();
  TGIS_CSCoordinateSystem *mercator = TGIS_CSFactory::ByEPSG(3857);
  ASSERT_NE(own, mercator);
  const QString question = QStringLiteral("Change the map's coordinate system?");
  struct
  {
    const char *Label;
    int ChooserAnswer;
    TGIS_CSCoordinateSystem *Chosen;
    QString Message;
    // With no answer queued, the message box closes with its default, which here declines.
    std::deque<TModalResult> Answers;
    int Expected;
    bool Applied;
  } const cases[] = {
    {"chooser cancelled", mrCancel, mercator, QString(), {}, 2, false},
    {"the map's own system", mrOk, own, QString(), {}, 2, false},
    {"question declined by default", mrOk, mercator, question, {}, 2, false},
    {"question confirmed", mrOk, mercator, question, {mrOk}, 1, true},
    {"no question", mrOk, mercator, QString(), {}, 1, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Label);
    // A case that was applied leaves the map in the other system, so each round starts again from
    // the map's own.
    Viewer->SetCS(own);
    Boxes.Clear();
    Boxes.Answers = c.Answers;
    ScriptChooser(c.ChooserAnswer, c.Chosen);
    EXPECT_EQ(voxChangeCoordinateSystem(*Viewer, c.Message), c.Expected);
    EXPECT_EQ(Viewer->CS(), c.Applied ? mercator : own);
    // The question is expected only if there is a text to show, the chooser was confirmed and the
    // chosen system differs from the present one.
    EXPECT_EQ(BoxTexts(), c.Message.isEmpty() || c.Chosen == own || c.ChooserAnswer != mrOk
                            ? QStringList()
                            : QStringList{c.Message});
  }
}

TEST_F(ViewerHelperProject, ChangedStateReadsTheCallersFlagAndTheLayers)
{
  EXPECT_FALSE(voxChanged(*Viewer, false));
  EXPECT_TRUE(voxChanged(*Viewer, true));
  EXPECT_TRUE(voxDataChanged(*Viewer)) << "a layer cannot tell that its data is unchanged";
  Viewer->Close();
  // The caller's flag counts only while a project is open.
  EXPECT_FALSE(voxChanged(*Viewer, true));
  EXPECT_FALSE(voxDataChanged(*Viewer));
}

TEST_F(ViewerHelperProject, LayerExtentIsItsOwnWithOrWithoutAViewer)
{
  TGIS_LayerAbstract *countries = Viewer->Items()[0].get();
  Viewer->SetCS(TGIS_CSFactory::ByEPSG(3857));
  const TGIS_Extent own = countries->Extent();
  EXPECT_TRUE(GisIsSameExtent(TGIS_LayerAbstractHelper::voxExtent(*countries), own));
  const TGIS_Extent projected = TGIS_LayerAbstractHelper::voxProjectedExtent(*countries);
  EXPECT_TRUE(GisIsSameExtent(projected, countries->ProjectedExtent()));
  // Degrees end at 180, so a value above a million can only be projected: in EPSG:3857 the 180th
  // meridian lies at about 20,037,508 metres.
  EXPECT_GT(projected.XMax, 1e6) << "in metres on the map";

  // The viewer hands the layer over to the test, so the countries pointer stays valid. Without a
  // viewer there is no map system to project into, and the projected extent equals the layer's
  // own.
  std::unique_ptr<TGIS_LayerAbstract> taken = voxRemoveLayer(*Viewer, nullptr, countries);
  EXPECT_TRUE(GisIsSameExtent(TGIS_LayerAbstractHelper::voxProjectedExtent(*taken), own));
}

} // namespace
