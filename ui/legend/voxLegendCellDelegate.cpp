#include "ui/legend/voxLegendCellDelegate.h"

#include "ui/legend/voxGISControlLegend.h"
#include "ui/legend/voxLegendItems.h"
#include "ui/legend/voxLegendNode.h"
#include "ui/legend/voxLegendValueItem.h"

#include "gis/core/GisMetafile.h"

#include <QApplication>
#include <QPainter>
#include <QPicture>
#include <QPixmap>

namespace {

constexpr int SampleCellSize = 16;

// Reserves the sample's place in the cell; the sample itself is played over it.
const QIcon &SamplePlaceholderIcon()
{
  static const QIcon icon = [] {
    QPixmap blank(SampleCellSize, SampleCellSize);
    blank.fill(Qt::transparent);
    return QIcon(blank);
  }();
  return icon;
}

void ReserveSamplePlace(QStyleOptionViewItem &AOption)
{
  AOption.features |= QStyleOptionViewItem::HasDecoration;
  AOption.decorationSize = QSize(SampleCellSize, SampleCellSize);
  AOption.icon = SamplePlaceholderIcon();
}

} // namespace

TvoxLegendCellDelegate::TvoxLegendCellDelegate(TvoxGISControlLegend *ALegend)
    : QStyledItemDelegate(ALegend), FLegend(ALegend)
{
}

QWidget *TvoxLegendCellDelegate::createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const
{
  return nullptr;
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

const QPicture *TvoxLegendCellDelegate::SampleOf(const QModelIndex &AIndex, QSize &ASize) const
{
  if (!FLegend->ShowDefaultValueItemImages() || AIndex.column() != FLegend->DisplayIndexOfBuiltInColumn(bicCaption))
    return nullptr;
  TvoxLegendNode *node = FLegend->NodeFromIndex(AIndex);
  auto *item = node ? dynamic_cast<TValueItem *>(node->Data()) : nullptr;
  TGIS_Metafile *sample = item ? item->GISMetafile() : nullptr;
  if (!sample || !sample->Metafile() || sample->Metafile()->isNull() || sample->Width() <= 0 || sample->Height() <= 0)
    return nullptr;
  ASize = QSize(sample->Width(), sample->Height());
  return sample->Metafile();
}

void TvoxLegendCellDelegate::paint(QPainter *APainter, const QStyleOptionViewItem &AOption,
                                   const QModelIndex &AIndex) const
{
  QSize sampleSize;
  const QPicture *sample = SampleOf(AIndex, sampleSize);
  if (!sample) {
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
    return;
  }
  QStyleOptionViewItem option = AOption;
  initStyleOption(&option, AIndex);
  ReserveSamplePlace(option);
  const QWidget *widget = option.widget;
  QStyle *style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &option, APainter, widget);
  const QRect place = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, widget);
  APainter->save();
  APainter->setClipRect(place, Qt::IntersectClip);
  APainter->translate(place.topLeft());
  APainter->scale(double(place.width()) / sampleSize.width(), double(place.height()) / sampleSize.height());
  APainter->drawPicture(0, 0, *sample);
  APainter->restore();
}

QSize TvoxLegendCellDelegate::sizeHint(const QStyleOptionViewItem &AOption, const QModelIndex &AIndex) const
{
  QSize sampleSize;
  if (!SampleOf(AIndex, sampleSize))
    return QStyledItemDelegate::sizeHint(AOption, AIndex);
  QStyleOptionViewItem option = AOption;
  initStyleOption(&option, AIndex);
  ReserveSamplePlace(option);
  const QWidget *widget = option.widget;
  QStyle *style = widget ? widget->style() : QApplication::style();
  return style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), widget);
}
