/*
 * Paints, measures and edits the legend's cells, asking the legend for the node, column and
 * settings behind each index. Painting and measuring look up the same picture, value sample first
 * and node picture second, and reserve the same blank place for it, so the measured cell fits the
 * drawn one. Cells without a picture go to the base class. Edited text passes through the column's
 * check on its way to the model. The delegate's own state is the legend pointer and the set of
 * rows whose paint failure is already logged.
 */
#include "ui/legend/voxLegendCellDelegate.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendImages.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendValueItem.h"
#include "ui/legend/voxTreeListColumn.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisMetafile.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

namespace {

constexpr int SampleCellSize = 16;

QIcon LegendPlaceholderIcon(int ASize)
{
  // A new pixmap has undefined contents, so it must be filled before use.
  QPixmap blank(ASize, ASize);
  blank.fill(Qt::transparent);
  return QIcon(blank);
}

// Reserves the place of a sample (16 x 16) or of a node picture (inset in a larger place) in the
// cell; the picture itself is drawn over it.
void ReservePicturePlace(QStyleOptionViewItem &AOption, bool ANodePicture)
{
  // Both blanks are built once, at the first call, and shared by later cells. Being transparent,
  // they make the style lay the text out beside them while leaving nothing visible of their own.
  static const QIcon samplePlace = LegendPlaceholderIcon(SampleCellSize);
  static const QIcon nodePlace = LegendPlaceholderIcon(LegendNodeImagePlaceSize);
  const int size = ANodePicture ? LegendNodeImagePlaceSize : SampleCellSize;
  AOption.features |= QStyleOptionViewItem::HasDecoration;
  AOption.decorationSize = QSize(size, size);
  AOption.icon = ANodePicture ? nodePlace : samplePlace;
}

} // namespace

TvoxLegendCellDelegate::TvoxLegendCellDelegate(TvoxGISControlLegend *ALegend)
    : QStyledItemDelegate(ALegend), FLegend(ALegend)
{
}

QWidget *TvoxLegendCellDelegate::createEditor(QWidget *AParent, const QStyleOptionViewItem &, const QModelIndex &AIndex) const
{
  const auto &columns = FLegend->Columns();
  if (AIndex.column() < 0 || AIndex.column() >= int(columns.size()))
    return nullptr;
  // Kinds other than text and button get no editor, so check cells end in the default branch.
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
  // The legend is the connection's context, so the connection ends with it. The queued call has
  // the action as its context and tests the guarded pointer again, because the action may be
  // deleted between the click and the call.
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
  // Returning false before the base class sees the event leaves the check state as it was; other
  // columns and enabled nodes keep the normal handling.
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
  // Editors that are not a text line, and columns without a check, take the base class's way into
  // the model.
  if (!line || !column || !column->OnValidate) {
    QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
    return;
  }
  QVariant value(line->text());
  QString errorText;
  bool error = false;
  // The handler answers through error and errorText, and the text stored below is read from value
  // after the call, not from the editor again.
  column->OnValidate(column, value, errorText, error);
  // A refusal leaves the model untouched, even when the handler gave no message to show.
  if (error) {
    if (!errorText.isEmpty())
      voxAppHelper().ShowErrorMessage(errorText);
    return;
  }
  AModel->setData(AIndex, value.toString(), Qt::EditRole);
}

void TvoxLegendCellDelegate::initStyleOption(QStyleOptionViewItem *AOption, const QModelIndex &AIndex) const
{
  // The base class fills the option first; clearing the enabled flag earlier would be overwritten.
  QStyledItemDelegate::initStyleOption(AOption, AIndex);
  TvoxLegendNode *node = FLegend->NodeFromIndex(AIndex);
  if (!node || !node->Data() || AIndex.column() >= int(FLegend->Columns().size()))
    return;
  // Cell kinds are kept by built-in column, not by display position, so the index is translated
  // first. Columns that are not built in give a negative number and keep the base look.
  const int builtIn = FLegend->BuiltInArrayIndexOfColumn(FLegend->Columns()[std::size_t(AIndex.column())]);
  if (builtIn < 0)
    return;
  const TCellTypeEx kind = node->Data()->CellTypeEx(builtIn);
  if (kind == cteDisabledText || kind == cteDisabledBoolean)
    AOption->state &= ~QStyle::State_Enabled;
}

const QPicture *TvoxLegendCellDelegate::SampleOf(const QModelIndex &AIndex, QSize &ASize) const
{
  if (!FLegend->ShowDefaultValueItemImages() || AIndex.column() != FLegend->DisplayIndexOfBuiltInColumn(bicCaption))
    return nullptr;
  TvoxLegendNode *node = FLegend->NodeFromIndex(AIndex);
  auto *item = node ? dynamic_cast<TValueItem *>(node->Data()) : nullptr;
  TGIS_Metafile *sample = item ? item->GISMetafile() : nullptr;
  // Empty sizes are refused here because PaintWithPicture divides by the width and height.
  if (!sample || !sample->Metafile() || sample->Metafile()->isNull() || sample->Width() <= 0 || sample->Height() <= 0)
    return nullptr;
  ASize = QSize(sample->Width(), sample->Height());
  return sample->Metafile();
}

QIcon TvoxLegendCellDelegate::NodeImageOf(const QModelIndex &AIndex) const
{
  if (!FLegend->ShowDefaultLayerItemImages() || AIndex.column() != FLegend->DisplayIndexOfBuiltInColumn(bicCaption))
    return QIcon();
  TvoxLegendNode *node = FLegend->NodeFromIndex(AIndex);
  auto *item = node ? dynamic_cast<TLayerItem *>(node->Data()) : nullptr;
  TvoxLegendImageList *images = FLegend->Images();
  if (!item || !images || item->ImageIndex() < 0 || item->ImageIndex() >= LegendNodeImageCount)
    return QIcon();
  return images->Image(item->ImageIndex());
}

bool TvoxLegendCellDelegate::PaintWithPicture(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                              const QModelIndex &AIndex) const
{
  QSize sampleSize;
  const QPicture *sample = SampleOf(AIndex, sampleSize);
  // A sample takes precedence: the node picture is looked up only when there is none.
  const QIcon nodeImage = sample ? QIcon() : NodeImageOf(AIndex);
  if (!sample && nodeImage.isNull())
    return false;
  QStyleOptionViewItem option = AOption;
  initStyleOption(&option, AIndex);
  ReservePicturePlace(option, !sample);
  const QWidget *widget = option.widget;
  QStyle *style = widget ? widget->style() : QApplication::style();
  // The style draws background, text and blank icon in one go; the same option then tells where
  // the blank landed, and the picture goes on top. Drawing the picture first would let the
  // background cover it.
  style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, widget);
  const QRect place = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, widget);
  APainter->save();
  if (sample) {
    APainter->setClipRect(place, Qt::IntersectClip);
    APainter->translate(place.topLeft());
    // Width and height scale separately: a 32 x 8 sample in a 16 x 16 place is scaled by 0.5 and
    // 2. The translation comes first, so the sample's origin stays at the place's corner.
    APainter->scale(double(place.width()) / sampleSize.width(), double(place.height()) / sampleSize.height());
    APainter->drawPicture(0, 0, *sample);
  } else {
    const QRect target = LegendNodeImageRect(place);
    APainter->drawPixmap(target, nodeImage.pixmap(target.size()));
  }
  APainter->restore();
  return true;
}

void TvoxLegendCellDelegate::NotePaintFailure(const QModelIndex &AIndex, const std::exception &AError) const
{
  // A box here would paint again under itself and stack a box per repaint: the log is told once a row.
  TvoxLegendNode *node = FLegend->NodeFromIndex(AIndex);
  const void *row = node ? static_cast<const void *>(node->Data()) : nullptr;
  // The insert succeeds only for a row not yet in the set. Cells without a node share the null key
  // and so a single log entry.
  if (!FLoggedPaintFailures.insert(row).second)
    return;
  voxAppHelper().LogErrorMessage(QStringLiteral("Can't draw a legend row's picture: ") +
                                 QString::fromLocal8Bit(AError.what()));
}

void TvoxLegendCellDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                   const QModelIndex &AIndex) const
{
  // After a failure the cell is still drawn, by the base class and without its picture.
  try {
    if (PaintWithPicture(APainter, AOption, AIndex))
      return;
  } catch (const std::exception &error) {
    NotePaintFailure(AIndex, error);
  }
  QStyledItemDelegate::paint(APainter, AOption, AIndex);
}

QSize TvoxLegendCellDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
  QSize sampleSize;
  bool sample = false;
  bool nodePicture = false;
  // An exception leaves the flag being computed false, so the cell gets the plain size that
  // matches the plain drawing paint falls back to.
  try {
    sample = SampleOf(AIndex, sampleSize) != nullptr;
    nodePicture = !sample && !NodeImageOf(AIndex).isNull();
  } catch (const std::exception &error) {
    NotePaintFailure(AIndex, error);
  }
  if (!sample && !nodePicture)
    return QStyledItemDelegate::sizeHint(AOption, AIndex);
  QStyleOptionViewItem option = AOption;
  initStyleOption(&option, AIndex);
  ReservePicturePlace(option, nodePicture);
  const QWidget *widget = option.widget;
  QStyle *style = widget ? widget->style() : QApplication::style();
  return style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), widget);
}
