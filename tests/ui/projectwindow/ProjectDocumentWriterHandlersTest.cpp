/*
 * Follows actions in the project window down to the stored document: reordering the legend,
 * removing a layer, clearing a layer's formatting and deleting a map or view. The tests open a
 * project through the DocumentWritersTest fixture, which shows the map World, call the handler and
 * read the TvoxProjectFile back through its getters. What is stored is compared with the state of
 * the live layers in the viewer, and ProjectModified() must have been raised.
 */
#include "tests/ui/projectwindow/ProjectDocumentWritersTestSupport.h"

#include "gis/viewer/GisLayerAbstract.h"
#include "services/GisLayerAbstractHelper.h"
#include "services/GisViewerHelper.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/mapcontrol/GisViewerWnd.h"

namespace {

// An empty view name selects the map's own entry, any other name the entry of that view under the
// map, so one loop can check both.
QString StoredWorldLayerConfiguration(TvoxProjectSettingsForm &AProject, const QString &AView, const QString &ALayer) {
  TvoxProjectFile &document = *AProject.ProjectFile();
  return AView.isEmpty()
             ? document.GetMapLayerConfigurationString(QStringLiteral("World"), {}, ALayer, false, false)
             : document.GetMapViewLayerConfigurationString(QStringLiteral("World"), AView, {}, ALayer, false, false);
}

// Asks the layer as it stands in the viewer, not the document, so that the two sides can be
// compared.
QString CurrentConfigurationOf(TGIS_LayerAbstract &ALayer) {
  QString configuration;
  TGIS_LayerAbstractHelper::voxWriteConfigEx(ALayer, configuration);
  return configuration;
}

} // namespace

TEST_F(DocumentWritersTest, AnotherLayerOrderInTheLegendIsStoredInTheMapsProject) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  TvoxProjectFile &document = *project->ProjectFile();
  const QString before = document.GetMapProjectString(QStringLiteral("World"), false, false);
  // Move(-1) takes the front layer one place back, which brings disputed_borders to the front. The
  // assertion below confirms that the order really changed before the handler runs.
  project->gvwMap->Items().front()->Move(-1);
  const QString nowFirst = project->gvwMap->Items().front()->Name();
  ASSERT_EQ(nowFirst, QStringLiteral("disputed_borders"));

  project->gclControlLegend->DoOrderChanged();

  const QString after = document.GetMapProjectString(QStringLiteral("World"), false, false);
  EXPECT_NE(after, before);
  TMemIniFile stored;
  SetMemIniFileText(stored, after);
  EXPECT_EQ(stored.ReadString(QStringLiteral("VarovEDE Layer1"), QStringLiteral("Name"), QString()), nowFirst);
  EXPECT_EQ(stored.ReadString(QStringLiteral("VarovEDE Layer2"), QStringLiteral("Name"), QString()),
            QStringLiteral("countries"));
  // "none" is the fallback passed to ReadString, so getting it back means that the styling key was
  // left out of the stored project.
  EXPECT_EQ(stored.ReadString(QStringLiteral("VarovEDE Layer1"), QStringLiteral("Area.Color"), QStringLiteral("none")),
            QStringLiteral("none"));
  EXPECT_TRUE(project->ProjectModified());
}

TEST_F(DocumentWritersTest, ALayerLeavingTheMapLeavesTheMapAndItsViewsInTheDocument) {
  const QString layers = DocumentWritersLayer(QStringLiteral("countries")) + QLatin1Char(',') +
                         DocumentWritersLayer(QStringLiteral("disputed_borders"));
  TvoxProjectSettingsForm *project = OpenWritersProject(DocumentWritersDocument(layers, layers));
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  TvoxProjectFile &document = *project->ProjectFile();
  const QString world = QStringLiteral("World");

  // Only the viewer is told about the removal; the document has to follow by itself, for the map
  // and for both views.
  project->gvwMap->Delete(QStringLiteral("countries"));

  EXPECT_EQ(document.GetMapLayerNames(world, {}, QString(), false, false),
            QStringList{QStringLiteral("disputed_borders")});
  for (const QString &view : {QStringLiteral("Europe"), QStringLiteral("Asia")})
    EXPECT_EQ(document.GetMapViewLayerNames(world, view, {}, QString(), false, false),
              QStringList{QStringLiteral("disputed_borders")})
        << view.toStdString();
  EXPECT_TRUE(project->ProjectModified());

  // Leaving the map closes its layers without touching the document (the map opened next stores
  // its own layers' defaults).
  const QString before = document.Text();
  project->SetTemporaryClientSettingsActiveMapOrViewName(QString());
  EXPECT_TRUE(project->gvwMap->Items().empty());
  EXPECT_EQ(document.Text(), before);
}

TEST_F(DocumentWritersTest, ClearingFormattingAppliesTheCleanedStoredConfigurationAndStoresTheResult) {
  const QString styled = QStringLiteral(
      R"("VarovEDE Layer":{"Name":"countries","Path":"countries.shp","Area.Color":"$0000FF","Area.OutlineWidth":"7"})");
  const QString layers = DocumentWritersLayer(QStringLiteral("countries"), styled);
  TvoxProjectSettingsForm *project = OpenWritersProject(DocumentWritersDocument(layers));
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  // The viewer's item list keeps ownership, so this plain pointer is valid only while the layer
  // stays in the map.
  TGIS_LayerAbstract *countries = project->gvwMap->Items().front().get();
  ASSERT_EQ(countries->Name(), QStringLiteral("countries"));
  const QString stored = StoredWorldLayerConfiguration(*project, QString(), QStringLiteral("countries"));
  // The stored styling is read into the live layer first, so that there is formatting to clear and
  // the text taken next records the state before the clearing.
  TGIS_LayerAbstractHelper::voxReadConfigEx(*countries, stored);
  const QString formatted = CurrentConfigurationOf(*countries);

  project->ClearLayerFormatting(countries);

  const QString cleared = CurrentConfigurationOf(*countries);
  EXPECT_NE(cleared, formatted);
  // The stored text is compared with what the layer itself writes after the clearing, brought into
  // the form the document keeps.
  EXPECT_EQ(StoredWorldLayerConfiguration(*project, QString(), QStringLiteral("countries")),
            DocumentWritersStoredForm(cleared));
  // The views had none: they take the map's.
  EXPECT_EQ(StoredWorldLayerConfiguration(*project, QStringLiteral("Asia"), QStringLiteral("countries")),
            DocumentWritersStoredForm(cleared));
  EXPECT_TRUE(project->ProjectModified());
}

TEST_F(DocumentWritersTest, ClearingFormattingWithoutAStoredConfigurationStoresTheLayerAsTheDefault) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  TGIS_LayerAbstract *borders = project->gvwMap->Items().back().get();
  TvoxProjectFile &document = *project->ProjectFile();

  project->ClearLayerFormatting(borders);

  // With nothing stored to start from, the layer's own configuration is simplified and then
  // stored. In the test above the layer's output is stored without that extra step.
  const QString expected =
      DocumentWritersStoredForm(TvoxProjectSettingsForm::SimplifyLayerConfig(CurrentConfigurationOf(*borders)));
  // Two empty strings would compare equal in the loop below, so an empty expectation has to stop
  // the test.
  ASSERT_FALSE(expected.isEmpty());
  // The empty name stands for the map itself.
  for (const QString &view : {QString(), QStringLiteral("Europe"), QStringLiteral("Asia")})
    EXPECT_EQ(StoredWorldLayerConfiguration(*project, view, borders->Name()), expected) << view.toStdString();
  EXPECT_EQ(document.GetMapLayerPathWithoutDriverString(QStringLiteral("World"), {}, borders->Name(), false, false),
            borders->Path());
  EXPECT_EQ(document.GetMapViewLayerPathWithoutDriverString(QStringLiteral("World"), QStringLiteral("Europe"), {},
                                                            borders->Name(), false, false),
            borders->Path());
  EXPECT_TRUE(project->ProjectModified());
  // Stored once: the writers that only fill what is missing find nothing to do for that layer.
  EXPECT_FALSE(project->SaveActiveMapLayerPathWithoutDriverIfNotExists(borders, false));
  EXPECT_FALSE(project->SaveActiveMapViewsLayerPathWithoutDriverIfNotExists(borders, false));
  EXPECT_FALSE(project->SaveActiveMapLayerConfigurationIfNotExists(borders, false));
  // Nothing has been stored in the views for countries, so the same kind of writer finds work here
  // and answers true.
  TGIS_LayerAbstract *countries = project->gvwMap->Items().front().get();
  EXPECT_TRUE(project->SaveActiveMapViewsLayerPathWithoutDriverIfNotExists(countries, false));
  EXPECT_TRUE(project->SaveActiveMapViewsLayerConfigurationIfNotExists(countries, false));
}

TEST_F(DocumentWritersTest, RemovingAMapOrViewFromTheIndexRemovesItFromTheDocumentAndTheChaptersLinks) {
  TvoxProjectSettingsForm *project = OpenWritersProject();
  ASSERT_TRUE(project && TGIS_ViewerHelper::voxActive(*project->gvwMap));
  TvoxProjectFile &document = *project->ProjectFile();
  QTreeWidgetItem *europeChapter = project->ChapterNode(QStringLiteral("Europe"));
  ASSERT_NE(europeChapter, nullptr);
  // The link exists only as column text in the chapters tree; deleting the view must find it there
  // by name and blank it.
  europeChapter->setText(TvoxProjectSettingsForm::tlcChaptersMapOrViewLink, QStringLiteral("Europe"));

  // Europe has to go first: it is stored inside World, and the second deletion removes that whole
  // entry.
  project->trlMapsAndViewsDeletion(project->MapOrViewNode(QStringLiteral("Europe")));
  EXPECT_EQ(document.GetMapViewValue(QStringLiteral("World"), QStringLiteral("Europe"), false, false), nullptr);
  EXPECT_NE(document.GetMapViewValue(QStringLiteral("World"), QStringLiteral("Asia"), false, false), nullptr);
  EXPECT_TRUE(europeChapter->text(TvoxProjectSettingsForm::tlcChaptersMapOrViewLink).isEmpty());
  EXPECT_TRUE(TGIS_ViewerHelper::voxActive(*project->gvwMap)) << "a view that is not shown closes nothing";

  // World is the map on display, so deleting it also closes the viewer.
  project->trlMapsAndViewsDeletion(project->MapOrViewNode(QStringLiteral("World")));
  EXPECT_EQ(document.GetMapValue(QStringLiteral("World"), false, false), nullptr);
  EXPECT_FALSE(TGIS_ViewerHelper::voxActive(*project->gvwMap));
  EXPECT_TRUE(project->ProjectModified());
}
