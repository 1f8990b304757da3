/*
 * Tests what the viewer helper reads from an open project and how it closes one. The name and the
 * main section decide the project's kind; the closing tests follow the path from the question
 * through the save to the closed viewer; the rest covers scale and formatting texts, layer counts
 * and parameters. Closing is driven by scripted box answers and, where the real save is not
 * wanted, by a function that only counts its calls. The save function, the busy limit, the default
 * locale and the current directory outlive a single test, so they are put back after use.
 */
#include "tests/services/ViewerHelperTestSupport.h"

#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/Color.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using namespace viewer_helper_test;
using namespace TGIS_ViewerHelper;

using ViewerHelperState = ViewerHelperFixture;

// One project name with the answers of the four kind tests. No row expects more than one of them
// to be true, and the last expects none.
struct ProjectKindCase
{
  const char *Name;
  // Whether the project text has its own main section. In these rows it matters just for a name
  // that is only a folder: with the section the project is store based, without it no kind
  // applies. A name with a file in it is file based either way.
  bool MainSection;
  bool Unknown, Memory, File, SQLServer;
};

TEST_F(ViewerHelperState, ProjectKindsFollowTheProjectNameAndTheMainSection)
{
  const ProjectKindCase cases[] = {
    {"Noname.dezed", false, false, true, false, false},
    {"/maps/world.dezed", true, false, false, true, false},
    {"C:\\Maps\\world.dezed", false, false, false, true, false},
    // A folder only: the kind of a project opened from text, with or without its own section.
    {"/maps/", true, false, false, false, true},
    {"C:\\Maps\\", true, false, false, false, true},
    {"/maps/", false, false, false, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    OpenNamedProject(QString::fromUtf8(c.Name), c.MainSection);
    EXPECT_EQ(voxIsProjectUnknownBased(*Viewer), c.Unknown);
    EXPECT_EQ(voxIsProjectMemoryBased(*Viewer), c.Memory);
    EXPECT_EQ(voxIsProjectFileBased(*Viewer), c.File);
    EXPECT_EQ(voxIsProjectSQLServerBased(*Viewer), c.SQLServer);
    EXPECT_TRUE(voxActive(*Viewer));
  }
  Viewer->Close();
  // Unknown is the answer for a closed viewer; no open project above got it, not even the folder
  // without a section.
  EXPECT_TRUE(voxIsProjectUnknownBased(*Viewer));
  EXPECT_FALSE(voxActive(*Viewer));
  EXPECT_FALSE(voxHasProjectFile(*Viewer));
  EXPECT_FALSE(voxProjectChanged(*Viewer, true)) << "nothing open, nothing changed";
}

TEST_F(ViewerHelperState, NewProjectNameTakesTheFirstFreeNumber)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The free name is looked for in the current directory, so the test moves into an empty folder
  // and returns at the end.
  const QString previous = GisGetCurrentDir();
  ASSERT_TRUE(GisSetCurrentDir(folder.path()));
  // Empty files will do, since only their existence counts. A failed assertion in here leaves the
  // lambda, not the whole test.
  const auto touch = [&](const char *name) {
    QFile file(folder.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  };
  EXPECT_EQ(voxNewProjectName(), QStringLiteral("Noname.dezed"));
  touch("Noname(2).dezed");
  EXPECT_EQ(voxNewProjectName(), QStringLiteral("Noname.dezed")) << "a free base name comes first";
  touch("Noname.dezed");
  // The plain name and (2) are both taken by now, so the search goes on to 3. Numbering begins
  // with 2; there is no "Noname(1)".
  EXPECT_EQ(voxNewProjectName(), QStringLiteral("Noname(3).dezed"));
  GisRestoreCurrentDir(previous);
}

// --- Closing -----------------------------------------------------------------------------------

class ViewerHelperClose : public ViewerHelperFixture
{
protected:
  // Opens a store-based project with one layer and then clears the recorded boxes, so a test sees
  // only those of its own close call. The answer cases below call it again to get an open project
  // back.
  void SetUp() override
  {
    ViewerHelperFixture::SetUp();
    ASSERT_EQ(OpenText(ProjectText({}, {{"countries", CountriesShp(), {}}})), 6);
    ASSERT_EQ(Viewer->Items().size(), 1u);
    Boxes.Clear();
  }
  void TearDown() override
  {
    SetSaveProjectFunction({});
    // Puts back the limit that the busy test shortens. Like the save function, it is not part of
    // the fixture and would carry over into later tests.
    SetBusyWaitLimit(std::chrono::seconds(30));
    ViewerHelperFixture::TearDown();
  }

  // A save that only counts its calls and answers as told.
  void ReplaceSave(int answer)
  {
    // The function holds a pointer to this fixture, so it must be removed in TearDown, before the
    // object goes. It does not touch the changed flag; what a test sees there comes from the
    // closing code.
    SetSaveProjectFunction([this, answer](TGIS_Viewer &, TCustomConnection *, bool &, bool, TTargets) {
      ++SaveCalls;
      return answer;
    });
  }

  // The flag is passed on by reference, so a test can see that a successful close resets it. There
  // is no connection, and the file is the one target.
  int Close(bool &changed, bool force)
  {
    return voxCloseProject(*Viewer, nullptr, changed, false, force, TTargets(taFile));
  }

  // Counts calls of the replacement only; the real save leaves it at 0.
  int SaveCalls = 0;
};

TEST_F(ViewerHelperClose, AnUnchangedProjectClosesWithoutAQuestion)
{
  bool changed = false;
  ASSERT_FALSE(voxProjectChanged(*Viewer, changed));
  EXPECT_EQ(Close(changed, false), 6);
  EXPECT_TRUE(Boxes.Records().empty());
  EXPECT_FALSE(voxActive(*Viewer));
  EXPECT_TRUE(Viewer->Items().empty());

  EXPECT_EQ(Close(changed, false), 7) << "nothing left to close";
}

TEST_F(ViewerHelperClose, ForcedClosingNeitherAsksNorSaves)
{
  // The replacement would report success, so a count of 0 shows that the save was left out and not
  // that it failed. Forced closing drops the changes even though the flag says there are some.
  ReplaceSave(6);
  bool changed = true;
  EXPECT_EQ(Close(changed, true), 6);
  EXPECT_TRUE(Boxes.Records().empty());
  EXPECT_EQ(SaveCalls, 0);
  EXPECT_FALSE(changed);
  EXPECT_FALSE(voxActive(*Viewer));
}

struct CloseAnswerCase
{
  const char *Label;
  int Answer;
  // What the replacement returns. It has no effect in the rows where the answer is cancel or no,
  // since no save is called there.
  int SaveAnswer;
  int Expected;
  int ExpectedSaves;
  // Also gives the flag expected afterwards: false once the project is closed, still true while it
  // stays open.
  bool ClosedAfter;
};

TEST_F(ViewerHelperClose, TheAnswerToSaveChangesDecides)
{
  const CloseAnswerCase cases[] = {
    {"cancel", mrCancel, mrYes, 2, 0, false},
    {"no", mrNo, mrYes, 6, 0, true},
    {"yes, saved", mrYes, mrYes, 6, 1, true},
    {"yes, save cancelled", mrYes, mrCancel, 2, 1, false},
    // A failed save keeps the project open: closing would lose the changes.
    {"yes, save failed", mrYes, mrNo, 7, 1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Label);
    // The "no" and "yes, saved" cases leave the viewer closed, so every case runs the setup again
    // to start from an open project.
    SetUp();
    ReplaceSave(c.SaveAnswer);
    Boxes.Answers = {c.Answer};
    bool changed = true;
    EXPECT_EQ(Close(changed, false), c.Expected);
    ASSERT_EQ(BoxTexts(), QStringList{QStringLiteral("Save changes?")});
    EXPECT_EQ(Boxes.Records()[0].Buttons, TMsgDlgButtons(mbYes) | mbNo | mbCancel);
    EXPECT_EQ(Boxes.Records()[0].DefaultButton, TMsgDlgButtons(mbYes));
    EXPECT_EQ(SaveCalls, c.ExpectedSaves);
    EXPECT_EQ(!voxActive(*Viewer), c.ClosedAfter);
    EXPECT_EQ(changed, !c.ClosedAfter);
    // SetUp does not reset the counter, so without this the next case would see the saves of this
    // one as well.
    SaveCalls = 0;
  }
}

// The real save: a map's project (opened from text) belongs to the SQL store, which cannot be
// reached without a connection, so nothing is saved and the project stays open.
TEST_F(ViewerHelperClose, TheRealSaveWithoutAConnectionKeepsAStoreProjectOpen)
{
  ASSERT_TRUE(voxIsProjectSQLServerBased(*Viewer));
  Boxes.Answers = {mrYes};
  bool changed = true;
  EXPECT_EQ(Close(changed, false), 7);
  EXPECT_TRUE(voxActive(*Viewer));
  EXPECT_EQ(Viewer->Items().size(), 1u);
}

TEST_F(ViewerHelperClose, ACancelAfterTheStateChangedCountsAsNotDone)
{
  // While the question is open the project goes away: the cancel can no longer mean "nothing".
  Boxes.OnRecord = [this](const TvoxRecordedDialog &) { Viewer->Close(); };
  Boxes.Answers = {mrCancel};
  bool changed = true;
  // A plain cancel gives 2, as in the cases above. Here the viewer is already closed when the
  // answer arrives, so the result is 7.
  EXPECT_EQ(Close(changed, false), 7);
}

TEST_F(ViewerHelperClose, ABusyViewerIsWaitedForWithinTheLimit)
{
  bool changed = false;
  // The timer ends the busy state after 50 ms. It can fire only if the close call keeps processing
  // events while it waits; a wait that blocked the thread would run into the limit.
  Viewer->BusyPrepare(Viewer.get(), QStringLiteral("work"));
  QTimer::singleShot(50, [this] { Viewer->BusyRelease(Viewer.get()); });
  EXPECT_EQ(Close(changed, false), 6);
  EXPECT_FALSE(voxActive(*Viewer));

  ASSERT_EQ(OpenText(ProjectText({}, {{"countries", CountriesShp(), {}}})), 6);
  Viewer->BusyPrepare(Viewer.get(), QStringLiteral("endless"));
  // Nothing releases the viewer this time, so the close gives up after 100 ms instead of the usual
  // 30 seconds.
  SetBusyWaitLimit(std::chrono::milliseconds(100));
  EXPECT_EQ(Close(changed, false), 7) << "a viewer that stays busy is not closed under its work";
  EXPECT_TRUE(voxActive(*Viewer));
  // Pairs with the BusyPrepare above, so that the fixture takes down an idle viewer.
  Viewer->BusyRelease(Viewer.get());
}

// --- Texts and counts ---------------------------------------------------------------------------

TEST_F(ViewerHelperState, ScaleTextUsesTheLocalesThousandSeparator)
{
  // A QLocale made without arguments is a copy of the current default, kept here because the loop
  // changes the default for the whole process.
  const QLocale previous;
  EXPECT_EQ(voxScaleAsTextWithThousandSeparator(*Viewer), QString()) << "no project";
  ASSERT_EQ(OpenText(ProjectText({}, {{"countries", CountriesShp(), {}}})), 6);
  Viewer->SetScaleAsText(QStringLiteral("1:25000"));
  ASSERT_EQ(Viewer->ScaleAsText(), QStringLiteral("1:25000"));
  const std::pair<QLocale, const char16_t *> cases[] = {
    {QLocale(QLocale::English, QLocale::UnitedStates), u"1:25,000"},
    {QLocale(QLocale::German, QLocale::Germany), u"1:25.000"},
  };
  // The scale stays the same while the default locale changes, so the text has to be formatted
  // anew at each call.
  for (const auto &[locale, expected] : cases) {
    QLocale::setDefault(locale);
    EXPECT_EQ(voxScaleAsTextWithThousandSeparator(*Viewer), QString::fromUtf16(expected));
  }
  QLocale::setDefault(previous);
}

TEST_F(ViewerHelperState, FormattingTextHoldsOnlyWhatDiffersFromTheDefaults)
{
  TGIS_Viewer plain;
  // A viewer with nothing set gives the bare section heading. This is the baseline for the key
  // list below.
  EXPECT_EQ(voxSaveFormattingToString(plain), QStringLiteral("[VarovEDE Layer]\r\n"));

  ASSERT_EQ(OpenText(ProjectText({}, {{"countries", CountriesShp(), {}}})), 6);
  Viewer->SetColor(clRed);
  Viewer->SetIncrementalPaint(false);
  Viewer->SetCodePage(1250);
  Viewer->SetCS(TGIS_CSFactory::ByEPSG(4326));
  TStringList lines;
  lines.SetText(voxSaveFormattingToString(*Viewer));
  QStringList keys;
  for (qsizetype i = 1; i < lines.Count(); ++i)
    keys << lines.Names(i);
  EXPECT_EQ(lines[0], QStringLiteral("[VarovEDE Layer]"));
  // The order of the keys is checked too. The test sets no extent itself: the viewer has one from
  // the opened layer, while the plain viewer above wrote none.
  EXPECT_EQ(keys, QStringList({"BackgroundColor", "IncrementalPaint", "CodePage", "VisibleExtent.XMin",
                               "VisibleExtent.XMax", "VisibleExtent.YMin", "VisibleExtent.YMax", "CS.EPSG"}));
  EXPECT_EQ(lines.Values(QStringLiteral("IncrementalPaint")), QStringLiteral("NO"));
  EXPECT_EQ(lines.Values(QStringLiteral("CodePage")), QStringLiteral("1250"));
  EXPECT_EQ(lines.Values(QStringLiteral("CS.EPSG")), QStringLiteral("4326"));

  // A system the program made itself travels as its WKT, never as its passing code.
  TGIS_CSCoordinateSystem *made = TGIS_CSFactory::ByWKT(QStringLiteral(
    "GEOGCS[\"Made_For_Formatting\",DATUM[\"D_Made_F\",SPHEROID[\"Made_F_Sphere\",6370500,0]],"
    "PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]]"));
  // Makes sure the system was not matched to a known one but got a code in the range for made
  // systems. Otherwise the WKT case below would not be tested.
  ASSERT_GE(made->EPSG(), 7000000);
  Viewer->SetCS(made);
  lines.SetText(voxSaveFormattingToString(*Viewer));
  EXPECT_EQ(lines.IndexOfName(QStringLiteral("CS.EPSG")), -1);
  EXPECT_EQ(lines.Values(QStringLiteral("CS.WKT")), made->FullWKT());
}

// Opens three vector layers that differ in their guard keys: countries has none, borders is
// internal and generated is marked as generated.
class ViewerHelperLayers : public ViewerHelperFixture
{
protected:
  void SetUp() override
  {
    ViewerHelperFixture::SetUp();
    // The guard values are written as TRUE and as true, and both have to work.
    ASSERT_EQ(OpenText(ProjectText({QStringLiteral("voxSelectionMaskLayer=Borders")},
                                   {{"countries", CountriesShp(), {}},
                                    {"borders", BordersShp(), {QStringLiteral("voxInternal=TRUE")}},
                                    {"generated", BordersShp(), {QStringLiteral("voxAutoGenerated=true")}}})),
              6);
    ASSERT_EQ(LayerNames(), QStringList({"countries", "borders", "generated"}));
  }
  TGIS_LayerAbstract *Layer(const char *name) const { return Viewer->Get(QString::fromUtf8(name)); }
};

TEST_F(ViewerHelperLayers, CountsAndTestsFollowTheGuardKeys)
{
  // The flag says whether generated layers count. The internal layer counts both times, so the
  // numbers are 3 and 3 - 1 = 2.
  EXPECT_EQ(voxLayerCount(*Viewer, true), 3);
  EXPECT_EQ(voxLayerCount(*Viewer, false), 2) << "generated layers are not the user's";

  TGIS_LayerAbstract *countries = Layer("countries");
  TGIS_LayerAbstract *const onlyCountries[] = {countries};
  TGIS_LayerAbstract *const countriesAndBorders[] = {countries, Layer("borders")};
  struct
  {
    bool Internal, Generated;
    // Layers to leave out: the question becomes whether any layer that counts is left besides
    // these.
    TvoxLayers Except;
    bool Expected;
  } const cases[] = {
    {false, false, {}, true},
    {false, false, onlyCountries, false}, // the internal and generated layers do not count
    {true, false, onlyCountries, true},   // the internal one does now
    {false, true, onlyCountries, false},  // a generated layer counts only when every layer does
    {true, true, onlyCountries, true},
    {true, true, countriesAndBorders, false},
    {true, true, {}, true},
  };
  // With countries left out and both flags set, borders remains and the answer is true. With
  // borders left out as well, only the generated layer remains, and that alone does not make it
  // true.
  for (const auto &c : cases) {
    EXPECT_EQ(voxHasLayers(*Viewer, c.Internal, c.Generated, c.Except), c.Expected);
    // All three layers are vector layers, so both functions must agree in every row.
    EXPECT_EQ(voxHasVectorLayers(*Viewer, c.Internal, c.Generated, c.Except), c.Expected);
  }
  Viewer->Close();
  EXPECT_FALSE(voxHasLayers(*Viewer, true, true));
}

TEST_F(ViewerHelperLayers, SelectionMaskLayerIsTheNamedVectorLayer)
{
  // The project names "Borders" while the layer is called "borders", so the lookup must ignore
  // case.
  EXPECT_EQ(voxSelectionMaskLayer(*Viewer), dynamic_cast<TGIS_LayerVector *>(Layer("borders")));
  // A failed cast would give null as well, and two nulls would pass the comparison above.
  EXPECT_NE(voxSelectionMaskLayer(*Viewer), nullptr);
  voxWriteProjectParam(*Viewer, QStringLiteral("voxSelectionMaskLayer"), QStringLiteral("absent"));
  EXPECT_EQ(voxSelectionMaskLayer(*Viewer), nullptr);
  voxWriteProjectParam(*Viewer, QStringLiteral("voxSelectionMaskLayer"), QString());
  EXPECT_EQ(voxSelectionMaskLayer(*Viewer), nullptr);
}

TEST_F(ViewerHelperLayers, LayerParametersLiveInTheLayersSection)
{
  TGIS_LayerAbstract *countries = Layer("countries");
  EXPECT_EQ(voxReadLayerParam(*Viewer, Layer("borders"), QStringLiteral("voxInternal")), QStringLiteral("TRUE"));
  voxWriteLayerParam(*Viewer, countries, QStringLiteral("voxDescription"), QStringLiteral("world"));
  EXPECT_EQ(voxReadLayerParam(*Viewer, countries, QStringLiteral("voxDescription")), QStringLiteral("world"));
  EXPECT_EQ(voxReadProjectParam(*Viewer, QStringLiteral("voxDescription")), QString()) << "not the main section";
  // The flag passed in is false, so the answer comes from the project itself: writing a layer
  // parameter marks it as changed.
  EXPECT_TRUE(voxProjectChanged(*Viewer, false));

  // Deleting takes the section by name, whereas the read below goes to the main section without
  // naming it.
  voxDeleteProjectParam(*Viewer, QStringLiteral("VarovEDE"), QStringLiteral("voxSelectionMaskLayer"));
  EXPECT_EQ(voxReadProjectParam(*Viewer, QStringLiteral("voxSelectionMaskLayer")), QString());

  Viewer->Close();
  // With nothing open, the write must neither fail nor be remembered, and the read gives an empty
  // text.
  voxWriteProjectParam(*Viewer, QStringLiteral("voxDescription"), QStringLiteral("x"));
  EXPECT_EQ(voxReadProjectParam(*Viewer, QStringLiteral("voxDescription")), QString()) << "no project text";
}

} // namespace
