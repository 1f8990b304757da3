/*
 * Tests the project document as a tree: templates, repair, look-up, setting and deleting, and the
 * text forms of nodes. A look-up takes two flags. The first removes nodes of the wrong kind on the
 * way, the second, effective only together with the first, puts template nodes in their place.
 * Setters and deleters report through the modified flag whether the document changed, and a
 * replaced member moves to the end of its parent, so many checks compare the compact text of the
 * whole root. Repair depends on the file name: a document without one is completed, a document
 * bound to a file is not filled up.
 */
#include "ProjectFileTestSupport.h"

#include "project/voxProjectNodes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Member order is part of the expectation, since the tests compare this as text.
const char *const kRootTemplate =
    R"({"Version":"","Name":"","Settings":{"Editor":{},"Client":{},"Common":{}},"Maps":{},"Chapters":{}})";

} // namespace

TEST(ProjectFile, TemplatesAreTheirLiterals)
{
  const struct { TvoxNodeTemplate kind; const char *text; } cases[] = {
      {TvoxNodeTemplate::Root, kRootTemplate},
      {TvoxNodeTemplate::Map,
       R"({"Caption":"","Project":{},"Views":{},"Layers":{},"Settings":{"Editor":{},"Client":{},"Common":{}}})"},
      {TvoxNodeTemplate::View, R"({"Caption":"","Layers":{},"Settings":{"Editor":{},"Client":{},"Common":{}}})"},
      {TvoxNodeTemplate::Layer,
       R"({"Configuration":{},"Layers":{},"PathWithoutDriver":"","Settings":{"Editor":{},"Client":{},"Common":{}}})"},
      {TvoxNodeTemplate::Chapter, R"({"Caption":"","Chapters":{},"Settings":{"Editor":{},"Client":{},"Common":{}}})"},
      {TvoxNodeTemplate::Settings, R"({"Editor":{},"Client":{},"Common":{}})"},
      {TvoxNodeTemplate::EmptyObject, "{}"},
      {TvoxNodeTemplate::EmptyString, "\"\""},
  };
  // The node and the text of a template are two separate accessors, and both must give the same
  // literal.
  for (const auto &c : cases) {
    EXPECT_EQ(Compact(&ProjectTemplate(c.kind)), c.text);
    EXPECT_EQ(ProjectTemplateText(c.kind).toStdString(), c.text);
  }
}

TEST(ProjectFile, RepairWithoutFileNameBuildsTheRootTemplate)
{
  TvoxProjectFile document{QString()};
  EXPECT_TRUE(document.CreateOrRepair(false));
  EXPECT_EQ(RootText(document), kRootTemplate);

  // A root that is no object cannot be completed, so it is replaced by the template.
  const auto notAnObject = ProjectOf("[1]");
  EXPECT_TRUE(notAnObject->CreateOrRepair(false));
  EXPECT_EQ(RootText(*notAnObject), kRootTemplate);
}

TEST(ProjectFile, RepairOfADocumentBoundToAFileOnlyChecks)
{
  QTemporaryDir folder;
  // The named file does not exist. Repair reports failure and leaves the root null instead of
  // inventing content for a bound document.
  TvoxProjectFile document(folder.filePath(QStringLiteral("missing.json")));
  EXPECT_FALSE(document.CreateOrRepair(false));
  EXPECT_EQ(document.RootNode(), nullptr);

  TvoxProjectFile complete(folder.filePath(QStringLiteral("x.json")));
  // The content comes from SetText, not from the named file. A complete document passes even when
  // the editor sections are demanded.
  complete.SetText(QString::fromLatin1(kRootTemplate));
  EXPECT_TRUE(complete.CreateOrRepair(true));
  EXPECT_EQ(RootText(complete), kRootTemplate);
}

TEST(ProjectFile, RepairReplacesOrRemovesAMistypedMap)
{
  // A map with all it needs except "Editor", and with members in another order than the template.
  // Repair must leave it exactly like this when editor sections are not asked for.
  const char *const good = R"("good":{"Caption":"","Project":{},"Settings":{"Client":{},"Common":{}},)"
                           R"("Layers":{},"Views":{}})";
  const std::string json = std::string(R"({"Version":"1","Name":"E","Settings":{"Client":{},"Common":{}},)") +
                           R"("Maps":{"bad":"text",)" + good + R"(},"Chapters":{}})";
  const auto inMemory = ProjectOf(json.c_str());
  // The text under "bad" is removed and a template map appended, so "bad" moves behind "good". The
  // new map has an "Editor" section even though the argument is false, because the template brings
  // it along.
  EXPECT_TRUE(inMemory->CreateOrRepair(false));
  EXPECT_EQ(Compact(inMemory->GetMapsValue(false, false)),
            std::string("{") + good +
                R"(,"bad":{"Caption":"","Project":{},"Views":{},"Layers":{},)"
                R"("Settings":{"Editor":{},"Client":{},"Common":{}}}})");

  QTemporaryDir folder;
  TvoxProjectFile bound(folder.filePath(QStringLiteral("bound.json")));
  bound.SetText(QString::fromStdString(json));
  // In a bound document the mistyped map is still removed, but nothing takes its place, and the
  // result is false.
  EXPECT_FALSE(bound.CreateOrRepair(false));
  EXPECT_EQ(Compact(bound.GetMapsValue(false, false)), std::string("{") + good + "}");
}

TEST(ProjectFile, RepairAddsEditorSectionsOnlyWhenAsked)
{
  // Five "Settings" objects lack "Editor": those of the root, the map, its layer, its view and the
  // chapter. The layer has no "PathWithoutDriver" either, and the check without editor sections
  // accepts that.
  const char *const json =
      R"({"Version":"","Name":"","Settings":{"Client":{},"Common":{}},"Maps":{"M":{"Caption":"","Project":{},)"
      R"("Settings":{"Client":{},"Common":{}},"Layers":{"L":{"Configuration":{},"Settings":{"Client":{},"Common":{}},)"
      R"("Layers":{}}},"Views":{"V":{"Caption":"","Settings":{"Client":{},"Common":{}},"Layers":{}}}}},)"
      R"("Chapters":{"C":{"Caption":"","Settings":{"Client":{},"Common":{}},"Chapters":{}}}})";
  const auto without = ProjectOf(json);
  EXPECT_TRUE(without->CreateOrRepair(false));
  EXPECT_EQ(RootText(*without), json);

  QTemporaryDir folder;
  TvoxProjectFile bound(folder.filePath(QStringLiteral("bound.json")));
  bound.SetText(QString::fromUtf8(json));
  EXPECT_TRUE(bound.CreateOrRepair(false));
  // The same content passed the check just before. Demanding editor sections makes it fail, since
  // a bound document does not get them added.
  EXPECT_FALSE(bound.CreateOrRepair(true));

  const auto with = ProjectOf(json);
  EXPECT_TRUE(with->CreateOrRepair(true));
  const QString repaired = with->GetRootString(false, false);
  // One for each of the five "Settings" objects, which shows that repair goes down into views,
  // layers and chapters.
  EXPECT_EQ(repaired.count(QStringLiteral("\"Editor\":{}")), 5) << repaired.toStdString();
  EXPECT_TRUE(with->GetSettingsEditorValue(false, false));
  EXPECT_TRUE(with->GetMapViewSettingsSectionValue("M", "V", QStringLiteral("Editor"), false, false));
  EXPECT_TRUE(with->GetChapterSettingsSectionValue({}, "C", QStringLiteral("Editor"), false, false));
  EXPECT_TRUE(with->GetMapLayerSettingsSectionValue("M", {}, "L", QStringLiteral("Editor"), false, false));
}

TEST(ProjectFile, LookUpFlagsOnAMissingMap)
{
  struct Case
  {
    bool checkType, recreate, found;
    const char *after;
  };
  // The neighbour "x" has the wrong kind for a map but stays in all four cases: a look-up touches
  // the nodes on its own path, not their siblings.
  const char *const before = R"({"Maps":{"x":1}})";
  // Re-creation without the type check does nothing, as the second case shows. Both flags are
  // needed before the missing map is built.
  const Case cases[] = {
      {false, false, false, before},
      {false, true, false, before},
      {true, false, false, R"({"Maps":{"x":1}})"},
      {true, true, true,
       R"({"Maps":{"x":1,"m":{"Caption":"","Project":{},"Views":{},"Layers":{},)"
       R"("Settings":{"Editor":{},"Client":{},"Common":{}}}}})"},
  };
  for (const Case &c : cases) {
    const auto document = ProjectOf(before);
    EXPECT_EQ(document->GetMapValue("m", c.checkType, c.recreate) != nullptr, c.found);
    EXPECT_EQ(RootText(*document), c.after) << c.checkType << c.recreate;
  }
  // Both flags on a document without root build the root and "Maps" first.
  TvoxProjectFile empty{QString()};
  ASSERT_TRUE(empty.GetMapValue("m", true, true));
  // The version member can only come from the root template, so finding it shows that the whole
  // root was built and not just the path to the map.
  EXPECT_TRUE(empty.GetVersionValue(false, false));
}

TEST(ProjectFile, TypeCheckRemovesMistypedStepsAndAPlainLookUpPassesThem)
{
  const auto document = ProjectOf(R"({"Maps":{"m":"not a map"},"Version":12})");
  // Without the type check the look-up hands out whatever is stored under the name, here a string.
  EXPECT_EQ(Compact(document->GetMapValue("m", false, false)), "\"not a map\"");
  // The caption would lie inside that string, so the path ends in null and the document stays as
  // it is.
  EXPECT_EQ(document->GetMapCaptionValue("m", false, false), nullptr);
  // A number passes where a string is wanted.
  EXPECT_EQ(document->GetVersionString(true, false), QStringLiteral("12"));
  // With the type check alone the mistyped map is removed and not rebuilt, so this look-up changes
  // the document although it returns null.
  EXPECT_EQ(document->GetMapValue("m", true, false), nullptr);
  EXPECT_EQ(RootText(*document), R"({"Maps":{},"Version":12})");
}

TEST(ProjectFile, NamesIgnoreCaseSectionsDoNot)
{
  const auto document = ProjectOf(R"({"maps":{"M":{"Caption":"c"}},"Settings":{"Client":{"k":"v"}}})");
  EXPECT_EQ(document->GetMapCaptionString("m", false, false), QStringLiteral("c"));
  EXPECT_EQ(Compact(document->GetMapsValue(false, false)), R"({"M":{"Caption":"c"}})");
  // Both flags on must find the existing lower-case "maps" rather than add a second "Maps" beside
  // it.
  EXPECT_EQ(document->GetMapCaptionString("m", true, true), QStringLiteral("c"));
  // Section names have to be spelled exactly, so "client" is refused even when re-creation is on.
  EXPECT_EQ(document->GetSettingsSectionValue(QStringLiteral("client"), true, true), nullptr);
  EXPECT_EQ(Compact(document->GetSettingsSectionValue(QStringLiteral("Client"), false, false)), R"({"k":"v"})");
  // An empty name designates nothing.
  EXPECT_EQ(document->GetMapValue(QString(), true, true), nullptr);
}

TEST(ProjectFile, SettersAndDeletersRemoveThePairTheLookUpFound)
{
  const auto document = ProjectOf(R"({"maps":{"old":{}},"Version":"1"})");
  bool modified = false;
  // The look-up finds "maps" although the setter writes "Maps". The old pair has to go, otherwise
  // two members would answer to the same name.
  document->SetMaps(modified, QStringLiteral(R"({"new":{}})"));
  EXPECT_TRUE(modified);
  EXPECT_EQ(RootText(*document), R"({"Version":"1","Maps":{"new":{}}})");
  EXPECT_EQ(Compact(document->GetMapsValue(false, false)), R"({"new":{}})");

  const auto deleted = ProjectOf(R"({"maps":{"old":{}},"Version":"1"})");
  deleted->DeleteMaps(modified);
  EXPECT_TRUE(modified);
  EXPECT_EQ(RootText(*deleted), R"({"Version":"1"})");

  const auto layers = ProjectOf(R"({"Maps":{"M":{"Layers":{"layer":{"Settings":{}},"other":{}}}}})");
  // "LAYER" removes "layer" and leaves its sibling alone.
  layers->DeleteMapLayer(modified, "M", {}, "LAYER");
  EXPECT_TRUE(modified);
  EXPECT_EQ(Compact(layers->GetMapLayersValue("M", {}, QString(), false, false)), R"({"other":{}})");
  // The layer is already gone, so the second delete must set the flag back to false.
  layers->DeleteMapLayer(modified, "M", {}, "LAYER");
  EXPECT_FALSE(modified);
}

TEST(ProjectFile, SetVersionWritesOnlyAChangeAndMovesItLast)
{
  const auto document = ProjectOf(R"({"Version":"1.0","Name":"E"})");
  // Starts as true so that the setter has to clear it when the text is equal.
  bool modified = true;
  TJSONValue *kept = document->SetVersion(modified, QStringLiteral("1.0"));
  EXPECT_FALSE(modified);
  EXPECT_EQ(kept, document->GetVersionValue(false, false));
  EXPECT_EQ(RootText(*document), R"({"Version":"1.0","Name":"E"})");
  // A change removes the pair and appends it, so "Version" moves behind "Name".
  document->SetVersion(modified, QStringLiteral("2.0"));
  EXPECT_TRUE(modified);
  EXPECT_EQ(RootText(*document), R"({"Name":"E","Version":"2.0"})");
}

TEST(ProjectFile, StringsRoundTripThroughTheirEscapedForm)
{
  TvoxProjectFile document{QString()};
  // Holds quotes, braces, a comma, a colon, a backslash and a non-ASCII letter, all of which are
  // escaped in the stored form.
  const QString name = QStringLiteral("Say \"\u017Eluva\" {a,b}: C:\\x");
  bool modified = false;
  document.SetEditorName(modified, name);
  EXPECT_TRUE(modified);
  EXPECT_EQ(document.GetEditorNameString(false, false), name);
  EXPECT_EQ(RootText(document), R"({"Version":"","Settings":{"Editor":{},"Client":{},"Common":{}},"Maps":{},)"
                                R"("Chapters":{},"Name":"Say \"\u017Eluva\" \u007Ba\u002Cb\u007D\u003A C\u003A\\x"})");
}

TEST(ProjectFile, SettingsSectionSettersAndDeleters)
{
  const auto document = ProjectOf(R"({"Settings":{"Client":{"a":"1"},"Editor":{}}})");
  bool modified = true;
  // Deleting a section that is unknown, or spelled in another letter case, is no error and changes
  // nothing. Setting an unknown one, as below, raises.
  document->DeleteSettingsSection(modified, QStringLiteral("Other"));
  EXPECT_FALSE(modified);
  document->DeleteSettingsSection(modified, QStringLiteral("client"));
  EXPECT_FALSE(modified);
  document->DeleteSettingsSection(modified, QStringLiteral("Client"));
  EXPECT_TRUE(modified);
  EXPECT_EQ(RootText(*document), R"({"Settings":{"Editor":{}}})");

  document->SetSettingsSection(modified, QStringLiteral("Editor"), QStringLiteral(R"({"x":"y"})"));
  EXPECT_TRUE(modified);
  EXPECT_EQ(RootText(*document), R"({"Settings":{"Editor":{"x":"y"}}})");
  EXPECT_EQ(MessageOf([&] { document->SetSettingsSection(modified, QStringLiteral("Other"), QStringLiteral("{}")); }),
            "Invalid settings section! (Other)");
  // The refused setter must leave the existing sections as they were.
  EXPECT_EQ(RootText(*document), R"({"Settings":{"Editor":{"x":"y"}}})");
}

TEST(ProjectFile, SetterErrorTextsNameTheNode)
{
  const auto document = ProjectOf(kRootTemplate);
  bool modified = false;
  const QString section = QStringLiteral("Other");
  // An empty name anywhere in a path makes the node unreachable, which is how most cases provoke
  // their error. Messages join the names with slashes and leave parent paths out: parent "p" and
  // layer "l" in map "m" give "m/l". The last case passes cut-off JSON, which is reported with its
  // text. All actions run against the same document, so a write that slipped through would show in
  // the final comparison.
  const struct { std::function<void()> action; const char *message; } cases[] = {
      {[&] { document->SetMapCaption(modified, QString(), QStringLiteral("c")); }, "Map node not exists! ()"},
      {[&] { document->SetMapProject(modified, QString(), QStringLiteral("[VarovEDE]")); }, "Map node not exists! ()"},
      {[&] { document->SetMapSettingsSection(modified, "m", section, QStringLiteral("{}")); },
       "Invalid map settings section! (m/Other)"},
      {[&] { document->SetChapterSettingsSection(modified, {}, "c", section, QStringLiteral("{}")); },
       "Invalid chapter settings section! (c/Other)"},
      {[&] { document->SetMapViewSettingsSection(modified, "m", "v", section, QStringLiteral("{}")); },
       "Invalid map view settings section! (m/v/Other)"},
      {[&] { document->SetMapLayerSettingsSection(modified, "m", {"p"}, "l", section, QStringLiteral("{}")); },
       "Invalid map layer settings section! (m/l/Other)"},
      {[&] { document->SetMapViewLayerSettingsSection(modified, "m", "v", {}, "l", section, QStringLiteral("{}")); },
       "Invalid map view layer settings section! (m/v/l/Other)"},
      {[&] { document->SetMapLayerConfiguration(modified, "m", {}, QString(), QStringLiteral("[a]")); },
       "Map layer node not exists! (m/)"},
      {[&] { document->SetMapLayers(modified, "m", {QString()}, "l", QStringLiteral("{}")); },
       "Map layers node not exists! (m/l)"},
      {[&] { document->SetMapViewLayers(modified, "m", QString(), {}, QString(), QStringLiteral("{}")); },
       "Map view node not exists! (m/)"},
      {[&] { document->SetMapLayer(modified, "m", {QString()}, "l", QStringLiteral("{}")); },
       "Parent layer node not exists!"},
      {[&] { document->SetChapterCaption(modified, {QString()}, "c", QStringLiteral("x")); },
       "Chapter node not exists! (c)"},
      {[&] { document->SetChapter(modified, {QString()}, "c", QStringLiteral("{}")); },
       "Parent chapter node not exists!"},
      {[&] { document->SetMapViewSettingsClient(modified, "m", QString(), QStringLiteral("[a]\r\nb=1")); },
       "Settings node not exists!"},
      {[&] { document->SetMapViewSettingsSectionParameter<QString>(modified, "m", "v", section, "p", "x"); },
       "Settings node not exists!"},
      {[&] { document->SetMap(modified, QString(), QStringLiteral("{}")); }, "Missing attribute name!"},
      {[&] { document->SetMapLayer(modified, "m", {}, "l", QStringLiteral("{\"a\":")); },
       "Wrong attribute value: {\"a\":"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(MessageOf(c.action), c.message);
    // The flag must be false after a raise, or a caller would take the document for changed.
    EXPECT_FALSE(modified) << c.message;
  }
  // Nothing of the failed writes reached the document.
  EXPECT_EQ(RootText(*document), kRootTemplate);
}

TEST(ProjectFile, TextFormsOfTheNodes)
{
  // The project mixes kinds on purpose: a number, an object and a truth value inside a section,
  // and a string beside the sections.
  const auto document = ProjectOf(
      R"({"Maps":{"M":{"Caption":"Map \u00e9","Project":{"VarovEDE":{"Name":"x","Count":2,"Deep":{"k":"v"},"T":true},)"
      R"("Empty":{},"loose":"s"},"Settings":{"Client":{"Map.ShowLegend":"True"},"Common":{}}}}})");
  EXPECT_EQ(document->GetMapCaptionString("M", false, false), QStringLiteral("Map \u00E9"));
  // Strings and numbers become lines, so Count=2 appears. "Deep" and "T" are left out, and so is
  // "loose", which belongs to no section. An empty section keeps its heading.
  EXPECT_EQ(document->GetMapProjectString("M", false, false),
            QStringLiteral("[VarovEDE]\r\nName=x\r\nCount=2\r\n\r\n[Empty]\r\n\r\n"));
  EXPECT_EQ(document->GetMapSettingsString("M", false, false),
            QStringLiteral("[Client]\r\nMap.ShowLegend=True\r\n\r\n[Common]\r\n\r\n"));
  // This getter writes INI text and expects sections inside "Client". The member there is a plain
  // string, so nothing is written, while the next call gives the same node as JSON.
  EXPECT_EQ(document->GetMapSettingsClientString("M", false, false), QString());
  EXPECT_EQ(document->GetMapSettingsSectionString("M", QStringLiteral("Client"), false, false),
            QStringLiteral(R"({"Map.ShowLegend":"True"})"));
  // Missing nodes and nodes of another kind give the empty text.
  EXPECT_EQ(document->GetMapCaptionString("N", false, false), QString());
  EXPECT_EQ(document->GetMapProjectString("N", false, false), QString());

  bool modified = false;
  // The line before the first heading and the one without an equals sign are dropped, blanks
  // around key and value are trimmed, and [T] becomes an empty object.
  document->SetMapSettings(modified, "M", QStringLiteral("garbage\r\n[S]\r\nk = v \r\nno equals\r\n[T]"));
  EXPECT_TRUE(modified);
  EXPECT_EQ(Compact(document->GetMapSettingsValue("M", false, false)), R"({"S":{"k":"v"},"T":{}})");
}

TEST(ProjectFile, GettersAndDeletersOnDocumentsWithoutRootOrOfTheWrongShape)
{
  // The first member of "Chapters" is its first member, whatever its kind.
  const struct { const char *json; int mapsAndViews; const char *firstChapter; } shapes[] = {
      {"", 0, ""},
      {"[]", 0, ""},
      {"\"text\"", 0, ""},
      {R"({"Maps":[],"Chapters":"x","Settings":1})", 0, ""},
      {R"({"Maps":{"M":{"Layers":[1],"Views":"v"}},"Chapters":{"A":5}})", 1, "A"},
  };
  for (const auto &[json, mapsAndViews, firstChapter] : shapes) {
    const auto document = ProjectOf(json);
    // Taken before the getters run, so the comparison at the end of the loop also shows that they
    // changed nothing.
    const std::string before = RootText(*document);
    bool modified = true;
    EXPECT_EQ(document->GetMapCaptionValue("M", false, false), nullptr) << json;
    EXPECT_EQ(document->GetSettingsClientString(false, false), QString()) << json;
    EXPECT_EQ(document->GetChaptersAbsoluteCount({}, QString(), false, false), 0) << json;
    // The last shape counts 1 for the map "M". Its "Views" is a string and adds nothing.
    EXPECT_EQ(document->GetMapOrViewAbsoluteCount(QString(), false, false), mapsAndViews) << json;
    EXPECT_EQ(document->GetMapLayersAbsoluteCount("M", {}, QString(), false, false), 0) << json;
    EXPECT_TRUE(document->GetMapLayerNames("M", {}, QString(), false, false).isEmpty()) << json;
    // Path and name start filled, so the check below shows that a failed look-up clears them.
    TDynamicStringArray path{"P"};
    QString name = QStringLiteral("N");
    EXPECT_EQ(document->GetChapterValueByIndex(1, path, name, false, false), nullptr) << json;
    EXPECT_TRUE(path.isEmpty() && name.isEmpty());
    EXPECT_EQ(document->GetFirstChapterString({}, false, false), QLatin1String(firstChapter));
    document->DeleteMapLayer(modified, "M", {}, "L");
    // The flag was true until here, so the deleter itself has to reset it when there is nothing to
    // remove.
    EXPECT_FALSE(modified) << json;
    document->DeleteChapter(modified, {}, "A");
    // The chapter "A" exists in the last shape alone. It is deleted there although its value is
    // the number 5, because deleting goes by name and not by kind.
    EXPECT_EQ(RootText(*document), modified ? R"({"Maps":{"M":{"Layers":[1],"Views":"v"}},"Chapters":{}})" : before);
  }
}
