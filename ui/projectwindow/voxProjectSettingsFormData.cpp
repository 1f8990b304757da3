// The attribute grid under the map: the legend's current vector layer as a table read lazily from
// its shapes, shown and hidden with the legend's selection and "Show data".

#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "gis/core/GisResource.h"
#include "gis/core/GisResourceIds.h"
#include "gis/vector/GisDataSet.h"
#include "gis/vector/GisDataSetModel.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "services/GisViewerLockScope.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxCollapsibleGroup.h"
#include "ui/projectwindow/voxDataGridView.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Best fit measures this many records of each column.
constexpr int BestFitRecords = 50;

bool IsInternalColumnName(const QString &AName) { return AName.left(4).compare(u"GIS_", Qt::CaseInsensitive) == 0; }

// Ends the window's updates of the map part however the rebuild of the grid ends.
class TMapPartUpdateScope
{
public:
  explicit TMapPartUpdateScope(QWidget *AWidget) : FWidget(AWidget), FWasEnabled(AWidget->updatesEnabled())
  {
    FWidget->setUpdatesEnabled(false);
  }
  ~TMapPartUpdateScope() { FWidget->setUpdatesEnabled(FWasEnabled); }
  TMapPartUpdateScope(const TMapPartUpdateScope &) = delete;
  TMapPartUpdateScope &operator=(const TMapPartUpdateScope &) = delete;

private:
  QWidget *FWidget;
  bool FWasEnabled;
};

} // namespace

QSplitter *TvoxProjectSettingsForm::CreateMapDataSplitter(QWidget *AMapPane)
{
  gdseGISDataSet = new TGIS_DataSet(this);
  gdseGISDataSet->setObjectName(QStringLiteral("gdseGISDataSet"));
  // Large layers open at once: the first rows show while the rest are gathered.
  gdseGISDataSet->SetFillInSlices(true);
  gdseGISDataSet->OnBusy = [this](QObject *, int APos, int AEnd, bool &AAbort) {
    // The set's protocol (0 of 100 opens, -1 closes) in the window's (0 of -1 opens).
    const QString text = GisLocalizedText(GIS_RS_BUSY_DATA_LOAD);
    if (APos == 0 && AEnd == 100)
      DoBusy(gdseGISDataSet, 0, -1, text, AAbort);
    else
      DoBusy(gdseGISDataSet, APos, AEnd, text, AAbort);
  };
  dsGISDataSet = new TGIS_DataSetModel(this);
  dsGISDataSet->SetDataSet(gdseGISDataSet);

  grData = new TvoxDataGridView();
  grData->setObjectName(QStringLiteral("grData"));
  grData->setModel(dsGISDataSet);
  grData->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grData->setSelectionBehavior(QAbstractItemView::SelectRows);
  grData->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grData->setWordWrap(false);
  grData->verticalHeader()->setDefaultSectionSize(grData->fontMetrics().height() + 6);
  grData->horizontalHeader()->setResizeContentsPrecision(BestFitRecords);
  QObject::connect(grData->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this] { gvDataFocusedRecordChanged(); });
  // The grid with the row of by-data buttons under it.
  auto *gridPart = new QWidget();
  auto *gridPartLayout = new QVBoxLayout(gridPart);
  gridPartLayout->setContentsMargins(0, 0, 0, 0);
  gridPartLayout->setSpacing(0);
  gridPartLayout->addWidget(grData, 1);
  gridPartLayout->addWidget(CreateByDataButtons());
  lgLayerData = new TvoxCollapsibleGroup(QStringLiteral("lgLayerData"), QString(), gridPart);
  lgLayerData->SetHeaderVisible(false);

  lcoMapData = new QSplitter(Qt::Vertical);
  lcoMapData->setObjectName(QStringLiteral("lcoMapData"));
  lcoMapData->setChildrenCollapsible(false);
  lcoMapData->addWidget(AMapPane);
  lcoMapData->addWidget(lgLayerData);
  // The map keeps what the window gains; the grid starts at a third of the height.
  lcoMapData->setStretchFactor(0, 2);
  lcoMapData->setStretchFactor(1, 1);
  lsiMapDataSplitter = lcoMapData->handle(1);
  lsiMapDataSplitter->setObjectName(QStringLiteral("lsiMapDataSplitter"));
  lgLayerData->hide();
  lsiMapDataSplitter->hide();

  actShowData = new QAction(QStringLiteral("Show data"), this);
  actShowData->setObjectName(QStringLiteral("actShowData"));
  actShowData->setToolTip(QStringLiteral("Show data"));
  actShowData->setStatusTip(QStringLiteral("Show or hide vector layer's data"));
  actShowData->setCheckable(true);
  actShowData->setChecked(true);
  actShowData->setEnabled(true);
  QObject::connect(actShowData, &QAction::triggered, this, [this] { actShowDataExecute(actShowData); });
  addAction(actShowData);
  return lcoMapData;
}

void TvoxProjectSettingsForm::ShowOrHideGrid(bool AVisible)
{
  const bool wasVisible = !lgLayerData->isHidden();
  if (wasVisible && !AVisible)
    FGridHeight = lcoMapData->sizes().value(1);
  lgLayerData->setVisible(AVisible);
  lsiMapDataSplitter->setVisible(AVisible);
  if (AVisible && !wasVisible) {
    // The grid comes back at the height it had, the first time at a third of the map part: a table
    // asks for far more room than the map could spare.
    const int total = lcoMapData->height();
    const int grid = FGridHeight > 0 ? std::min(FGridHeight, total * 2 / 3) : total / 3;
    lcoMapData->setSizes({total - grid, grid});
  }
}

void TvoxProjectSettingsForm::actShowDataExecute(QObject *)
{
  gclControlLegendSelectionChanged(actShowData);
}

void TvoxProjectSettingsForm::actShowDataUpdate()
{
  TGIS_LayerAbstract *layer = gclControlLegend ? gclControlLegend->GIS_Layer() : nullptr;
  actShowData->setEnabled(!FClosed && dynamic_cast<TGIS_LayerVector *>(layer) != nullptr);
}

void TvoxProjectSettingsForm::DeselectGridSelectedShapes()
{
  if (!gdseGISDataSet->Active() || !gdseGISDataSet->Layer())
    return;
  TGIS_LayerVector *layer = gdseGISDataSet->Layer();
  const QModelIndexList rows = grData->selectionModel()->selectedRows();
  if (rows.isEmpty())
    return;
  {
    const TvoxViewerLockScope viewerLock(*gvwMap);
    for (const QModelIndex &row : rows) {
      try {
        TGIS_Shape *shape = layer->GetShape(dsGISDataSet->RecordUid(row.row()));
        if (!shape)
          continue;
        shape = shape->MakeEditable();
        if (!shape)
          continue;
        shape->SetIsSelected(false);
        shape->Invalidate();
      } catch (const std::exception &) {
        // A row whose shape cannot be changed is left; the next one follows.
      }
    }
  }
  gvwMap->Update();
}

void TvoxProjectSettingsForm::gclControlLegendSelectionChanged(QObject *)
{
  // The commands follow the legend's selection at once, not only at the next idle pass: "Show data"
  // before the grid is bound, every rule (the grid's among them) when it is.
  actShowDataUpdate();
  struct TUpdateRulesAtEnd
  {
    TvoxProjectSettingsForm *Form;
    ~TUpdateRulesAtEnd() { Form->UpdateActions(); }
  } updateRules{this};
  const TMapPartUpdateScope updates(logMapOrViewMap);
  // A pick typed into the old grid does not reach the map any more.
  if (FByDataTypingTimer)
    FByDataTypingTimer->stop();
  DeselectGridSelectedShapes();
  gdseGISDataSet->Close();

  auto *layer = dynamic_cast<TGIS_LayerVector *>(gclControlLegend ? gclControlLegend->GIS_Layer() : nullptr);
  if (!actShowData->isChecked() || !layer) {
    ShowOrHideGrid(false);
    return;
  }
  // Columns keep the widths the best fit gives them.
  grData->horizontalHeader()->setStretchLastSection(false);
  gdseGISDataSet->Open(layer, layer->Extent(), QStringLiteral("1 = 1"), nullptr, QString(), true, -1);
  if (gdseGISDataSet->RecordCount() == 0 && !gdseGISDataSet->IsBusy()) {
    gvwMap->Update();
    ShowOrHideGrid(false);
    gdseGISDataSet->Close();
    return;
  }
  ShowOrHideGrid(true);
  const auto &fields = gdseGISDataSet->FieldDefs();
  for (int column = 0; column < int(fields.size()); ++column)
    grData->setColumnHidden(column, IsInternalColumnName(fields[std::size_t(column)].Name));
  grData->resizeColumnsToContents();
}

void TvoxProjectSettingsForm::CloseGridDataOfLayer(TGIS_LayerAbstract *ALayer)
{
  if (!gdseGISDataSet || !gdseGISDataSet->Layer() || !ALayer)
    return;
  for (const TGIS_LayerAbstract *layer = gdseGISDataSet->Layer(); layer; layer = layer->ParentLayer())
    if (layer == ALayer) {
      gdseGISDataSet->Close();
      ShowOrHideGrid(false);
      return;
    }
}
