// The map's mode actions, the show actions of north arrow, scale bar and legend, the scale-unit
// combo, and the rules that show or hide the add-ons.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/cs/GisCsUnits.h"
#include "services/GisViewerHelper.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/projectwindow/GisControlNorthArrow.h"
#include "ui/projectwindow/GisControlScale.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxCollapsibleGroup.h"
#include "ui/projectwindow/voxProjectSettingsFormGuards.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QBoxLayout>
#include <QSplitterHandle>
#include <QToolBar>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

QAction *NewMapAction(QWidget *owner, const char *name, const char *caption, const char *hint, bool checkable)
{
  auto *action = new QAction(QString::fromLatin1(caption), owner);
  action->setObjectName(QString::fromLatin1(name));
  const QString hints = QString::fromLatin1(hint);
  action->setToolTip(hints.section(u'|', 0, 0));
  action->setStatusTip(hints.section(u'|', 1));
  action->setCheckable(checkable);
  return action;
}

// The linear units of the catalogue: "<friendly name> - <symbol>" (or the name alone), sorted.
std::vector<std::pair<QString, int>> LinearUnitItems()
{
  std::vector<std::pair<QString, int>> items;
  const TGIS_CSUnitsList *units = GisCSUnitsListInstance();
  for (int32_t i = 0; i < units->Count(); ++i) {
    const TGIS_CSUnits *unit = units->GetItem(i);
    if (!unit || unit->UnitsType() != gisCSUnitsTypeLinear)
      continue;
    QString text = unit->FriendlyName();
    if (!unit->Symbol().isEmpty())
      text += QStringLiteral(" - ") + unit->Symbol();
    items.emplace_back(text, unit->EPSG());
  }
  std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) {
    return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
  });
  return items;
}

// Shown only over a project with layers and a known coordinate system.
bool MapAddOnMayShow(const QAction *show, TGIS_ViewerWnd &viewer)
{
  return show->isChecked() && TGIS_ViewerHelper::voxActive(viewer) && viewer.CS() && viewer.CS()->EPSG() != 0 &&
         !viewer.Items().empty();
}

} // namespace

void TvoxProjectSettingsForm::CreateMapSettingsComponents()
{
  actZoomMode = NewMapAction(this, "actZoomMode", "Zoom mode", "Zoom mode|Switch to map zoom mode", true);
  actPanMode = NewMapAction(this, "actPanMode", "Pan mode", "Pan mode|Switch to map move mode", true);
  actSelectMode =
      NewMapAction(this, "actSelectMode", "Select/Info Mode", "Select/info mode|Switch to map select/info mode", true);
  // One group whose buttons may all be up.
  auto *modes = new QActionGroup(this);
  modes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (QAction *action : {actZoomMode, actPanMode, actSelectMode})
    modes->addAction(action);
  actZoomMode->setChecked(true);
  QObject::connect(actZoomMode, &QAction::triggered, this, [this] { SetMapOrViewCommonSettingsMapMode(gisZoom); });
  QObject::connect(actPanMode, &QAction::triggered, this, [this] { SetMapOrViewCommonSettingsMapMode(gisDrag); });
  QObject::connect(actSelectMode, &QAction::triggered, this,
                   [this] { SetMapOrViewCommonSettingsMapMode(gisSelect); });

  actMapShowNorthArrow =
      NewMapAction(this, "actMapShowNorthArrow", "Show north arrow",
                   "Show north arrow|North arrow is visible only if a coordinate system is selected", true);
  actMapShowScale = NewMapAction(this, "actMapShowScale", "Show scale",
                                 "Show scale|Scale is visible only if a coordinate system is selected", true);
  actMapShowLegend = NewMapAction(this, "actMapShowLegend", "Show legend", "Show legend|Show legend control", true);
  for (QAction *action : {actMapShowNorthArrow, actMapShowScale, actMapShowLegend})
    action->setChecked(true);
  QObject::connect(actMapShowNorthArrow, &QAction::triggered, this,
                   [this](bool checked) { SetMapOrViewClientSettingsMapShowNorthArrow(checked); });
  QObject::connect(actMapShowScale, &QAction::triggered, this,
                   [this](bool checked) { SetMapOrViewClientSettingsMapShowScale(checked); });
  QObject::connect(actMapShowLegend, &QAction::triggered, this,
                   [this](bool checked) { SetMapOrViewClientSettingsMapShowLegend(checked); });

  actSetMapScaleUnit =
      NewMapAction(this, "actSetMapScaleUnit", "Unit:", "Scale unit...|Set map scale unit", false);
  // The unit combo sits in the row of the map's add-ons, shown while the unit may be set.
  beiSetMapScaleUnit = new QComboBox(locMapControls);
  beiSetMapScaleUnit->setObjectName(QStringLiteral("beiSetMapScaleUnit"));
  beiSetMapScaleUnit->setEditable(false);
  // Sized for an ordinary unit name, not the longest of the catalogue, so that the row under the map
  // leaves the legend its room; the open list still shows every name whole.
  beiSetMapScaleUnit->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  beiSetMapScaleUnit->setMinimumContentsLength(28);
  // In a small window the combo gives way (its list still opens full width), so that the row under
  // the map does not push the legend out of the window.
  beiSetMapScaleUnit->setMinimumWidth(80);
  beiSetMapScaleUnit->setToolTip(actSetMapScaleUnit->toolTip());
  beiSetMapScaleUnit->hide();
  if (auto *row = qobject_cast<QBoxLayout *>(locMapControls->layout()))
    row->insertWidget(0, beiSetMapScaleUnit);
  gcsControlScale->OnDblClick = [this](QObject *) { gcsControlScaleDblClick(); };
  for (const auto &[text, code] : LinearUnitItems())
    beiSetMapScaleUnit->addItem(text, code);
  beiSetMapScaleUnit->view()->setMinimumWidth(beiSetMapScaleUnit->view()->sizeHintForColumn(0));
  QObject::connect(beiSetMapScaleUnit, &QComboBox::currentIndexChanged, this, [this] { beiSetMapScaleUnitChange(); });

  for (QAction *action : {actZoomMode, actPanMode, actSelectMode, actMapShowNorthArrow, actMapShowScale,
                          actMapShowLegend})
    addAction(action);

  gvwMap->OnModeChange = [this](TGIS_Object *) { gvwMapModeChange(); };
  gvwMap->OnBusy = [this](TGIS_Object *ASender, int32_t APos, int32_t AEnd, bool &AAbort) {
    gvwMapBusy(ASender, APos, AEnd, AAbort);
  };
  gvwMap->OnLayerAdd = [this](TGIS_Object *, TGIS_LayerAbstract *ALayer) { gvwMapLayerAdd(ALayer); };
  gvwMap->OnLayerDelete = [this](TGIS_Object *, TGIS_LayerAbstract *ALayer) { gvwMapLayerDelete(ALayer); };
  gvwMap->OnExtentChange = [this](TGIS_Object *) { gvwMapExtentChange(); };
  // Drawing reads records the opening did not: a damaged one found there is told as well.
  gvwMap->OnAfterPaint = [this](TGIS_Object *) { QueueDamagedLayersCheck(); };
  gvwMap->installEventFilter(this);
  gvwMap->setMouseTracking(true);
}

void TvoxProjectSettingsForm::SetMapModeAction(TGIS_ViewerMode AMode)
{
  switch (AMode) {
  case gisDrag:
    if (!actPanMode->isChecked())
      actPanMode->setChecked(true);
    break;
  case gisZoom:
    if (!actZoomMode->isChecked())
      actZoomMode->setChecked(true);
    break;
  default:
    actZoomMode->setChecked(false);
    actPanMode->setChecked(false);
    if (AMode == gisSelect)
      actSelectMode->setChecked(true);
    break;
  }
}

void TvoxProjectSettingsForm::gcsControlScaleDblClick()
{
  // The unit is chosen in its combo; there is no floating bar whose value dialog could open.
  if (beiSetMapScaleUnit->isVisible() && beiSetMapScaleUnit->isEnabled()) {
    beiSetMapScaleUnit->setFocus();
    beiSetMapScaleUnit->showPopup();
  }
}

void TvoxProjectSettingsForm::SetControlScaleUnitsEPSG(int AValue) { gcsControlScale->SetUnitsEPSG(AValue); }

TGIS_Viewer *TvoxProjectSettingsForm::ControlScaleViewer() const { return gcsControlScale->GIS_Viewer(); }

TGIS_Viewer *TvoxProjectSettingsForm::NorthArrowViewer() const { return gnaNorthArrow->GIS_Viewer(); }

void TvoxProjectSettingsForm::ShowOrHideNorthArrow()
{
  const bool show = MapAddOnMayShow(actMapShowNorthArrow, *gvwMap);
  gnaNorthArrow->SetGIS_Viewer(show ? gvwMap : nullptr);
  gnaNorthArrow->SetVisible(show);
  gvwMap->InvalidateWholeMap();
}

void TvoxProjectSettingsForm::ShowOrHideControlScale()
{
  const bool show = MapAddOnMayShow(actMapShowScale, *gvwMap);
  gcsControlScale->SetGIS_Viewer(show ? gvwMap : nullptr);
  gcsControlScale->SetVisible(show);
  gvwMap->InvalidateWholeMap();
}

void TvoxProjectSettingsForm::ShowOrHideNorthArrowsAndControlScale()
{
  TvoxViewerLockScope viewerLock(*gvwMap);
  ShowOrHideNorthArrow();
  ShowOrHideControlScale();
}

void TvoxProjectSettingsForm::ShowOrHideMapLegend()
{
  if (actMapShowLegend->isChecked()) {
    gclControlLegend->show();
    logMapOrViewLayers->show();
    lsiMapOrViewMapAndLayers->setVisible(logMapOrViewMap->isVisible() && logMapOrViewLayers->Expanded());
  } else {
    lsiMapOrViewMapAndLayers->hide();
    logMapOrViewLayers->hide();
    gclControlLegend->hide();
  }
}
