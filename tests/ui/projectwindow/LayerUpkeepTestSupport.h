#pragma once

#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "gis/viewer/GisLayerAbstract.h"
#include "services/GisViewerHelper.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QDir>

#include <memory>
#include <vector>

// The sample collection's "World" project opened from the test's copy of the program database,
// its data found beside the sources; the reader's choice of files for "Add layers..." is scripted.
class LayerUpkeepTest : public ProjectWindowTest
{
protected:
  void SetUp() override
  {
    ProjectWindowTest::SetUp();
    RegisterBuiltinLayerKinds();
    MainForm->resize(1200, 900);
  }

  static QString SampleDataFile(const QString &AName)
  {
    return QDir::cleanPath(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/") + AName);
  }

  void ExecOnDatabase(const QString &ASql, const std::vector<Variant> &AParams)
  {
    TSQLiteDatabase db;
    db.SetVendorLib(QStringLiteral(CARTEVA_BIN_DIR "/voxDB.so"));
    db.Params().Add(QStringLiteral("Database=") + DatabaseFile);
    db.Open();
    db.ExecSQL(ASql, AParams);
    db.Close();
  }

  // The stored project becomes a text that is no project document.
  void SpoilStoredProject() { ExecOnDatabase(QStringLiteral("UPDATE voxProject SET Project = 'no project'"), {}); }

  // The sample as the program database holds it; its data relative to the program's folder is
  // pointed at the source tree's copy.
  TvoxProjectSettingsForm *OpenSample()
  {
    ExecOnDatabase(QStringLiteral("UPDATE voxProject SET Project = replace(Project, '\"data/naturalearth\"', ?)"),
                   {Variant(QLatin1Char('"') + SampleDataFile(QString()) + QLatin1Char('"'))});
    TvoxProjectSettingsForm *project = nullptr;
    EXPECT_EQ(Open(QStringLiteral("World"), project), 6);
    if (project)
      Repaint(*project);
    return project;
  }

  // The layout settles (the attribute grid may take room from the map), the map paints and the
  // legend follows it.
  static void Repaint(TvoxProjectSettingsForm &AProject)
  {
    Settle();
    AProject.gvwMap->repaint();
    Settle();
    AProject.gvwMap->repaint();
  }

  // The reader confirms the files (AResult 6) as the adding command would add them, or cancels
  // (any other result, nothing added).
  static decltype(TvoxProjectSettingsForm::AddLayersFunction) ScriptedFileChoice(const QStringList &APaths,
                                                                                   int AResult = 6)
  {
    return [APaths, AResult](TGIS_Viewer &AViewer, TCustomConnection *, bool &, bool AWarningOnly, TTargets,
                             std::vector<TGIS_LayerAbstract *> *AList, bool AUseConfig, bool, bool,
                             const QString &ANamePrefix, bool AGenerateNames) {
      if (AResult != 6)
        return AResult;
      AList->clear();
      for (const QString &path : APaths) {
        int counter = 0;
        TGIS_ViewerHelper::AddAndProcessLayer(AViewer, nullptr, nullptr, path, counter, AWarningOnly, AList,
                                              AUseConfig, ANamePrefix, AGenerateNames);
      }
      return 6;
    };
  }

  // Adds the sample files through "Add layers..."; the layers that came, in the order they came.
  std::vector<TGIS_LayerAbstract *> AddSampleFiles(TvoxProjectSettingsForm &AProject, const QStringList &ANames)
  {
    QStringList paths;
    for (const QString &name : ANames)
      paths << SampleDataFile(name);
    auto added = std::make_shared<std::vector<TGIS_LayerAbstract *>>();
    const auto choice = ScriptedFileChoice(paths);
    AProject.AddLayersFunction = [choice, added](TGIS_Viewer &AViewer, TCustomConnection *AConnection, bool &AChanged,
                                                 bool AWarningOnly, TTargets ATargets,
                                                 std::vector<TGIS_LayerAbstract *> *AList, bool AUseConfig,
                                                 bool AUpdate, bool ARecalcExtent, const QString &ANamePrefix,
                                                 bool AGenerateNames) {
      const int result = choice(AViewer, AConnection, AChanged, AWarningOnly, ATargets, AList, AUseConfig, AUpdate,
                                ARecalcExtent, ANamePrefix, AGenerateNames);
      *added = *AList;
      return result;
    };
    EXPECT_EQ(AProject.AddLayers(false), 1);
    Repaint(AProject);
    return *added;
  }

  static void SelectInLegend(TvoxProjectSettingsForm &AProject, const std::vector<TGIS_LayerAbstract *> &ALayers)
  {
    AProject.gclControlLegend->ClearAllSelection(false);
    for (TGIS_LayerAbstract *layer : ALayers) {
      TvoxLegendNode *row = AProject.gclControlLegend->FindLayerNode(layer);
      ASSERT_NE(row, nullptr);
      row->setSelected(true);
    }
  }

  // The viewer's layers from the bottom up.
  static std::vector<TGIS_LayerAbstract *> LayersFromBottom(const TvoxProjectSettingsForm &AProject)
  {
    std::vector<TGIS_LayerAbstract *> layers;
    for (const auto &layer : AProject.gvwMap->Items())
      layers.push_back(layer.get());
    return layers;
  }

  static QString MapProjectText(TvoxProjectSettingsForm &AProject)
  {
    return AProject.ProjectFile()->GetMapProjectString(QStringLiteral("World"), false, false);
  }
};
