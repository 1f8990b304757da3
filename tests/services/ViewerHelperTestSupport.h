#pragma once

#include "app/voxMessageDialog.h"
#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/rtl/StringList.h"
#include "services/GisViewerHelper.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Failure messages show texts as text.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace viewer_helper_test {

inline QString NaturalEarthFolder() { return QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/"); }
inline QString CountriesShp() { return NaturalEarthFolder() + QStringLiteral("countries.shp"); }
inline QString BordersShp() { return NaturalEarthFolder() + QStringLiteral("disputed_borders.shp"); }

// One layer section of a project text: its name, its path and further key=value lines.
struct ProjectLayerSection
{
  QString Name;
  QString Path;
  QStringList Keys;
};

// A project text: the main section with its key lines, then the layers numbered from 1.
inline QString ProjectText(const QStringList &mainKeys, const std::vector<ProjectLayerSection> &layers)
{
  QStringList lines{QStringLiteral("[VarovEDE]")};
  lines += mainKeys;
  int n = 0;
  for (const auto &layer : layers) {
    lines << QStringLiteral("[VarovEDE Layer%1]").arg(++n) << QStringLiteral("Name=") + layer.Name
          << QStringLiteral("Path=") + layer.Path;
    lines += layer.Keys;
  }
  return lines.join(QStringLiteral("\r\n"));
}

// A viewer with the system's layer kinds registered, and every message box recorded (answered
// by the scripted answers, else by its default button).
class ViewerHelperFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    UnregisterAllLayerClasses();
    RegisterBuiltinLayerKinds();
    Viewer = std::make_unique<TGIS_ViewerBmp>(640, 480);
  }
  void TearDown() override
  {
    Viewer.reset();
    UnregisterAllLayerClasses();
  }

  // Opens the text as the project window does (forced, relative paths off); returns the result.
  int OpenText(const QString &text, bool force = true)
  {
    bool changed = false;
    return TGIS_ViewerHelper::voxOpenProjectFromString(*Viewer, text, changed, false, force);
  }

  // Opens an empty project text under the name, with or without a main section.
  void OpenNamedProject(const QString &name, bool withMainSection)
  {
    auto project = std::make_unique<TGIS_IniProject>(nullptr, QString());
    TStringList lines;
    if (withMainSection)
      lines.Add(QStringLiteral("[VarovEDE]"));
    lines.Add(QStringLiteral("[Other]"));
    lines.Add(QStringLiteral("Key=Value"));
    project->IniObj()->SetStrings(lines);
    Viewer->OpenEx(std::move(project), name, false);
  }

  QStringList LayerNames() const
  {
    QStringList names;
    for (const auto &layer : Viewer->Items())
      names << layer->Name();
    return names;
  }

  QStringList BoxTexts() const
  {
    QStringList texts;
    for (const auto &record : Boxes.Records())
      texts << record.Text;
    return texts;
  }

  TvoxMessageDialogRecorder Boxes;
  std::unique_ptr<TGIS_ViewerBmp> Viewer;
};

} // namespace viewer_helper_test
