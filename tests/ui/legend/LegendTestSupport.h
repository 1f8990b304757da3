#pragma once

#include "tests/app/RecordingEventLogSink.h"

#include "app/voxAppHelper.h"
#include "app/voxEventLogger.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Exception.h"
#include "gis/vector/GisLayerVector.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxGISControlLegendForm.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// A layer of a given extent with one style section, so that restyling it changes its style
// counter. A test can make it fail while it is read.
class TLegendFixtureLayer : public TGIS_LayerAbstract
{
public:
  explicit TLegendFixtureLayer(const QString &_name, const TGIS_Extent &_extent = TGIS_Extent{0, 0, 100, 100})
      : SourceExtent(_extent)
  {
    SetName(_name);
    SetCaption(_name);
    ParamsList()->SetUp(std::make_unique<TGIS_ParamsSectionVector>());
  }

  void StampAndReadConfig() override
  {
    TGIS_LayerAbstract::StampAndReadConfig();
    SetExtent(SourceExtent);
  }
  void RevertAll() override {}
  void Paint() override {}
  bool Draw() override { return false; }

  QString Caption() const override
  {
    if (FailCaption)
      throw Exception(QStringLiteral("caption unavailable"));
    return TGIS_LayerAbstract::Caption();
  }
  TGIS_ParamsList *ParamsList() const override
  {
    if (FailStyles)
      throw Exception(QStringLiteral("styles unavailable"));
    return TGIS_LayerAbstract::ParamsList();
  }
  void SetSubTypes(TGIS_LayerSubTypeSet _flags) { FSubType = _flags; }
  void AdoptSubLayers(std::vector<std::unique_ptr<TGIS_LayerAbstract>> _members)
  {
    auto list = std::make_unique<TGIS_LayerAbstractList>();
    for (auto &member : _members) {
      member->SetParentLayer(this);
      list->push_back(std::move(member));
    }
    SetSubLayers(std::move(list));
  }
  // Changes the style as a style dialog would: the section's counter goes up.
  void Restyle() { TGIS_LayerAbstract::ParamsList()->GetItem(0)->SetVisible(!TGIS_LayerAbstract::ParamsList()->GetItem(0)->Visible()); }

  TGIS_Extent SourceExtent;
  bool FailCaption = false;
  bool FailStyles = false;
};

// A viewer that counts its updates and can say that a project is open.
class TLegendFixtureViewer : public TGIS_Viewer
{
public:
  TLegendFixtureViewer() { OnAfterUpdate = [this](TGIS_Object *) { ++Updates; }; }
  int32_t ControlClientWidth() const override { return 400; }
  int32_t ControlClientHeight() const override { return 300; }
  void SetProjectOpen(bool _open) { FProjectName = _open ? QStringLiteral("fixture.dezed") : QString(); }
  TLegendFixtureLayer *AddFixture(const QString &_name)
  {
    return static_cast<TLegendFixtureLayer *>(Add(std::make_unique<TLegendFixtureLayer>(_name)));
  }
  // What the viewer tells subscribers after a paint.
  void Painted() { NotifySubscribers(1, nullptr); }

  int Updates = 0;
};

// A form that owns a legend over a viewer with an open project.
struct LegendFixtureForm
{
  LegendFixtureForm()
  {
    Legend = new TvoxGISControlLegend(&Owner);
    Legend->CreateWnd();
    Legend->SetImmediatelyActualizeSavedSelections(true);
    Viewer.SetProjectOpen(true);
    Legend->SetGIS_Viewer(&Viewer);
  }
  ~LegendFixtureForm()
  {
    // The form goes before the viewer, as the project window's components do.
    delete Legend;
  }

  // The captions of the visible rows, top first.
  QStringList TopCaptions() const
  {
    QStringList captions;
    for (int i = 0; i < Legend->topLevelItemCount(); ++i) {
      QTreeWidgetItem *node = Legend->topLevelItem(i);
      if (!node->isHidden())
        captions << node->text(Legend->DisplayIndexOfBuiltInColumn(bicCaption));
    }
    return captions;
  }
  // Lets several layer rows be selected at once.
  void AllowSelectMultipleLayers()
  {
    TvoxTreeListOptionsGISValues options = Legend->OptionsGIS().Values();
    options.AllowSelectMultipleLayers = true;
    Legend->SetOptionsGIS(options);
  }
  // A sublayer of _parent (not in the viewer's own list).
  static TGIS_LayerAbstract *AddMember(TLegendFixtureLayer &_parent, const QString &_name)
  {
    std::vector<std::unique_ptr<TGIS_LayerAbstract>> members;
    members.push_back(std::make_unique<TLegendFixtureLayer>(_name));
    TGIS_LayerAbstract *member = members.back().get();
    _parent.AdoptSubLayers(std::move(members));
    return member;
  }
  TvoxLegendNode *TopNode(int _index) const { return static_cast<TvoxLegendNode *>(Legend->topLevelItem(_index)); }
  TLayerItem *TopItem(int _index) const { return dynamic_cast<TLayerItem *>(TopNode(_index)->Data()); }

  QObject Owner;
  TLegendFixtureViewer Viewer;
  TvoxGISControlLegend *Legend = nullptr;
};

// What the program logged to the event log since the test cleared it.
// The test program records the event log from its start; a test that put another sink in place
// meanwhile leaves a recording one behind here, with the program's log bound to it again.
inline RecordingEventLogSink &LegendEventLog()
{
  std::shared_ptr<RecordingEventLogSink> sink = std::dynamic_pointer_cast<RecordingEventLogSink>(CurrentEventLogSink());
  if (sink)
    return *sink;
  sink = std::make_shared<RecordingEventLogSink>();
  SetEventLogSink(sink);
  if (TvoxEventLogger *logger = voxAppHelper().EventLogger()) {
    const QString source = logger->EventSource();
    logger->SetEventSource(source + QStringLiteral(".rebind"));
    logger->SetEventSource(source);
  }
  return *sink;
}

// Runs the queued steps the legend posted to itself.
inline void RunLegendQueuedSteps()
{
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

// A vector layer of the given shape kinds in a fixture viewer, and the layer-properties dialog
// ready to be filled on one of its pages.
struct LegendStylePageScene
{
  LegendStylePageScene(const QString &_name, TGIS_ShapeSet _shapes)
  {
    auto made = std::make_unique<TGIS_LayerVector>();
    made->SetName(_name);
    Layer = static_cast<TGIS_LayerVector *>(Viewer.Add(std::move(made)));
    Layer->SetSupportedShapes(_shapes);
    Form.OnWarning = [this](const QString &_message) { Warnings << _message; };
    Form.SetPreviewInterval(10);
  }
  TGIS_ParamsSectionVector &Stored() { return *dynamic_cast<TGIS_ParamsSectionVector *>(Layer->ParamsList()->GetItem(0)); }
  TGIS_ParamsSectionVector &Edited() { return *Form.CurrentVectorSection(); }
  bool Open(QWidget *TvoxGISControlLegendForm::*_page)
  {
    if (!Form.Prepare(Layer, nullptr))
      return false;
    Form.pagMain->setCurrentWidget(Form.*_page);
    return true;
  }

  TLegendFixtureViewer Viewer;
  TGIS_LayerVector *Layer = nullptr;
  TvoxGISControlLegendForm Form;
  QStringList Warnings;
};
