// The legend's events in the window: what the reader changes in the legend reaches the focused map
// or view of the document, and the navigator's hidden buttons switch the legend's hidden rows.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxTreeListHelpers.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "project/voxProjectFile.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/projectwindow/voxProjectSettingsFormWriteBack.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The navigator's custom buttons: their index, name, hint and the switch they toggle.
struct TLegendNavigatorButtonSpec
{
  int Index;
  const char *Name;
  const char *Hint;
  bool (TvoxTreeListOptionsGIS::*Get)() const;
  void (TvoxTreeListOptionsGIS::*Set)(bool);
};

constexpr TLegendNavigatorButtonSpec LegendNavigatorButtonSpecs[] = {
    {16, "ShowHiddenLayers", "Show or Hide Hidden Layers|Show or hide hidden layers",
     &TvoxTreeListOptionsGIS::ShowHiddenLayers, &TvoxTreeListOptionsGIS::SetShowHiddenLayers},
    {17, "ShowHiddenLegendItems", "Show or Hide Hidden Legend Items|Show or hide hidden legend items",
     &TvoxTreeListOptionsGIS::ShowHiddenLegendItems, &TvoxTreeListOptionsGIS::SetShowHiddenLegendItems},
    {18, "ShowHiddenSections", "Show or Hide Hidden Sections|Show or hide hidden sections",
     &TvoxTreeListOptionsGIS::ShowHiddenSections, &TvoxTreeListOptionsGIS::SetShowHiddenSections},
    {19, "ShowHiddenLabels", "Show or Hide Hidden Labels|Show or hide hidden labels",
     &TvoxTreeListOptionsGIS::ShowHiddenLabels, &TvoxTreeListOptionsGIS::SetShowHiddenLabels},
};

} // namespace

void TvoxProjectSettingsForm::CreateLegendNavigator()
{
  gclControlLegendNavigator = new QWidget(this);
  gclControlLegendNavigator->setObjectName(QStringLiteral("gclControlLegendNavigator"));
  auto *row = new QHBoxLayout(gclControlLegendNavigator);
  row->setContentsMargins(0, 0, 0, 0);
  for (const TLegendNavigatorButtonSpec &spec : LegendNavigatorButtonSpecs) {
    auto *button = new QToolButton(gclControlLegendNavigator);
    button->setObjectName(QStringLiteral("gclControlLegendNavigatorButton%1").arg(spec.Index));
    const QString hint = QString::fromLatin1(spec.Hint);
    button->setText(QString::fromLatin1(spec.Name));
    button->setToolTip(hint.section(u'|', 0, 0));
    button->setStatusTip(hint.section(u'|', 1));
    button->setProperty("ButtonIndex", spec.Index);
    // Defined, but not offered to the reader.
    button->hide();
    const int index = spec.Index;
    QObject::connect(button, &QToolButton::clicked, this, [this, button, index] {
      bool done = false;
      gclControlLegendNavigatorButtonsButtonClick(button, index, done);
    });
    row->addWidget(button);
  }
  gclControlLegendNavigator->hide();
}

void TvoxProjectSettingsForm::ConnectLegendEvents()
{
  gclControlLegend->OnLayerActiveChanged = [this](QObject *Sender, TGIS_LayerAbstract *ALayer) {
    gclControlLegendLayerActiveChanged(Sender, ALayer);
  };
  gclControlLegend->OnLayerParamsChanged = [this](QObject *Sender, TGIS_LayerAbstract *ALayer) {
    gclControlLegendLayerParamsChanged(Sender, ALayer);
  };
  gclControlLegend->OnGetAllowToSetLayerPropertiesForLayer =
      [this](QObject *Sender, TGIS_LayerAbstract *ALayer, bool &AValue, bool ADefault) {
        gclControlLegendGetAllowToSetLayerPropertiesForLayer(Sender, ALayer, ADefault, AValue);
      };
  // The legend's own handlers of these signals (the layer's collapsed flag) were connected first.
  QObject::connect(gclControlLegend, &QTreeWidget::itemCollapsed, this,
                   [this](QTreeWidgetItem *ANode) { gclControlLegendCollapsedExpanded(gclControlLegend, ANode); });
  QObject::connect(gclControlLegend, &QTreeWidget::itemExpanded, this,
                   [this](QTreeWidgetItem *ANode) { gclControlLegendCollapsedExpanded(gclControlLegend, ANode); });
  // Columns move and size also when the window fits the legend's width or the legend sets them up;
  // the reader's own moves and sizes are drags of the header with the left button.
  const auto columnDragged = [this] {
    if (QGuiApplication::mouseButtons().testFlag(Qt::LeftButton))
      OnControlLegendColumnPosOrSizeChanged(gclControlLegend);
  };
  QObject::connect(gclControlLegend->header(), &QHeaderView::sectionMoved, this, columnDragged);
  QObject::connect(gclControlLegend->header(), &QHeaderView::sectionResized, this, columnDragged);
}

void TvoxProjectSettingsForm::DisconnectLegendEvents()
{
  if (!gclControlLegend)
    return;
  gclControlLegend->OnLayerActiveChanged = nullptr;
  gclControlLegend->OnLayerParamsChanged = nullptr;
  gclControlLegend->OnGetAllowToSetLayerPropertiesForLayer = nullptr;
  QObject::disconnect(gclControlLegend, nullptr, this, nullptr);
  QObject::disconnect(gclControlLegend->header(), nullptr, this, nullptr);
}

void TvoxProjectSettingsForm::gclControlLegendCollapsedExpanded(QObject *, QTreeWidgetItem *ANode)
{
  QTreeWidgetItem *focused = FocusedMapOrViewNode();
  if (!focused || !ANode || ANode->type() != TvoxLegendNode::NodeType || ANode->treeWidget() != gclControlLegend)
    return;
  // Rows the legend opens or closes itself while it rebuilds (its updates held back meanwhile)
  // show what their layers hold already: not the reader's change.
  if (!gclControlLegend->updatesEnabled())
    return;
  auto *item = dynamic_cast<TLayerItem *>(static_cast<TvoxLegendNode *>(ANode)->Data());
  if (TGIS_LayerAbstract *layer = item ? item->GetLayer() : nullptr)
    gclControlLegendLayerParamsChanged(gclControlLegend, layer);
}

void TvoxProjectSettingsForm::OnControlLegendColumnPosOrSizeChanged(QObject *)
{
  QTreeWidgetItem *focused = FocusedMapOrViewNode();
  if (!focused || FClosed)
    return;
  ReportingWriteBackErrors([this, focused] {
    if (NodeLevel(focused) == 0)
      SaveMapSettingsClient(focused, false);
    else
      SaveMapViewSettingsClient(focused, false);
  });
}

void TvoxProjectSettingsForm::gclControlLegendLayerActiveChanged(QObject *Sender, TGIS_LayerAbstract *ALayer)
{
  gclControlLegendLayerParamsChanged(Sender, ALayer);
}

void TvoxProjectSettingsForm::gclControlLegendLayerParamsChanged(QObject *, TGIS_LayerAbstract *ALayer)
{
  QTreeWidgetItem *focused = FocusedMapOrViewNode();
  if (!focused || !ALayer || FClosed)
    return;
  ReportingWriteBackErrors([this, focused, ALayer] {
    if (NodeLevel(focused) == 0)
      SaveMapLayerConfiguration(focused, ALayer, false);
    else
      SaveMapViewLayerConfiguration(focused, ALayer, false);
  });
}

void TvoxProjectSettingsForm::gclControlLegendGetAllowToSetLayerPropertiesForLayer(QObject *,
                                                                                  TGIS_LayerAbstract *ALayer,
                                                                                  bool ADefault, bool &AValue)
{
  AValue = false;
  // The layer's own permission, whichever row is current: the legend asks it for every row it
  // draws, and a row must not show greyed because no row was chosen yet.
  if (FActiveMapOrViewName.isEmpty() || !ALayer || !gclControlLegend || !FProjectFile)
    return;
  QTreeWidgetItem *focused = FocusedMapOrViewNode();
  if (!focused)
    return;
  TDynamicStringArray parents;
  SetLayerParentsStringArray(ALayer, parents);
  const QString client = QStringLiteral("Client");
  const QString key = QStringLiteral("AllowToSetLayerProperties");
  bool value = ADefault;
  if (NodeLevel(focused) == 0)
    FProjectFile->GetMapLayerSettingsSectionParameter<bool>(ActiveMapName(), parents, ALayer->Name(), client, key,
                                                            value, ADefault, false, false);
  else
    FProjectFile->GetMapViewLayerSettingsSectionParameter<bool>(ActiveMapName(), ActiveViewName(), parents,
                                                                ALayer->Name(), client, key, value, ADefault, false,
                                                                false);
  AValue = value;
}

void TvoxProjectSettingsForm::gclControlLegendNavigatorButtonsButtonClick(QObject *, int AButtonIndex, bool &ADone)
{
  for (const TLegendNavigatorButtonSpec &spec : LegendNavigatorButtonSpecs)
    if (spec.Index == AButtonIndex) {
      // Through the switch's setter, so that the legend rebuilds and its event fires.
      TvoxTreeListOptionsGIS &options = gclControlLegend->OptionsGIS();
      (options.*spec.Set)(!(options.*spec.Get)());
      ADone = true;
      return;
    }
  ADone = false;
}
