// The colour, bitmap, symbol and font buttons the style pages of the layer-properties dialog share.
// Each button keeps its value: the colour as a property, the bitmap's path and the symbol's name as
// its hint, the font as its own font.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisBitmap.h"
#include "gis/render/GisSymbols.h"
#include "ui/legend/GisControlLegendBMP.h"
#include "ui/legend/GisControlLegendSYM.h"
#include "ui/legend/GisFieldButton.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QFontDialog>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

namespace {

// A colour of 0 cannot be told from "no colour" by the style model, so buttons show and keep it as
// the nearest black.
const uint32_t ButtonBlack = 0x010101;

QSize ButtonGlyphSize(const QPushButton *_button)
{
  const QSize size = _button->contentsRect().size() - QSize(8, 8);
  return size.isValid() && !size.isEmpty() ? size : QSize(16, 16);
}

QColor ColorOfStyleValue(uint32_t _color)
{
  return QColor(int(_color & 0xFF), int((_color >> 8) & 0xFF), int((_color >> 16) & 0xFF));
}

QPixmap ButtonFaceGlyph(const QPushButton *_button)
{
  QPixmap glyph(ButtonGlyphSize(_button));
  glyph.fill(_button->palette().color(QPalette::Button));
  return glyph;
}

} // namespace

void TvoxGISControlLegendForm::SetColorButton(QPushButton *_button, uint32_t _color)
{
  // System colours and the renderer's colour (a non-zero high byte) have no swatch of their own.
  const uint32_t kept = _color == 0 ? ButtonBlack : _color;
  const uint32_t painted = (_color == 0 || (_color & 0xFF000000u) != 0) ? ButtonBlack : _color;
  const uint32_t outline = painted == 0x010816 ? 0x010815 : 0x010816;
  QPixmap glyph(ButtonGlyphSize(_button));
  glyph.fill(ColorOfStyleValue(painted));
  QPainter painter(&glyph);
  painter.setPen(ColorOfStyleValue(outline));
  painter.drawRect(glyph.rect().adjusted(0, 0, -1, -1));
  painter.end();
  _button->setIcon(glyph);
  _button->setIconSize(glyph.size());
  _button->setProperty("styleColor", qulonglong(kept));
}

uint32_t TvoxGISControlLegendForm::ColorOfButton(const QPushButton *_button)
{
  return uint32_t(_button->property("styleColor").toULongLong());
}

bool TvoxGISControlLegendForm::PickColor(QPushButton *_button)
{
  dlgColor->setCurrentColor(ColorOfStyleValue(ColorOfButton(_button)));
  if (dlgColor->exec() != QDialog::Accepted)
    return false;
  const QColor chosen = dlgColor->selectedColor();
  SetColorButton(_button, uint32_t(chosen.red()) | (uint32_t(chosen.green()) << 8) | (uint32_t(chosen.blue()) << 16));
  return true;
}

void TvoxGISControlLegendForm::SetBitmapButton(QPushButton *_button, const TGIS_Bitmap *_bitmap)
{
  QPixmap glyph = ButtonFaceGlyph(_button);
  const bool held = _bitmap && !_bitmap->isNull();
  if (held) {
    QPainter painter(&glyph);
    painter.drawImage(0, 0, *_bitmap);
  }
  _button->setIcon(glyph);
  _button->setIconSize(glyph.size());
  _button->setToolTip(held ? _bitmap->Path() : QString());
  // The picture itself is kept too: bitmaps read from the program database have no file.
  _button->setProperty("styleBitmap", held ? QImage(*_bitmap) : QImage());
  _button->setProperty("bitmapChanged", false);
}

bool TvoxGISControlLegendForm::BitmapButtonChanged(const QPushButton *_button)
{
  return _button->property("bitmapChanged").toBool();
}

bool TvoxGISControlLegendForm::PickBitmap(QPushButton *_button)
{
  TGIS_ControlLegendBMP dialog(this);
  const bool changedBefore = BitmapButtonChanged(_button);
  const QString path = _button->toolTip();
  if (dialog.Execute(_button->property("styleBitmap").value<QImage>(), path) != 1)
    return false;
  SetBitmapButton(_button, dialog.Bitmap());
  if (!dialog.Changed())
    _button->setToolTip(path);
  _button->setProperty("bitmapChanged", changedBefore || dialog.Changed());
  return true;
}

void TvoxGISControlLegendForm::SetSymbolButton(QPushButton *_button, TGIS_SymbolAbstract *_symbol)
{
  QPixmap glyph = ButtonFaceGlyph(_button);
  _button->setIcon(glyph);
  _button->setIconSize(glyph.size());
  _button->setText(_symbol ? _symbol->Name() : QString());
  _button->setToolTip(_symbol ? _symbol->Name() : QString());
}

bool TvoxGISControlLegendForm::PickSymbol(QPushButton *_button)
{
  TGIS_ControlLegendSYM dialog(this);
  if (dialog.Execute(_button->toolTip()) != 1)
    return false;
  SetSymbolButton(_button, dialog.Symbol());
  return true;
}

void TvoxGISControlLegendForm::SetFontButton(QPushButton *_button, const QFont &_font)
{
  // The button keeps the font as chosen; it shows the face in a size that fits the button.
  _button->setProperty("styleFont", _font);
  QFont shown = _font;
  const qreal points = _font.pointSizeF() > 0 ? _font.pointSizeF() : 9;
  shown.setPointSizeF(std::clamp<qreal>(points, 6, 12));
  _button->setFont(shown);
  _button->setText(_font.family());
}

QFont TvoxGISControlLegendForm::FontOfButton(const QPushButton *_button)
{
  const QVariant kept = _button->property("styleFont");
  return kept.isValid() ? kept.value<QFont>() : _button->font();
}

bool TvoxGISControlLegendForm::PickFont(QPushButton *_button)
{
  dlgFont->setCurrentFont(FontOfButton(_button));
  if (dlgFont->exec() != QDialog::Accepted)
    return false;
  SetFontButton(_button, dlgFont->selectedFont());
  return true;
}

void TvoxGISControlLegendForm::ConnectStylePage(QWidget *_page, void (TvoxGISControlLegendForm::*_update)())
{
  auto update = [this, _update] { (this->*_update)(); };
  for (QComboBox *combo : _page->findChildren<QComboBox *>()) {
    if (combo->isEditable())
      connect(combo, &QComboBox::currentTextChanged, this, update);
    else
      connect(combo, &QComboBox::currentIndexChanged, this, update);
  }
  for (TGIS_SpinEdit *spin : LegendWidgetsOf<TGIS_SpinEdit>(_page))
    spin->OnChange = [update](TGIS_SpinEdit *) { update(); };
  for (QCheckBox *box : _page->findChildren<QCheckBox *>())
    connect(box, &QCheckBox::toggled, this, update);
  for (QRadioButton *radio : _page->findChildren<QRadioButton *>())
    connect(radio, &QRadioButton::toggled, this, [update](bool _checked) {
      // The one switched on runs the update; the one switched off in the same step need not.
      if (_checked)
        update();
    });
  // The page's own edits (spin edits and the combo boxes' edits are connected above).
  for (QLineEdit *edit : _page->findChildren<QLineEdit *>())
    if (edit->objectName().startsWith(QLatin1String("edt")))
      connect(edit, &QLineEdit::textChanged, this, update);
  for (QPushButton *button : _page->findChildren<QPushButton *>()) {
    if (dynamic_cast<TGIS_FieldButton *>(button))
      continue;
    const QString name = button->objectName();
    bool (TvoxGISControlLegendForm::*pick)(QPushButton *) = nullptr;
    if (name.endsWith(QLatin1String("Color")))
      pick = &TvoxGISControlLegendForm::PickColor;
    else if (name.endsWith(QLatin1String("Bitmap")))
      pick = &TvoxGISControlLegendForm::PickBitmap;
    else if (name.endsWith(QLatin1String("Symbol")))
      pick = &TvoxGISControlLegendForm::PickSymbol;
    else if (name.endsWith(QLatin1String("Font")))
      pick = &TvoxGISControlLegendForm::PickFont;
    else
      continue;
    connect(button, &QPushButton::clicked, this, [this, button, pick, update] {
      if ((this->*pick)(button))
        update();
    });
  }
}
