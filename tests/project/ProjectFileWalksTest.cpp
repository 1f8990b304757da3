/*
 * Checks how chapters, layers, and maps with their views are counted, found by number or name, and
 * changed, on documents held in memory. A walk takes its path and name arguments by reference: for
 * chapters and layers they say where the search starts, and on return where the element found
 * sits. A test that reuses them therefore clears them between calls, unless it wants to start
 * lower down. Several read tests end by comparing RootText with the source text, which shows that
 * reading with both flags false adds no nodes. The tests of changes share one modified flag, which
 * a call that changes nothing sets back to false.
 */
#include "ProjectFileTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Chapters A (with A1 and A2) and B; A2 links to a map.
const char *const kChapters =
    R"({"Chapters":{"A":{"Caption":"Chapter A","Chapters":{"A1":{"Caption":"One","Chapters":{}},)"
    R"("A2":{"Caption":"Two","Chapters":{},"Settings":{"Common":{"Other":"x"}}}}},)"
    R"("B":{"Caption":"Chapter B","Settings":{"Common":{"MapOrViewLink":"M2"}}}}})";

// Map M1 with views V1 and V2, map M2 without views; M1 has layers L1 (with L11) and L2.
const char *const kMaps =
    R"({"Maps":{"M1":{"Caption":"First","Project":{"VarovEDE":{"Name":"p"}},)"
    R"("Views":{"V1":{"Caption":"View one","Layers":{"VL":{"Configuration":{"C":{"k":"v"}},"Project":{"P":{}}}}},)"
    R"("V2":{"Caption":"View two"}},)"
    R"("Layers":{"L1":{"Configuration":{"S":{"a":"1"}},"PathWithoutDriver":"p1.shp","Project":{"X":{"y":"z"}},)"
    R"("Layers":{"L11":{"PathWithoutDriver":"p11.shp"}}},"L2":{"PathWithoutDriver":"p2.shp"}}},)"
    R"("M2":{"Caption":"Second"}}})";

} // namespace

// Numbers start at 1, and a chapter comes before its own children, which come before its next
// sibling: A is 1, A1 is 2, A2 is 3 and B is 4.
TEST(ProjectFileChapters, CountAndIndexWalkDepthFirst)
{
  const auto document = ProjectOf(kChapters);
  // An empty name counts the whole tree. A named chapter is not counted itself, so A gives 2 (A1
  // and A2) and the leaf A1 gives 0.
  EXPECT_EQ(document->GetChaptersAbsoluteCount({}, QString(), false, false), 4);
  EXPECT_EQ(document->GetChaptersAbsoluteCount({}, "A", false, false), 2);
  EXPECT_EQ(document->GetChaptersAbsoluteCount({"A"}, "A1", false, false), 0);

  // Numbers outside 1 to 4 give null and leave path and name empty. An empty name in a row marks
  // such a case, and the null check below relies on that.
  const struct { int index; QStringList path; const char *name; const char *caption; } cases[] = {
      {1, {}, "A", "Chapter A"}, {2, {"A"}, "A1", "One"}, {3, {"A"}, "A2", "Two"}, {4, {}, "B", "Chapter B"},
      {0, {}, "", ""},           {5, {}, "", ""},         {-3, {}, "", ""},
  };
  // The var arguments name the chapter the walk starts below: empty for the root.
  for (const auto &c : cases) {
    // Declared inside the loop because a path and name left from the previous case would move the
    // start of the next walk.
    TDynamicStringArray path;
    QString name;
    TJSONValue *found = document->GetChapterValueByIndex(c.index, path, name, false, false);
    EXPECT_EQ(path, c.path) << c.index;
    EXPECT_EQ(name, QLatin1String(c.name)) << c.index;
    EXPECT_EQ(found != nullptr, *c.name != 0) << c.index;
    if (found) {
      // The path and name that come back address the chapter for the getters that take a path,
      // with no conversion.
      EXPECT_EQ(document->GetChapterCaptionString(path, name, false, false), QLatin1String(c.caption));
    }
  }
  // Below a start chapter.
  TDynamicStringArray path;
  // With A as the start the numbering begins again below it: A1 is 1 and A2 is 2. The path
  // returned still counts from the root, so it holds A.
  QString name = QStringLiteral("A");
  document->GetChapterValueByIndex(2, path, name, false, false);
  EXPECT_EQ(path, QStringList{"A"});
  EXPECT_EQ(name, QStringLiteral("A2"));
  // The comparison is character by character, so the constant has to stay in the compact form and
  // key order that the document writes.
  EXPECT_EQ(RootText(*document), kChapters);
}

TEST(ProjectFileChapters, RecordsTakeTheLinkOrTheDefault)
{
  const auto document = ProjectOf(kChapters);
  TDynamicStringArray path;
  QString name;
  // Number 3 is A2. Its Common settings hold another key but no MapOrViewLink, so the default
  // passed in is used.
  TChapterJSONRec rec = document->GetChapterRecByIndex(3, path, name, QStringLiteral("none"), false, false);
  EXPECT_EQ(rec.Name, QStringLiteral("A2"));
  EXPECT_EQ(rec.Caption, QStringLiteral("Two"));
  EXPECT_EQ(rec.MapOrViewLink, QStringLiteral("none"));
  // Without clearing, the next walk would start below A2, which has no chapters, and number 4
  // would not be found.
  path.clear();
  name.clear();
  rec = document->GetChapterRecByIndex(4, path, name, QStringLiteral("none"), false, false);
  EXPECT_EQ(rec.MapOrViewLink, QStringLiteral("M2"));
  path.clear();
  name.clear();
  // When nothing is found the default link is not filled in either: the whole record stays empty.
  rec = document->GetChapterRecByIndex(9, path, name, QStringLiteral("none"), false, false);
  EXPECT_TRUE(rec.Name.isEmpty() && rec.Caption.isEmpty() && rec.MapOrViewLink.isEmpty());
  EXPECT_TRUE(path.isEmpty() && name.isEmpty());
}

TEST(ProjectFileChapters, NameWalks)
{
  const auto document = ProjectOf(kChapters);
  TDynamicStringArray path;
  // The path receives the parents of the chapter found, without the chapter's own name.
  EXPECT_EQ(document->GetChapterStringByName("A2", path, false, false),
            QStringLiteral(R"({"Caption":"Two","Chapters":{},"Settings":{"Common":{"Other":"x"}}})"));
  EXPECT_EQ(path, QStringList{"A"});
  path.clear();
  EXPECT_EQ(document->GetChapterValueByName("Z", path, false, false), nullptr);
  EXPECT_TRUE(path.isEmpty());
  // The filled path makes the search start below A. This search ignores case, so "a1" finds A1,
  // unlike GetChapterParamsByName further down.
  path = {"A"};
  EXPECT_TRUE(document->GetChapterValueByName("a1", path, false, false));
  EXPECT_EQ(path, QStringList{"A"});
  EXPECT_EQ(document->GetChapterValueByName(QString(), path, false, false), nullptr);

  // The 7 is there to be overwritten. The position counts from 0 among the siblings, not through
  // the whole tree, so A2 is 1 within A, and B is 1 at the root.
  int position = 7;
  path.clear();
  TJSONValue *found = document->GetChapterParamsByName("A2", position, path, document->RootNode(), QString());
  EXPECT_EQ(Compact(found), R"({"Caption":"Two","Chapters":{},"Settings":{"Common":{"Other":"x"}}})");
  EXPECT_EQ(position, 1);
  EXPECT_EQ(path, QStringList{"A"});
  path.clear();
  // Compares pointers: both calls must return the same node of the document, not an equal copy.
  EXPECT_EQ(document->GetChapterParamsByName("B", position, path, document->RootNode(), QString()),
            document->GetChapterValue({}, "B", false, false));
  EXPECT_EQ(position, 1);
  EXPECT_TRUE(path.isEmpty());
  // The search is exact.
  EXPECT_EQ(document->GetChapterParamsByName("a2", position, path, document->RootNode(), QString()), nullptr);

  EXPECT_EQ(document->GetFirstChapterString({}, false, false), QStringLiteral("A"));
  EXPECT_EQ(document->GetFirstChapterString({"A"}, false, false), QStringLiteral("A1"));
  // B has no Chapters object at all, and that gives an empty string, not an error.
  EXPECT_EQ(document->GetFirstChapterString({"B"}, false, false), QString());
  EXPECT_EQ(document->GetFirstChapterValue({"A"}, false, false), document->GetChapterValue({"A"}, "A1", false, false));
  EXPECT_EQ(RootText(*document), kChapters);
}

// The search tries A before B. A has no chapters to descend into, so its name must leave the path
// again before B is tried; otherwise the result would be X, A, B.
TEST(ProjectFileChapters, ANameSearchRestoresThePathAfterAChapterWithoutChapters)
{
  const auto document =
      ProjectOf(R"({"Chapters":{"X":{"Chapters":{"A":{"Caption":"no chapters"},"B":{"Chapters":{"B1":{}}}}}}})");
  TDynamicStringArray path;
  EXPECT_TRUE(document->GetChapterValueByName("B1", path, false, false));
  EXPECT_EQ(path, QStringList({"X", "B"}));
}

TEST(ProjectFileChapters, SettersAndDeleters)
{
  const auto document = ProjectOf(kChapters);
  bool modified = false;
  // Replaces all the children of A at once: A1 and A2 go and N takes their place, so the count
  // below is A, N and B, which is 3.
  document->SetChapters(modified, {}, "A", QStringLiteral(R"({"N":{}})"));
  EXPECT_TRUE(modified);
  EXPECT_EQ(document->GetChaptersString({}, "A", false, false), QStringLiteral(R"({"N":{}})"));
  EXPECT_EQ(document->GetChaptersAbsoluteCount({}, QString(), false, false), 3);
  // With an empty name the same call replaces the chapters at the root.
  document->SetChapters(modified, {}, QString(), QStringLiteral(R"({"Only":{}})"));
  EXPECT_EQ(document->GetChaptersString({}, QString(), false, false), QStringLiteral(R"({"Only":{}})"));

  // Neither P nor Q exists yet, so setting a caption below them has to create both parents.
  document->SetChapterCaption(modified, {"P", "Q"}, "New", QStringLiteral("Made"));
  EXPECT_TRUE(modified);
  EXPECT_EQ(document->GetChapterCaptionString({"P", "Q"}, "New", false, false), QStringLiteral("Made"));
  // Thirty characters reach exactly to the colon after "Q". They show that a created parent gets
  // an empty caption, placed ahead of its chapters.
  EXPECT_EQ(document->GetChapterString({}, "P", false, false).left(30), QStringLiteral(R"({"Caption":"","Chapters":{"Q":)"));

  // The flag is still true from the call before, so this also shows that deleting nothing resets
  // it.
  document->DeleteChapter(modified, {}, "Missing");
  EXPECT_FALSE(modified);
  // Deleting ignores case, so "q" removes Q. The parent P stays, with an empty chapter list.
  document->DeleteChapter(modified, {"P"}, "q");
  EXPECT_TRUE(modified);
  EXPECT_EQ(document->GetChaptersString({}, "P", false, false), QStringLiteral("{}"));
}

TEST(ProjectFileChapters, TenThousandChaptersAreWalkedWithoutRaising)
{
  QString json = QStringLiteral("{\"Chapters\":{");
  // The first arg fills the separator, empty before the first entry only, and the second fills
  // both places of %2. For i = 1 this appends ,"C1":{"Caption":"1"}.
  for (int i = 0; i < 10000; ++i)
    json += QStringLiteral("%1\"C%2\":{\"Caption\":\"%2\"}").arg(i ? QStringLiteral(",") : QString()).arg(i);
  json += QStringLiteral("}}");
  TvoxProjectFile document{QString()};
  document.SetText(json);
  EXPECT_EQ(document.GetChaptersAbsoluteCount({}, QString(), false, false), 10000);
  TDynamicStringArray path;
  QString name;
  // The last chapter has number 10000 because the walk counts from 1, while its name and its
  // position among the siblings count from 0 and give 9999.
  ASSERT_TRUE(document.GetChapterValueByIndex(10000, path, name, false, false));
  EXPECT_EQ(name, QStringLiteral("C9999"));
  path.clear();
  EXPECT_TRUE(document.GetChapterValueByName("C9999", path, false, false));
  int position = 0;
  EXPECT_TRUE(document.GetChapterParamsByName("C9999", position, path, document.RootNode(), QString()));
  EXPECT_EQ(position, 9999);
}

TEST(ProjectFileLayers, CountIndexRecordsAndNames)
{
  const auto document = ProjectOf(kMaps);
  // L1 is 1, L11 is 2 and L2 is 3. The layer VL belongs to a view and is not counted with the
  // map's own layers.
  EXPECT_EQ(document->GetMapLayersAbsoluteCount("M1", {}, QString(), false, false), 3);
  EXPECT_EQ(document->GetMapLayersAbsoluteCount("M1", {}, "L1", false, false), 1);
  TDynamicStringArray path;
  QString name;
  EXPECT_EQ(Compact(document->GetMapLayerValueByIndex(2, "M1", path, name, false, false)),
            R"({"PathWithoutDriver":"p11.shp"})");
  EXPECT_EQ(path, QStringList{"L1"});
  EXPECT_EQ(name, QStringLiteral("L11"));

  // The call above left L1 and L11 here, and number 1 would then be looked for below L11.
  path.clear();
  name.clear();
  TLayerJSONRec rec = document->GetMapLayerRecByIndex(1, "M1", path, name, false, false);
  EXPECT_EQ(rec.MapName, QStringLiteral("M1"));
  EXPECT_EQ(rec.ViewName, QString());
  EXPECT_EQ(rec.Name, QStringLiteral("L1"));
  // The record holds the JSON objects as INI text: each inner object becomes a section, each pair
  // a key=value line, and an empty line ends the section. So {"X":{"y":"z"}} gives [X] followed by
  // y=z.
  EXPECT_EQ(rec.Project, QStringLiteral("[X]\r\ny=z\r\n\r\n"));
  EXPECT_EQ(rec.Configuration, QStringLiteral("[S]\r\na=1\r\n\r\n"));
  EXPECT_EQ(rec.PathWithoutDrive, QStringLiteral("p1.shp"));
  EXPECT_EQ(rec.Level, 0);
  path.clear();
  name.clear();
  rec = document->GetMapLayerRecByIndex(3, "M1", path, name, false, false);
  EXPECT_EQ(rec.Name, QStringLiteral("L2"));
  EXPECT_EQ(rec.Level, 0);
  // Starts below L11, where nothing is left to find. Level -2 marks the failure, and path and name
  // are emptied although they were filled on entry.
  path = {"L1"};
  name = QStringLiteral("L11");
  rec = document->GetMapLayerRecByIndex(4, "M1", path, name, false, false);
  EXPECT_EQ(rec.Level, -2);
  EXPECT_TRUE(rec.Name.isEmpty() && rec.MapName.isEmpty() && path.isEmpty() && name.isEmpty());

  // Names come from one level only, so L11 is absent here although the count above includes it.
  EXPECT_EQ(document->GetMapLayerNames("M1", {}, QString(), false, false), QStringList({"L1", "L2"}));
  EXPECT_EQ(document->GetMapLayerNames("M1", {}, "L1", false, false), QStringList{"L11"});
  EXPECT_TRUE(document->GetMapLayerNames("M2", {}, QString(), false, false).isEmpty());
  EXPECT_EQ(RootText(*document), kMaps);
}

TEST(ProjectFileLayers, RenameAndSetLayers)
{
  const auto document = ProjectOf(kMaps);
  bool modified = false;
  // The renamed layer ends up behind L2 instead of keeping its first place, and it keeps its
  // sublayer L11.
  document->RenameMapLayer(modified, "M1", {}, "L1", "L3");
  EXPECT_TRUE(modified);
  EXPECT_EQ(document->GetMapLayerNames("M1", {}, QString(), false, false), QStringList({"L2", "L3"}));
  EXPECT_EQ(document->GetMapLayerNames("M1", {}, "L3", false, false), QStringList{"L11"});
  // Renaming a layer to its own name counts as no change, and so does a name that does not exist.
  document->RenameMapLayer(modified, "M1", {}, "L3", "L3");
  EXPECT_FALSE(modified);
  document->RenameMapLayer(modified, "M1", {}, "Missing", "X");
  EXPECT_FALSE(modified);
  // The path has to use the new name L3, since L1 is gone. The old layer name is matched without
  // regard to case.
  document->RenameMapLayer(modified, "M1", {"L3"}, "l11", "L12");
  EXPECT_TRUE(modified);
  EXPECT_EQ(document->GetMapLayerNames("M1", {}, "L3", false, false), QStringList{"L12"});

  document->SetMapLayer(modified, "M1", {"P1", "P2"}, "Deep", QStringLiteral(R"({"PathWithoutDriver":"d"})"));
  EXPECT_TRUE(modified);
  EXPECT_EQ(document->GetMapLayerPathWithoutDriverString("M1", {"P1", "P2"}, "Deep", false, false),
            QStringLiteral("d"));
  // Missing parents are created with a full set of empty members, in this key order and without a
  // Project, while Deep holds just the object passed in.
  EXPECT_EQ(Compact(document->GetMapLayerValue("M1", {}, "P1", false, false)),
            R"({"Configuration":{},"Layers":{"P2":{"Configuration":{},"Layers":{"Deep":{"PathWithoutDriver":"d"}},)"
            R"("PathWithoutDriver":"","Settings":{"Editor":{},"Client":{},"Common":{}}}},"PathWithoutDriver":"",)"
            R"("Settings":{"Editor":{},"Client":{},"Common":{}}})");
}

TEST(ProjectFileLayers, ViewLayersWalkWithoutProjects)
{
  const auto document = ProjectOf(kMaps);
  TDynamicStringArray path;
  QString name;
  const TLayerJSONRec rec = document->GetMapViewLayerRecByIndex(1, "M1", "V1", path, name, false, false);
  EXPECT_EQ(rec.Name, QStringLiteral("VL"));
  EXPECT_EQ(rec.ViewName, QStringLiteral("V1"));
  // VL does have a Project object in the source, but the record of a view's layer leaves it empty
  // and fills only the configuration.
  EXPECT_EQ(rec.Project, QString());
  EXPECT_EQ(rec.Configuration, QStringLiteral("[C]\r\nk=v\r\n\r\n"));
  // A layer in a view has level 1, where the map's layers L1 and L2 have 0.
  EXPECT_EQ(rec.Level, 1);
  EXPECT_EQ(document->GetMapViewLayersAbsoluteCount("M1", "V1", {}, QString(), false, false), 1);
  EXPECT_EQ(document->GetMapViewLayerNames("M1", "V1", {}, QString(), false, false), QStringList{"VL"});

  bool modified = false;
  document->SetMapViewLayers(modified, "M1", "V1", {}, QString(), QStringLiteral(R"({"A":{},"B":{}})"));
  // A becomes C and moves behind B, so number 2 is C in the walk below.
  document->RenameMapViewLayer(modified, "M1", "V1", {}, "A", "C");
  EXPECT_TRUE(modified);
  EXPECT_EQ(document->GetMapViewLayerNames("M1", "V1", {}, QString(), false, false), QStringList({"B", "C"}));
  path.clear();
  name.clear();
  EXPECT_TRUE(document->GetMapViewLayerValueByIndex(2, "M1", "V1", path, name, false, false));
  EXPECT_EQ(name, QStringLiteral("C"));
}

// A map comes before its views, and these before the next map: M1 is 1, V1 is 2, V2 is 3 and M2 is
// 4. Counting for a named map gives only its views.
TEST(ProjectFileMapsAndViews, CountAndIndexWalk)
{
  const auto document = ProjectOf(kMaps);
  EXPECT_EQ(document->GetMapOrViewAbsoluteCount(QString(), false, false), 4);
  EXPECT_EQ(document->GetMapOrViewAbsoluteCount("M1", false, false), 2);
  const struct { int index; const char *map, *view; } cases[] = {
      {1, "M1", ""}, {2, "M1", "V1"}, {3, "M1", "V2"}, {4, "M2", ""}, {5, "", ""}, {0, "", ""},
  };
  for (const auto &c : cases) {
    // Here the two names are results only: the stale values do not affect where the walk starts.
    // They must be overwritten in every case, with the view empty for a map and both empty when
    // nothing is found.
    QString map = QStringLiteral("stale"), view = QStringLiteral("stale");
    TJSONValue *found = document->GetMapOrViewValueByIndex(c.index, map, view, false, false);
    EXPECT_EQ(found != nullptr, *c.map != 0) << c.index;
    EXPECT_EQ(map, QLatin1String(c.map)) << c.index;
    EXPECT_EQ(view, QLatin1String(c.view)) << c.index;
  }
  QString map, view;
  TMapOrViewJSONRec rec = document->GetMapOrViewRecByIndex(3, map, view, false, false);
  EXPECT_EQ(rec.MapName, QStringLiteral("M1"));
  EXPECT_EQ(rec.ViewName, QStringLiteral("V2"));
  EXPECT_EQ(rec.Caption, QStringLiteral("View two"));
  EXPECT_EQ(rec.Project, QString());
  // Level tells the kinds apart: 0 for a map, 1 for a view and -2 when nothing was found.
  EXPECT_EQ(rec.Level, 1);
  rec = document->GetMapOrViewRecByIndex(1, map, view, false, false);
  EXPECT_EQ(rec.Level, 0);
  EXPECT_EQ(rec.Caption, QStringLiteral("First"));
  EXPECT_EQ(rec.Project, QStringLiteral("[VarovEDE]\r\nName=p\r\n\r\n"));
  rec = document->GetMapOrViewRecByIndex(7, map, view, false, false);
  EXPECT_EQ(rec.Level, -2);
  EXPECT_EQ(RootText(*document), kMaps);
}

TEST(ProjectFileMapsAndViews, NameWalkPrefersMaps)
{
  const auto document = ProjectOf(kMaps);
  QString map, view;
  EXPECT_EQ(Compact(document->GetMapOrViewValueByName("V2", map, view, false, false)), R"({"Caption":"View two"})");
  EXPECT_EQ(map, QStringLiteral("M1"));
  EXPECT_EQ(view, QStringLiteral("V2"));
  // For the search by name the map is also an input. Left at M1 it would confine the search to
  // that map, whereas the stale view name is ignored and emptied.
  map.clear();
  view = QStringLiteral("stale");
  EXPECT_EQ(document->GetMapOrViewRecByName("M2", map, view, false, false).Level, 0);
  EXPECT_EQ(map, QStringLiteral("M2"));
  EXPECT_EQ(view, QString());
  // V1 exists, but in M1. Starting from M2 does not find it, and both names come back empty.
  map = QStringLiteral("M2");
  EXPECT_EQ(document->GetMapOrViewValueByName("V1", map, view, false, false), nullptr);
  EXPECT_TRUE(map.isEmpty() && view.isEmpty());

  // The view N stands earlier in the text than the map N, yet the map wins.
  const auto same = ProjectOf(R"({"Maps":{"A":{"Views":{"N":{"Caption":"view"}}},"N":{"Caption":"map"}}})");
  EXPECT_EQ(same->GetMapOrViewStringByName("N", map, view, false, false), QStringLiteral(R"({"Caption":"map"})"));
  EXPECT_EQ(map, QStringLiteral("N"));
  EXPECT_EQ(view, QString());

  map.clear();
  EXPECT_EQ(document->GetMapOrViewProjectStringByName("M1", map, view, false, false),
            QStringLiteral("[VarovEDE]\r\nName=p\r\n\r\n"));
  map.clear();
  EXPECT_EQ(document->GetMapOrViewProjectValueByName("V2", map, view, false, false), nullptr);
  EXPECT_EQ(RootText(*document), kMaps);
  map.clear();
  // With both flags true the missing Project comes back as an empty object instead of null. The
  // call stands after the RootText check because it may add that node to the document.
  EXPECT_EQ(Compact(document->GetMapOrViewProjectValueByName("V2", map, view, true, true)), "{}");
}

TEST(ProjectFileMapsAndViews, SetterCreatesMissingMapAndView)
{
  TvoxProjectFile document{QString()};
  bool modified = false;
  // The document starts without any maps, so this one call creates the map and the view, each with
  // its own empty members. In the view the caption comes last because it is added after Layers and
  // Settings.
  document.SetMapViewCaption(modified, "M", "V", QStringLiteral("Caption"));
  EXPECT_TRUE(modified);
  EXPECT_EQ(Compact(document.GetMapValue("M", false, false)),
            R"({"Caption":"","Project":{},"Views":{"V":{"Layers":{},"Settings":{"Editor":{},"Client":{},)"
            R"("Common":{}},"Caption":"Caption"}},"Layers":{},"Settings":{"Editor":{},"Client":{},"Common":{}}})");
}
