// The by-data actions of the attribute grid: what a change of the grid's row selection does to the
// map (nothing, select, centre, zoom to), flashing the rows' shapes and exporting the rows as CSV,
// with the row of buttons under the grid.

#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxAppHelper.h"
#include "app/voxFileDialogFolders.h"
#include "app/voxFlowLayout.h"
#include "gis/vector/GisDataSet.h"
#include "gis/vector/GisDataSetModel.h"
#include "gis/vector/GisLayerVector.h"
#include "ui/legend/voxGISControlLegend.h"
#include "ui/mapcontrol/GisViewerWnd.h"
#include "ui/projectwindow/voxDataGridView.h"
#include "ui/projectwindow/voxGridByData.h"
#include "ui/projectwindow/voxGridCsvExport.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

struct TByDataActionText
{
  const char *Name;
  const char *Caption;
  const char *ShortHint;
  const char *LongHint;
};

constexpr TByDataActionText ByDataModeTexts[] = {
    {"actNoneByData", "Nothing to do with element(s)", "Nothing to do with element(s)",
     "Nothing to do with vector layer element(s) by its selected data"},
    {"actSelectByData", "Select element(s)", "Select element(s)", "Select vector layer element(s) by its selected data"},
    {"actCenterByData", "Center element(s)", "Center element(s)", "Center vector layer element(s) by its selected data"},
    {"actZoomToByData", "Zoom to element(s)", "Zoom to element(s)",
     "Zoom to vector layer element(s) by its selected data"},
};
constexpr TByDataActionText FlashByDataText{"actFlashByData", "Flash element(s)", "Flash element(s)",
                                            "Flash vector layer element(s) by its selected data"};
constexpr TByDataActionText ExportDataText{"actExportData", "Export data", "Export data",
                                           "Export all or selected data of vector layer"};

QAction *CreateByDataAction(QObject *AOwner, const TByDataActionText &AText)
{
  auto *action = new QAction(QString::fromUtf8(AText.Caption), AOwner);
  action->setObjectName(QString::fromUtf8(AText.Name));
  action->setToolTip(QString::fromUtf8(AText.ShortHint));
  action->setStatusTip(QString::fromUtf8(AText.LongHint));
  action->setEnabled(false);
  return action;
}

QString AskExportFileName(QWidget *AParent, const QString &ATitle)
{
  QFileDialog dialog(AParent, ATitle);
  dialog.setObjectName(QStringLiteral("sdExportToXLSFileDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QStringLiteral("CSV files (*.csv)"));
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  // Asking before overwriting is the dialog's default; asking before creating has no Qt counterpart.
  if (!voxExecFileDialog(dialog, fkTables))
    return QString();
  return dialog.selectedFiles().constFirst();
}

// The selected rows in selection order; sorted on request (the export writes them as the grid shows them).
std::vector<int> SelectedGridRows(const QTableView &AGrid, bool ASorted)
{
  std::vector<int> rows;
  for (const QModelIndex &row : AGrid.selectionModel()->selectedRows())
    rows.push_back(row.row());
  if (ASorted)
    std::sort(rows.begin(), rows.end());
  return rows;
}

} // namespace

QWidget *TvoxProjectSettingsForm::CreateByDataButtons()
{
  auto *modes = new QActionGroup(this);
  modes->setExclusive(true);
  QAction **modeActions[] = {&actNoneByData, &actSelectByData, &actCenterByData, &actZoomToByData};
  for (std::size_t i = 0; i < std::size(modeActions); ++i) {
    QAction *action = CreateByDataAction(this, ByDataModeTexts[i]);
    action->setCheckable(true);
    modes->addAction(action);
    QObject::connect(action, &QAction::triggered, this, [this, action] { BySelectedDataExecute(action); });
    *modeActions[i] = action;
  }
  actNoneByData->setChecked(true);
  actFlashByData = CreateByDataAction(this, FlashByDataText);
  QObject::connect(actFlashByData, &QAction::triggered, this, [this] { actFlashByDataExecute(actFlashByData); });
  actExportData = CreateByDataAction(this, ExportDataText);
  QObject::connect(actExportData, &QAction::triggered, this, [this] { actExportDataExecute(actExportData); });
  sdExportToXLSFileDialog = AskExportFileName;

  dxLayoutGroup3 = new QWidget();
  dxLayoutGroup3->setObjectName(QStringLiteral("dxLayoutGroup3"));
  // The buttons wrap to a second row in a narrow window rather than cutting their captions.
  auto *row = new TvoxFlowLayout(dxLayoutGroup3);
  row->setContentsMargins(0, 2, 0, 0);
  const std::pair<const char *, QAction *> buttons[] = {
      {"bSelectByData", actSelectByData}, {"bCenterByData", actCenterByData}, {"bZoomToByData", actZoomToByData},
      {"bNoneByData", actNoneByData},     {"bFlashByData", actFlashByData},   {"bExportData", actExportData},
  };
  for (const auto &[name, action] : buttons) {
    auto *button = new QToolButton(dxLayoutGroup3);
    button->setObjectName(QString::fromUtf8(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setDefaultAction(action);
    row->addWidget(button);
  }
  FByDataTypingTimer = new QTimer(this);
  FByDataTypingTimer->setSingleShot(true);
  QObject::connect(FByDataTypingTimer, &QTimer::timeout, this, [this] { gvDataSelectionChanged(); });
  QObject::connect(grData->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                   [this] { grDataSelectionChanged(); });
  return dxLayoutGroup3;
}

void TvoxProjectSettingsForm::grDataSelectionChanged()
{
  // Until an idle pass runs the update rules, the grid's selection runs flash's.
  actFlashByDataUpdate();
  // Typing a name moves the selection letter by letter: the map follows the row the letters lead to,
  // once no further letter comes within the keyboard search's interval.
  const auto *view = dynamic_cast<const TvoxDataGridView *>(grData);
  if (view && view->Typing()) {
    FByDataTypingTimer->start(QApplication::keyboardInputInterval());
    return;
  }
  FByDataTypingTimer->stop();
  gvDataSelectionChanged();
}

bool TvoxProjectSettingsForm::VectorDataShown() const
{
  if (FClosed || !actShowData || !actShowData->isEnabled() || !actShowData->isChecked())
    return false;
  return dynamic_cast<TGIS_LayerVector *>(gclControlLegend ? gclControlLegend->GIS_Layer() : nullptr) != nullptr;
}

void TvoxProjectSettingsForm::OnBySelectedDataUpdate()
{
  const bool shown = VectorDataShown();
  for (QAction *action : {actNoneByData, actSelectByData, actCenterByData, actZoomToByData})
    action->setEnabled(shown);
}

void TvoxProjectSettingsForm::OnByDataUpdate() { actExportData->setEnabled(VectorDataShown()); }

void TvoxProjectSettingsForm::actFlashByDataUpdate()
{
  actFlashByData->setEnabled(VectorDataShown() && grData->selectionModel()->hasSelection());
}

void TvoxProjectSettingsForm::RunByDataUpdateRules()
{
  OnBySelectedDataUpdate();
  OnByDataUpdate();
  actFlashByDataUpdate();
}

void TvoxProjectSettingsForm::gvDataSelectionChanged()
{
  if (!VectorDataShown() || !gdseGISDataSet->Active() || !gdseGISDataSet->Layer())
    return;
  // Tested in this order: the first checked one wins.
  const std::pair<QAction *, TvoxByDataMode> modes[] = {{actNoneByData, TvoxByDataMode::Nothing},
                                                        {actSelectByData, TvoxByDataMode::Select},
                                                        {actCenterByData, TvoxByDataMode::Center},
                                                        {actZoomToByData, TvoxByDataMode::ZoomTo}};
  const auto checked =
      std::find_if(std::begin(modes), std::end(modes), [](const auto &AMode) { return AMode.first->isChecked(); });
  if (checked == std::end(modes))
    return;
  std::vector<std::int32_t> uids;
  for (const int row : SelectedGridRows(*grData, false))
    uids.push_back(dsGISDataSet->RecordUid(row));
  ApplyByDataSelection(*gvwMap, *gdseGISDataSet->Layer(), uids, checked->second);
}

void TvoxProjectSettingsForm::BySelectedDataExecute(QObject *)
{
  gvDataSelectionChanged();
}

void TvoxProjectSettingsForm::actFlashByDataExecute(QObject *)
{
  actFlashByDataUpdate();
  if (!actFlashByData->isEnabled())
    return;
  TGIS_LayerVector *layer = gdseGISDataSet->Layer();
  std::vector<std::int32_t> uids;
  for (const int row : SelectedGridRows(*grData, false))
    uids.push_back(dsGISDataSet->RecordUid(row));
  // The grid closed or its layer gone (removal closes the set first) end the loop.
  FlashShapesByUid(*gvwMap, *layer, uids, ByDataShapeFlasher(),
                   [this, layer] { return !FClosed && gdseGISDataSet->Active() && gdseGISDataSet->Layer() == layer; });
}

void TvoxProjectSettingsForm::actExportDataExecute(QObject *)
{
  OnByDataUpdate();
  if (!actExportData->isEnabled() || !gdseGISDataSet->Active())
    return;
  const QString path = sdExportToXLSFileDialog(this, actExportData->text());
  if (path.isEmpty() || !gdseGISDataSet->Active())
    return;
  TvoxGridCsvExport what;
  // The visible columns as the grid shows them; the internal ones stay out.
  const QHeaderView *header = grData->horizontalHeader();
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (!header->isSectionHidden(logical))
      what.Fields.push_back(logical);
  }
  what.Records = SelectedGridRows(*grData, true);
  if (what.Records.empty()) {
    what.Records.resize(std::size_t(gdseGISDataSet->RecordCount()));
    for (std::size_t i = 0; i < what.Records.size(); ++i)
      what.Records[i] = int(i);
  }
  const QString text = actExportData->text();
  bool busy = false;
  what.OnProgress = [this, &busy, &text](int APos, int AEnd, bool &AAbort) {
    if (!busy) {
      busy = true;
      DoBusy(this, 0, -1, text, AAbort);
    }
    DoBusy(this, APos, AEnd, text, AAbort);
  };
  QString error;
  const bool written = WriteGridCsv(*gdseGISDataSet, what, path, error);
  if (busy) {
    bool ignored = false;
    DoBusy(this, -1, -1, QString(), ignored);
  }
  // The box names the file as the log does: the reader chose it a moment ago, but may have typed it.
  if (!written) {
    const QString message = QStringLiteral("Can't export data to \"%1\": %2").arg(path, error);
    voxAppHelper().ShowAndLogErrorMessage(message, message);
  }
}
