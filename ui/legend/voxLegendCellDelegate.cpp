#include "ui/legend/voxLegendCellDelegate.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxTreeListColumn.h"

#include "app/voxAppHelper.h"

#include <QAction>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QToolButton>

TvoxLegendCellDelegate::TvoxLegendCellDelegate(TvoxGISControlLegend *ALegend)
    : QStyledItemDelegate(ALegend), FLegend(ALegend)
{
}

QWidget *TvoxLegendCellDelegate::createEditor(QWidget *AParent, const QStyleOptionViewItem &, const QModelIndex &AIndex) const
{
  const auto &columns = FLegend->Columns();
  if (AIndex.column() < 0 || AIndex.column() >= int(columns.size()))
    return nullptr;
  switch (columns[std::size_t(AIndex.column())]->EditProperties()) {
  case cepTextEdit: return new QLineEdit(AParent);
  case cepButtonEdit: return CreateButtonEditor(AParent);
  default: return nullptr;
  }
}

QWidget *TvoxLegendCellDelegate::CreateButtonEditor(QWidget *AParent) const
{
  QAction *action = FLegend->GetCoordinateSystemButtonAction();
  if (!action)
    return nullptr;
  auto *button = new QToolButton(AParent);
  button->setText(action->text());
  button->setEnabled(action->isEnabled());
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setAutoRaise(false);
  // The action may rebuild the legend (and so delete this editor): it runs once the click is over.
  const QPointer<QAction> target(action);
  QObject::connect(button, &QToolButton::clicked, FLegend, [target] {
    QMetaObject::invokeMethod(
        target.data(), [target] {
          if (target)
            target->trigger();
        },
        Qt::QueuedConnection);
  });
  return button;
}

bool TvoxLegendCellDelegate::editorEvent(QEvent *AEvent, QAbstractItemModel *AModel, const QStyleOptionViewItem &AOption,
                                         const QModelIndex &AIndex)
{
  // The row's own check box switches only while switching layers is allowed.
  TvoxLegendNode *node = FLegend->NodeFromIndex(AIndex);
  if (node && AIndex.column() == 0 && node->ShowsCheckBox() && !node->Enabled())
    return false;
  return QStyledItemDelegate::editorEvent(AEvent, AModel, AOption, AIndex);
}

void TvoxLegendCellDelegate::setModelData(QWidget *AEditor, QAbstractItemModel *AModel, const QModelIndex &AIndex) const
{
  auto *line = qobject_cast<QLineEdit *>(AEditor);
  const auto &columns = FLegend->Columns();
  TvoxTreeListColumn *column =
      AIndex.column() >= 0 && AIndex.column() < int(columns.size()) ? columns[std::size_t(AIndex.column())] : nullptr;
  if (!line || !column || !column->OnValidate) {
    QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
    return;
  }
  QVariant value(line->text());
  QString errorText;
  bool error = false;
  column->OnValidate(column, value, errorText, error);
  if (error) {
    if (!errorText.isEmpty())
      voxAppHelper().ShowErrorMessage(errorText);
    return;
  }
  AModel->setData(AIndex, value.toString(), Qt::EditRole);
}

void TvoxLegendCellDelegate::initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const
{
  QStyledItemDelegate::initStyleOption(AOption, AIndex);
  TvoxLegendNode *node = FLegend->NodeFromIndex(AIndex);
  if (!node || !node->Data() || AIndex.column() >= int(FLegend->Columns().size()))
    return;
  const int builtIn = FLegend->BuiltInArrayIndexOfColumn(FLegend->Columns()[std::size_t(AIndex.column())]);
  if (builtIn < 0)
    return;
  const TCellTypeEx kind = node->Data()->CellTypeEx(builtIn);
  if (kind == cteDisabledText || kind == cteDisabledBoolean)
    AOption->state &= ~QStyle::State_Enabled;
}
