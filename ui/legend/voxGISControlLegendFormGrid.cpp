// The Grid page of the layer-properties dialog: the altitude zones of a grid layer (one line a zone,
// drawn as a colour swatch and the zone's numbers and legend in the columns of the editors above
// the list), hill shading and the grid band.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/raster/GisLayerPixel.h"
#include "gis/render/GisParamsPixel.h"
#include "gis/render/GisParamsSection.h"
#include "platform/rtl/StringList.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxGridZoneLine.h"
#include "ui/legend/voxLegendBandCombo.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>

#include <initializer_list>

namespace {

// Both zone limits get the same editor. The bounds of plus and minus 1e99 leave practically any
// altitude possible.
TGIS_SpinEdit *MakeGridZoneSpin(QWidget *_parent, const char *_name)
{
  auto *spin = NamedLegendControl(new TGIS_SpinEdit(_parent), _name);
  spin->SetMode(spinVALUE);
  spin->SetMinVal(-1e99);
  spin->SetMaxVal(1e99);
  // As many decimals as the number needs.
  spin->SetPrecision(20);
  return spin;
}

// TColor keeps red in the lowest byte, green in the next and blue in the third, so 0xFF8000
// becomes red 0, green 128, blue 255. Higher bits are dropped.
QColor GridZoneQColor(TColor _color)
{
  return QColor(int(_color & 0xFF), int((_color >> 8) & 0xFF), int((_color >> 16) & 0xFF));
}

// A zone row in the columns of the editors above the list: the swatch left of the minimum column,
// then the minimum, the maximum and the legend under their editors.
class TGridZoneDelegate : public QStyledItemDelegate
{
public:
  TGridZoneDelegate(const TvoxGISControlLegendForm &_form, QObject *_parent) : QStyledItemDelegate(_parent), form(_form) {}

  // Draws the row from its text alone: the line is parsed at each paint, so a row changed with
  // setText shows its new zone with nothing else to keep in step. The base class does not paint
  // here, so the highlight and the text colour are picked by hand.
  void paint(QPainter *_painter, const QStyleOptionViewItem &_option, const QModelIndex &_index) const override
  {
    const QRect row = _option.rect;
    const bool selected = _option.state & QStyle::State_Selected;
    _painter->save();
    _painter->fillRect(row, _option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    const TvoxGridZoneLine zone = GridZoneLineRead(_index.data().toString());
    const int minX = ColumnOf(form.edtGridMin);
    const int maxX = ColumnOf(form.edtGridMax);
    const int legendX = ColumnOf(form.edtGridLegend);
    // Both corners belong to the rectangle. With minX at 50 and the row starting at 0, the swatch
    // covers x 2 to 45, which leaves four pixels before the minimum column.
    const QRect swatch(QPoint(row.left() + 2, row.top() + 1), QPoint(minX - 4 - 1, row.bottom() - 1));
    if (swatch.width() > 0)
      _painter->fillRect(swatch, GridZoneQColor(zone.Color));
    _painter->setPen(_option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    _painter->setFont(_option.font);
    const auto text = [&](int _x, int _right, const QString &_text) {
      // A column from 50 to 150 gives a cell that starts at 51 and is 98 wide, so neighbouring
      // texts do not touch. The floor of 1 keeps the width positive when columns are squeezed
      // together.
      const QRect cell(_x + 1, row.top(), std::max(_right - _x - 2, 1), row.height());
      _painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, _text);
    };
    text(minX, maxX, GisFloatToStrDot(zone.Min));
    text(maxX, legendX, GisFloatToStrDot(zone.Max));
    text(legendX, row.right(), zone.Legend);
    _painter->restore();
  }

private:
  // The editor's left edge in the list's coordinates.
  int ColumnOf(const QWidget *_editor) const
  {
    const QWidget *viewport = form.lstGrid->viewport();
    // The editors are not children of the viewport, so the point goes through global coordinates.
    // It is worked out at paint time, so the columns follow the layout when the page is resized.
    return viewport->mapFromGlobal(_editor->mapToGlobal(QPoint(0, 0))).x();
  }

  const TvoxGISControlLegendForm &form;
};

} // namespace

// Only creates, places and connects the controls; captions come from actGridSetup and values from
// actGridRead. The line texts in lstGrid are the working copy of the zones: lstGridClick loads the
// current line into the editors, and actGridUpdate writes the editors back into it and the whole
// list into the section.
QWidget *TvoxGISControlLegendForm::BuildGridPage()
{
  auto *page = new QWidget;
  lblGridMin = NamedLegendControl(new QLabel(page), "lblGridMin");
  lblGridMax = NamedLegendControl(new QLabel(page), "lblGridMax");
  lblGridLegend = NamedLegendControl(new QLabel(page), "lblGridLegend");
  lblGridBand = NamedLegendControl(new QLabel(page), "lblGridBand");
  edtGridMin = MakeGridZoneSpin(page, "edtGridMin");
  edtGridMax = MakeGridZoneSpin(page, "edtGridMax");
  btnGridColor = NamedLegendControl(new QPushButton(page), "btnGridColor");
  btnGridColor->setAutoDefault(false);
  btnGridColor->setFixedSize(40, 24);
  edtGridLegend = NamedLegendControl(new QLineEdit(page), "edtGridLegend");
  lstGrid = NamedLegendControl(new QListWidget(page), "lstGrid");
  // A view does not own its delegate, so the list is made its parent and deletes it. The delegate
  // measures the editors through the form, so they must exist before the first paint.
  lstGrid->setItemDelegate(new TGridZoneDelegate(*this, lstGrid));
  lstGrid->setUniformItemSizes(true);
  btnGridAdd = NamedLegendControl(new QPushButton(QStringLiteral("+"), page), "btnGridAdd");
  btnGridDelete = NamedLegendControl(new QPushButton(QStringLiteral("-"), page), "btnGridDelete");
  btnGridClear = NamedLegendControl(new QPushButton(QStringLiteral("x"), page), "btnGridClear");
  chkGridShadow = NamedLegendControl(new QCheckBox(page), "chkGridShadow");
  cmbGridBand = NamedLegendControl(new QComboBox(page), "cmbGridBand");
  lblGridMin->setBuddy(edtGridMin);
  lblGridMax->setBuddy(edtGridMax);
  lblGridLegend->setBuddy(edtGridLegend);
  lblGridBand->setBuddy(cmbGridBand);
  // The band choice stays hidden until actGridRead has filled it.
  lblGridBand->hide();
  cmbGridBand->hide();
  SetColorButton(btnGridColor, 0xFFFFFF);

  auto *layout = new QGridLayout(page);
  layout->addWidget(lblGridMin, 0, 1);
  layout->addWidget(lblGridMax, 0, 2);
  layout->addWidget(lblGridLegend, 0, 3);
  layout->addWidget(btnGridColor, 1, 0);
  layout->addWidget(edtGridMin, 1, 1);
  layout->addWidget(edtGridMax, 1, 2);
  layout->addWidget(edtGridLegend, 1, 3);
  // The list spans all four columns, so the left edges of the editors fall within its width and
  // can serve as column edges for the delegate.
  layout->addWidget(lstGrid, 2, 0, 1, 4);
  auto *buttons = new QHBoxLayout;
  for (QPushButton *button : {btnGridAdd, btnGridDelete, btnGridClear}) {
    // Enter in a dialog can press an auto-default button, so ending an edit with Enter could add
    // or delete a zone.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addSpacing(12);
  buttons->addWidget(chkGridShadow);
  buttons->addStretch();
  buttons->addWidget(lblGridBand);
  buttons->addWidget(cmbGridBand);
  layout->addLayout(buttons, 3, 0, 1, 4);
  layout->setColumnStretch(3, 1);
  layout->setRowStretch(2, 1);

  ConnectStylePage(page, &TvoxGISControlLegendForm::actGridUpdate);
  connect(lstGrid, &QListWidget::currentRowChanged, this, [this] { lstGridClick(); });
  connect(btnGridAdd, &QPushButton::clicked, this, [this] { btnGridAddClick(); });
  connect(btnGridDelete, &QPushButton::clicked, this, [this] { btnGridDeleteClick(); });
  connect(btnGridClear, &QPushButton::clicked, this, [this] { btnGridClearClick(); });
  return page;
}

void TvoxGISControlLegendForm::actGridSetup()
{
  lblGridMin->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_MIN));
  lblGridMax->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_MAX));
  lblGridLegend->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_LEGEND));
  chkGridShadow->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_SHADOW));
  lblGridBand->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_GRIDBAND));
}

void TvoxGISControlLegendForm::actGridRead()
{
  if (!pParamsPix)
    return;
  auto *layer = dynamic_cast<TGIS_LayerPixel *>(objLayer);
  // The block lasts until the function returns and so covers the closing actGridUpdate call, which
  // then skips the write to the section and goes on to the enabled states and the preview. Without
  // it, half-loaded controls could be stored.
  BeginUpdateBlock();
  const auto guard = qScopeGuard([this] { EndUpdateBlock(); });
  TGIS_ParamsPixel &pixel = *pParamsPix->Pixel();
  chkGridShadow->setChecked(pixel.GridShadow());
  {
    // Clearing a list that has a current row changes that row, which would call lstGridClick in
    // the middle of the load.
    const QSignalBlocker blocker(lstGrid);
    lstGrid->clear();
    lstGrid->addItems(pixel.AltitudeMapZones().Lines());
  }
  FillLegendBandCombo(*cmbGridBand, layer ? layer->BandsCount() : 0);
  ShowLegendBand(*cmbGridBand, pixel.GridBand());
  lblGridBand->show();
  cmbGridBand->show();
  actGridUpdate();
}

// The order matters: the editors go into the current line first, then the lines go to the section,
// so an edit arrives there in the same call. The enabled states and the preview are refreshed even
// when updates are blocked.
void TvoxGISControlLegendForm::actGridUpdate()
{
  bool bandChanged = false;
  int32_t newBand = 0;
  if (!IsUpdateBlocked() && pParamsPix) {
    TGIS_ParamsPixel &pixel = *pParamsPix->Pixel();
    pixel.SetGridShadow(chkGridShadow->isChecked());
    // With no current line the editors belong to no zone and are not written. btnGridDeleteClick
    // relies on this.
    if (QListWidgetItem *item = lstGrid->currentItem())
      item->setText(GridZoneLineWrite(edtGridMin->Value(), edtGridMax->Value(), ColorOfButton(btnGridColor),
                                      edtGridLegend->text()));
    TStringList zones;
    for (int i = 0; i < lstGrid->count(); ++i)
      zones.Add(lstGrid->item(i)->text());
    // The zone list counts as changed only when a line differs, so that an idle update leaves it.
    if (zones.Lines() != pixel.AltitudeMapZones().Lines())
      pixel.SetZones(TGIS_ParamsPixel::AltitudeMapZone, zones);
    // The combo index is the band plus one: index 3 means band 2 and index 0 means -1. A combo
    // with nothing chosen has index -1 and leaves the stored band alone.
    if (cmbGridBand->currentIndex() >= 0 && cmbGridBand->currentIndex() != pixel.GridBand() + 1) {
      newBand = cmbGridBand->currentIndex() - 1;
      pixel.SetGridBand(newBand);
      bandChanged = true;
    }
  }
  const bool selected = lstGrid->currentRow() >= 0;
  for (QWidget *widget : std::initializer_list<QWidget *>{btnGridColor, edtGridMin, edtGridMax, edtGridLegend, btnGridDelete})
    widget->setEnabled(selected);
  btnGridClear->setEnabled(lstGrid->count() > 0);
  actLayerIgnoreShapeParamsUpdate();
  if (bandChanged)
    RebuildSampleWithLayerGridBand(newBand);
  else
    actPreviewUpdate();
}

void TvoxGISControlLegendForm::lstGridClick()
{
  QListWidgetItem *item = lstGrid->currentItem();
  if (!item)
    return;
  // The editors are filled one after another. An unblocked update in between would write a mixture
  // of the old and the new zone into the line just selected.
  BeginUpdateBlock();
  const auto guard = qScopeGuard([this] { EndUpdateBlock(); });
  const TvoxGridZoneLine zone = GridZoneLineRead(item->text());
  edtGridMin->SetValue(zone.Min);
  edtGridMax->SetValue(zone.Max);
  SetColorButton(btnGridColor, zone.Color);
  edtGridLegend->setText(zone.Legend);
  // The editors follow the selection, blocked or not.
  for (QWidget *widget : std::initializer_list<QWidget *>{btnGridColor, edtGridMin, edtGridMax, edtGridLegend, btnGridDelete})
    widget->setEnabled(true);
}

void TvoxGISControlLegendForm::btnGridAddClick()
{
  const int row = lstGrid->currentRow();
  {
    const QSignalBlocker blocker(lstGrid);
    if (row < 0) {
      lstGrid->addItem(QString());
      lstGrid->setCurrentRow(lstGrid->count() - 1);
    } else {
      // The copy goes in above the selected line, which pushes the current row down by one, so the
      // row is set back to the copy. With lines A and B and B selected, the list becomes A, copy,
      // B with row 1 current.
      lstGrid->insertItem(row, lstGrid->item(row)->text());
      lstGrid->setCurrentRow(row);
    }
  }
  // The editors show the new line before the page writes them back into it.
  lstGridClick();
  actGridUpdate();
}

void TvoxGISControlLegendForm::btnGridDeleteClick()
{
  const int row = lstGrid->currentRow();
  {
    const QSignalBlocker blocker(lstGrid);
    if (row >= 0)
      delete lstGrid->takeItem(row);
    // Taking the current item makes a neighbour current, and the editors still hold the deleted
    // zone. Without this reset actGridUpdate would write those values over the neighbour.
    lstGrid->setCurrentRow(-1);
  }
  actGridUpdate();
  {
    const QSignalBlocker blocker(lstGrid);
    // Selects the line that moved into the gap, or the new last one: after row 3 of rows 0 to 3 is
    // deleted, row 2 is selected. An emptied list gets no selection, and its editors were already
    // disabled by actGridUpdate.
    if (lstGrid->count() > 0)
      lstGrid->setCurrentRow(std::min(std::max(row, 0), lstGrid->count() - 1));
  }
  lstGridClick();
}

void TvoxGISControlLegendForm::btnGridClearClick()
{
  {
    const QSignalBlocker blocker(lstGrid);
    lstGrid->clear();
  }
  // No line is current after the clear, so this stores an empty zone list and disables the editors
  // and the delete and clear buttons.
  actGridUpdate();
}

// Lends the chosen band to the layer itself while pagMainChange runs. A layer that is not a pixel
// layer gets no rebuild.
void TvoxGISControlLegendForm::RebuildSampleWithLayerGridBand(int32_t _band)
{
  auto *layer = dynamic_cast<TGIS_LayerPixel *>(objLayer);
  if (!layer)
    return;
  const int32_t saved = layer->GridBand();
  // Whatever the rebuild does, the layer reads its own band again afterwards.
  const auto restore = qScopeGuard([layer, saved] { layer->SetGridBand(saved); });
  // Bands 0 and -1, from combo indexes 1 and 0, are sampled with band 1.
  layer->SetGridBand(_band <= 0 ? 1 : _band);
  pagMainChange();
}
