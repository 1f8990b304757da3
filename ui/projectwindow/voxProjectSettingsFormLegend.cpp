// The project window's legend: its columns and switches, its place beside the map, and the
// handlers of its events.

#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxActionList.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "project/voxProjectFile.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxTreeListColumn.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QEvent>
#include <QTreeWidget>

#include <functional>

#include <algorithm>

namespace {

// One row of the table below; CreateControlLegend turns the row at index i into the legend's
// built-in column i, so the order of the rows matters.
struct TLegendColumnSpec
{
  const char *Caption;
  TvoxColumnValueType ValueType;
  TvoxColumnEditProperties EditProperties;
};

// The form's eight legend columns, in built-in order, captioned as the window shows them.
constexpr TLegendColumnSpec LegendColumnSpecs[BuiltInColumnCount] = {
    {"Layers", cvtString, cepTextEdit},
    {"Name", cvtString, cepTextEdit},
    {"Path", cvtString, cepTextEdit},
    {"Coordinate system", cvtString, cepButtonEdit},
    {"Include in legend", cvtSmallint, cepCheckBox},
    {"Section visible", cvtSmallint, cepCheckBox},
    {"Label visible", cvtSmallint, cepCheckBox},
    {"Allow to set layer poprties", cvtSmallint, cepCheckBox},
};

// Runs parallel to LegendColumnSpecs: index 3, "Coordinate system", gets 150. A new column needs
// an entry in both tables, since a missing one is zero-filled without an error and would give
// width 0. The first width, 250, lasts only until the legend is resized.
constexpr int LegendColumnWidths[BuiltInColumnCount] = {250, 150, 300, 150, 150, 150, 150, 200};

// Tells the window when the legend changed its size.
class TLegendResizeWatcher : public QObject
{
public:
  // The parent given here is also the object watched: eventFilter compares against parent(), so
  // the filter has to be installed on that same object.
  TLegendResizeWatcher(QObject *AParent, std::function<void()> AOnResize) : QObject(AParent), FOnResize(std::move(AOnResize))
  {
  }

protected:
  bool eventFilter(QObject *AWatched, QEvent *AEvent) override
  {
    if (AEvent->type() == QEvent::Resize && AWatched == parent())
      FOnResize();
    // Returning false lets the legend handle the resize itself as well.
    return false;
  }

private:
  std::function<void()> FOnResize;
};

} // namespace

// Builds the legend in a fixed order: columns first, then Loaded, the options, the callbacks, and
// the viewer near the end, so that whatever attaching the viewer raises already finds its
// handlers. gvwMap has to be created before this runs.
void TvoxProjectSettingsForm::CreateControlLegend()
{
  gclControlLegend = new TvoxGISControlLegend(this);
  gclControlLegend->setObjectName(QStringLiteral("gclControlLegend"));
  for (int i = 0; i < BuiltInColumnCount; ++i) {
    TvoxTreeListColumn *column = gclControlLegend->CreateColumn();
    // The names count from 1 while i counts from 0, so i = 0 gives a name ending in Column1. The
    // same name is registered below as the key of built-in column i.
    column->setObjectName(QStringLiteral("gclControlLegendvoxTreeListColumn%1").arg(i + 1));
    const TLegendColumnSpec &spec = LegendColumnSpecs[i];
    column->SetCaption(QString::fromLatin1(spec.Caption));
    column->SetCaptionCentred(i >= bicIncludeInLegend);
    column->SetValueType(spec.ValueType);
    column->SetEditProperties(spec.EditProperties);
    column->SetWidth(LegendColumnWidths[i]);
    // Only the caption column is shown at first; the others exist with their settings but stay
    // hidden.
    column->SetVisible(i == bicCaption);
    gclControlLegend->SetBuiltInColumnName(i, column->objectName());
    if (i == bicCaption) {
      // Kept for gclControlLegendResize, which fits this one column to the legend's width.
      gclControlLegendvoxTreeListColumn1 = column;
      column->OnValidate = OnValidateCaption;
    }
  }
  gclControlLegend->Loaded();

  // Works on a copy of the current values and assigns it back in one step, so options not named
  // here keep what they had.
  TvoxTreeListOptionsGISValues options = gclControlLegend->OptionsGIS().Values();
  options.AllowSelectMultipleLayers = true;
  options.AllowToSetLayerProperties = aslpPerLayerControlled;
  options.QuickEditCoordinateSystem = false;
  options.QuickEditIncludeInLegend = false;
  options.QuickEditSectionVisible = false;
  options.QuickEditLabelVisible = false;
  gclControlLegend->OptionsGIS().Assign(options);
  gclControlLegend->OptionsDialog() = TvoxControlLegendOptionsDialog{256, 16384};
  gclControlLegend->SetMode(clmControlLegendModeLayers);
  // The window's own coordinate-system action takes the column's button; choosing a system from
  // the legend comes with editing in the legend, so it stays disabled until then.
  auto *coordinateSystemAction = new TAction(this);
  coordinateSystemAction->setObjectName(QStringLiteral("Action1"));
  coordinateSystemAction->setEnabled(false);
  gclControlLegend->SetCoordinateSystemButtonAction(coordinateSystemAction);

  gclControlLegend->OnSetAllowToSetLayerPropertiesForLayer = [this](QObject *Sender, TGIS_LayerAbstract *ALayer,
                                                                    bool AValue) {
    gclControlLegendSetAllowToSetLayerPropertiesForLayer(Sender, ALayer, AValue);
  };
  gclControlLegend->OnOrderChanged = [this](QObject *) { gclControlLegendOrderChanged(); };
  gclControlLegend->OnSelectionChanged = [this](QObject *Sender) { gclControlLegendSelectionChanged(Sender); };
  // Collects the layers anew at each call, so the caller gets the selection of that moment. The
  // list holds plain pointers and does not keep the layers alive.
  OnSelectedLegendLayers = [this] {
    QList<TGIS_LayerAbstract *> layers;
    for (int i = 0; i < gclControlLegend->SelectedLayerCount(); ++i)
      layers.append(gclControlLegend->GetSelectedLayer(i));
    return layers;
  };
  gclControlLegend->SetGIS_Viewer(gvwMap);
  // The watcher is a child of the legend, so Qt deletes it together with the legend.
  gclControlLegend->installEventFilter(new TLegendResizeWatcher(gclControlLegend, [this] { gclControlLegendResize(); }));
}

// Makes the caption column fill the legend inside its frame: a width of 300 with a frame of 1
// gives 300 - 2 * 1 = 298. The null tests cover a resize that arrives before the legend or its
// first column is set.
void TvoxProjectSettingsForm::gclControlLegendResize()
{
  if (!gclControlLegend || !gclControlLegendvoxTreeListColumn1)
    return;
  gclControlLegendvoxTreeListColumn1->SetWidth(gclControlLegend->width() - 2 * gclControlLegend->frameWidth());
}

void TvoxProjectSettingsForm::gclControlLegendOrderChanged()
{
  SaveActiveMapProject(false);
}

// Writes the switch for one layer into the "Client" section of the active map or view. Without an
// active name, a layer, a current layer in the legend, a project file or an active node it returns
// and nothing is stored.
void TvoxProjectSettingsForm::gclControlLegendSetAllowToSetLayerPropertiesForLayer(QObject *, TGIS_LayerAbstract *ALayer,
                                                                                    bool AValue)
{
  if (FActiveMapOrViewName.isEmpty() || !ALayer || !gclControlLegend || !gclControlLegend->GIS_Layer() ||
      !FProjectFile)
    return;
  QTreeWidgetItem *node = ActiveMapOrViewNode();
  if (!node)
    return;
  // A layer is addressed by its chain of parents together with its own name, so the chain is
  // gathered before either setter is called.
  TDynamicStringArray parents;
  SetLayerParentsStringArray(ALayer, parents);
  bool modified = false;
  // A node without a parent is a map; otherwise it is a view, and the parent's text supplies the
  // map name.
  if (!node->parent())
    FProjectFile->SetMapLayerSettingsSectionParameter<bool>(modified, node->text(tlcMapsAndViewsName), parents,
                                                           ALayer->Name(), QStringLiteral("Client"),
                                                           QStringLiteral("AllowToSetLayerProperties"), AValue);
  else
    FProjectFile->SetMapViewLayerSettingsSectionParameter<bool>(
        modified, node->parent()->text(tlcMapsAndViewsName), node->text(tlcMapsAndViewsName), parents, ALayer->Name(),
        QStringLiteral("Client"), QStringLiteral("AllowToSetLayerProperties"), AValue);
  // The mark is only raised here, so a call that changes nothing leaves an earlier unsaved change
  // marked.
  if (modified)
    FProjectModified = true;
}
