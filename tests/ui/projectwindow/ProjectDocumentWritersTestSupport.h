#pragma once

#include "tests/ui/projectwindow/ProjectWindowTestSupport.h"

#include "app/voxBasicFunctions.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/rtl/MemIniFile.h"

#include <QDir>

// A project whose "World" map (countries and disputed borders of the sample data, a style key on
// the first layer) has the views "Europe" and "Asia", beside a map "Other" that is never shown;
// the chapter "World" (with "Europe" inside) opens first.
inline QString DocumentWritersMapProject(const QStringList &ALayers)
{
  const QString folder = QDir::cleanPath(QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth"));
  QStringList sections;
  sections << QStringLiteral(R"("VarovEDE":{"voxBasePath":"%1"})").arg(folder);
  for (int i = 0; i < ALayers.size(); ++i)
    sections << QStringLiteral(R"("VarovEDE Layer%1":{"Name":"%2","Path":"%2.shp","Area.Color":"$00FF00"},)"
                               R"("VarovEDE Layer%1 1":{"Area.Color":"$0000FF"})")
                    .arg(i + 1)
                    .arg(ALayers[i]);
  return sections.join(QLatin1Char(','));
}

inline QString DocumentWritersView(const QString &AName, const QString &ALayers = QString())
{
  return QStringLiteral(R"("%1":{"Caption":"%1","Layers":{%2},"Settings":{"Editor":{},"Client":{},"Common":{}}})")
      .arg(AName, ALayers);
}

// AWorldLayers and AViewLayers: members of the "Layers" of the map and of both views.
inline QString DocumentWritersDocument(const QString &AWorldLayers = QString(), const QString &AViewLayers = QString())
{
  const QString settings = QStringLiteral(
      R"("Settings":{"Editor":{},"Client":{},"Common":{"Map.CoordinateSystem":"4326;","Map.CSWasSet":"True"}})");
  const QString world =
      QStringLiteral(R"("World":{"Caption":"World","Project":{%1},"Views":{%2},"Layers":{%3},%4})")
          .arg(DocumentWritersMapProject({QStringLiteral("countries"), QStringLiteral("disputed_borders")}),
               DocumentWritersView(QStringLiteral("Europe"), AViewLayers) + QLatin1Char(',') +
                   DocumentWritersView(QStringLiteral("Asia"), AViewLayers),
               AWorldLayers, settings);
  const QString other = QStringLiteral(R"("Other":{"Caption":"Other","Project":{%1},"Views":{},"Layers":{},%2})")
                            .arg(DocumentWritersMapProject({QStringLiteral("rivers")}), settings);
  const QString chapters =
      ProjectWindowTestChapter(QStringLiteral("World"), QStringLiteral("World"),
                               ProjectWindowTestChapter(QStringLiteral("Europe"), QStringLiteral("Europe"))) +
      QLatin1Char(',') + ProjectWindowTestChapter(QStringLiteral("Other"), QStringLiteral("Other"));
  return ProjectWindowTestDocument(chapters, world + QLatin1Char(',') + other);
}

// A stored layer entry with the given configuration text (JSON members of its sections).
inline QString DocumentWritersLayer(const QString &AName, const QString &AConfiguration = QString())
{
  return QStringLiteral(R"("%1":{"Configuration":{%2},"Layers":{},"PathWithoutDriver":"%1.shp",)"
                        R"("Settings":{"Editor":{},"Client":{},"Common":{}}})")
      .arg(AName, AConfiguration);
}

// The text as the document keeps an INI text.
inline QString DocumentWritersStoredForm(const QString &AText)
{
  TMemIniFile ini;
  SetMemIniFileText(ini, AText);
  return GetMemIniFileText(ini);
}

class DocumentWritersTest : public ProjectWindowTest
{
protected:
  void SetUp() override
  {
    ProjectWindowTest::SetUp();
    RegisterBuiltinLayerKinds();
  }

  TvoxProjectSettingsForm *OpenWritersProject(const QString &ADocument = DocumentWritersDocument())
  {
    SetProject(QStringLiteral("P"), QStringLiteral("P"), ADocument);
    TvoxProjectSettingsForm *project = nullptr;
    EXPECT_EQ(Open(QStringLiteral("P"), project), 6);
    // Opening the map stored the defaults of its layers; the writers are tested from the document
    // as it was read.
    if (project && project->ProjectFile()) {
      project->ProjectFile()->SetText(ADocument);
      project->CreateOrRepairProjectFile(project->ProjectFile());
      project->FProjectModified = false;
    }
    return project;
  }
};
