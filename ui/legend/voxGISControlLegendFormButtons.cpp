// The colour, bitmap, symbol and font buttons the style pages of the layer-properties dialog share.
// Each button keeps its value: the colour as a property, the bitmap's path and the symbol's name as
// its hint, the font as its own font.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisBitmap.h"
#include "gis/render/GisSymbols.h"
#include "ui/legend/GisControlLegendBMP.h"
#include "ui/legend/GisControlLegendSYM.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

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
  if (_bitmap && !_bitmap->isNull()) {
    QPainter painter(&glyph);
    painter.drawImage(0, 0, *_bitmap);
  }
  _button->setIcon(glyph);
  _button->setIconSize(glyph.size());
  _button->setToolTip(_bitmap ? _bitmap->Path() : QString());
}

bool TvoxGISControlLegendForm::PickBitmap(QPushButton *_button)
{
  TGIS_ControlLegendBMP dialog(this);
  if (dialog.Execute(_button->toolTip()) != 1)
    return false;
  SetBitmapButton(_button, dialog.Bitmap());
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
  _button->setFont(_font);
  _button->setText(_font.family());
}

bool TvoxGISControlLegendForm::PickFont(QPushButton *_button)
{
  dlgFont->setCurrentFont(_button->font());
  if (dlgFont->exec() != QDialog::Accepted)
    return false;
  SetFontButton(_button, dlgFont->selectedFont());
  return true;
}
