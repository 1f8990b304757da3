#include "tests/services/ViewerHelperTestSupport.h"

#include "app/voxFailureBoxText.h"
#include "services/voxLayerOpenProblems.h"

#include <QTemporaryDir>

// How the notices above the map name a layer that could not be opened and where it was met.

using namespace viewer_helper_test;

namespace {

class LayerOpenProblems : public ViewerHelperFixture
{
protected:
  QTemporaryDir Folder;
};

} // namespace

// A map is named alone, a view as a view of its map, and a view whose map is gone by itself.
TEST(LayerOpenPlaces, AViewIsNamedAsAViewOfItsMap)
{
  const struct
  {
    const char *Map;
    const char *View;
    const char *Place;
  } cases[] = {
      {"World", "", "map \"World\""},
      {"World", "Europe", "view \"Europe\" of map \"World\""},
      {"", "Europe", "view \"Europe\""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(voxLayerPlaceText(QString::fromUtf8(c.Map), QString::fromUtf8(c.View)), QString::fromUtf8(c.Place));
}

// A layer that could not be opened is named by the caption its project gives it, by its name where
// that caption is empty or blank, and a caption of any length is named whole; every text names the
// log file, the incomplete as the unopened.
TEST_F(LayerOpenProblems, ALayerIsNamedByItsCaptionElseByItsName)
{
  const QString longCaption(300, QLatin1Char('r'));
  const struct
  {
    const char *Name;
    QString Caption;
    QString Shown;
  } cases[] = {
      {"with a caption", QStringLiteral("Rivers of Europe"), QStringLiteral("Rivers of Europe")},
      {"without a caption", QString(), QStringLiteral("rivers")},
      {"with a blank caption", QStringLiteral("   "), QStringLiteral("rivers")},
      {"with a long caption", longCaption, longCaption},
  };
  const QString gone = Folder.filePath(QStringLiteral("gone.shp"));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList keys;
    if (!c.Caption.isEmpty())
      keys << QStringLiteral("Caption=") + c.Caption;
    ASSERT_EQ(OpenText(ProjectText({}, {{QStringLiteral("rivers"), gone, keys}})), 6);
    const std::vector<TvoxLayerOpenProblem> problems = voxLayerOpenProblems(*Viewer);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems.front().Name, c.Shown);
    EXPECT_EQ(problems.front().Id, QStringLiteral("rivers"));
    const QString place = voxLayerPlaceText(QStringLiteral("World"), QStringLiteral("Europe"));
    EXPECT_EQ(voxLayerOpenProblemText(problems.front(), place),
              QStringLiteral("Layer \"%1\" of view \"Europe\" of map \"World\" could not be opened (%2): file not found. "
                             "Please see the log file: %3")
                  .arg(c.Shown, gone, voxLogFileName()));
  }
  const TvoxLayerOpenProblem incomplete{QStringLiteral("rivers.shp"), gone, QStringLiteral("cut short"), QString(),
                                        true, QStringLiteral("lay1")};
  EXPECT_EQ(voxLayerOpenProblemText(incomplete, voxLayerPlaceText(QStringLiteral("World"), QString())),
            QStringLiteral("Layer \"rivers.shp\" of map \"World\" is incomplete (%1): cut short. Please see the log "
                           "file: %2")
                .arg(gone, voxLogFileName()));
}
