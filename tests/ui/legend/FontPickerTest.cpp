/*
 * Opens the font symbol dialog on a named symbol or on none, works its controls from inside the
 * modal handler and reads the chosen symbol back. Most tests go through RunFontDialog, which ends
 * with OK. A symbol name is made of face, code and style words joined by colons. The code field
 * and the character list have to agree: codes run from 32 to 255 and row r holds code r + 32.
 */
#include "gis/render/GisSymbolFont.h"
#include "gis/render/GisSymbols.h"
#include "tests/ui/legend/PickerTestSupport.h"
#include "ui/legend/GisControlLegendFNT.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Red text is how the dialog marks a code it does not take.
bool FontCodeIsRed(const TGIS_ControlLegendFNT &_dialog)
{
  return _dialog.edtCharCode->palette().color(QPalette::Text) == QColor(Qt::red);
}

// Opens the dialog on the symbol, runs the step and confirms; the symbol chosen.
TGIS_SymbolFont *RunFontDialog(TGIS_ControlLegendFNT &_dialog, const QString &_symbol,
                               const std::function<void(TGIS_ControlLegendFNT &)> &_step)
{
  // An empty name skips the lookup, and the cast gives null for a symbol of another kind, so the
  // dialog then opens without a symbol.
  auto *symbol = _symbol.isEmpty() ? nullptr : dynamic_cast<TGIS_SymbolFont *>(GlobalSymbolList()->Prepare(_symbol));
  // Must be registered before Execute, which returns only after the dialog closes. A failed ASSERT
  // in the step leaves only the step, so OK is still clicked and the test does not hang.
  OnModalDialog(QStringLiteral("GIS_ControlLegendFNT"), [&_dialog, _step](QDialog *) {
    _step(_dialog);
    QTest::mouseClick(_dialog.btnOK, Qt::LeftButton);
  });
  _dialog.Execute(symbol);
  return _dialog.Symbol();
}

} // namespace

// NORMAL stands in the name only when no style is set. Otherwise the style words follow the code
// in a fixed order.
TEST(FontPicker, NamesFaceCodeAndStyle)
{
  const struct
  {
    bool Bold, Italic, Underline, Strikeout;
    const char *Name;
  } cases[] = {
      {false, false, false, false, "Wingdings:225:NORMAL"},
      {true, true, false, false, "Wingdings:225:BOLD:ITALIC"},
      {false, false, true, true, "Wingdings:225:UNDERLINE:STRIKEOUT"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TGIS_ControlLegendFNT dialog;
    // A fresh dialog starts from the same plain symbol in each case, so no style carries over from
    // the case before.
    TGIS_SymbolFont *symbol = RunFontDialog(dialog, QStringLiteral("Wingdings:225:NORMAL"), [&c](TGIS_ControlLegendFNT &d) {
      d.chkBold->setChecked(c.Bold);
      d.chkItalic->setChecked(c.Italic);
      d.chkUnderline->setChecked(c.Underline);
      d.chkStrikeout->setChecked(c.Strikeout);
      EXPECT_EQ(d.pnlPreview->font().bold(), c.Bold);
      EXPECT_EQ(d.pnlPreview->font().strikeOut(), c.Strikeout);
    });
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->Name(), QLatin1String(c.Name));
  }
}

// A stored symbol of a Windows symbol face finds its face, and the list shows what the map draws.
TEST(FontPicker, OpensOnTheSymbolAndDrawsItsCharacters)
{
  TGIS_ControlLegendFNT dialog;
  RunFontDialog(dialog, QStringLiteral("WINGDINGS:225:BOLD"), [](TGIS_ControlLegendFNT &d) {
    ASSERT_NE(d.lstFonts->currentItem(), nullptr);
    EXPECT_EQ(d.lstFonts->currentItem()->text(), QStringLiteral("Wingdings"));
    // Codes 32 to 255 make 256 - 32 = 224 rows, and code 225 is in row 193.
    EXPECT_EQ(d.lstChars->count(), 224);
    EXPECT_EQ(d.lstChars->currentRow(), 225 - 32);
    EXPECT_EQ(d.edtCharCode->text(), QStringLiteral("225"));
    EXPECT_TRUE(d.chkBold->isChecked());
    EXPECT_FALSE(d.chkItalic->isChecked());
    const QString drawn = GisSymbolFontDrawnText(QStringLiteral("Wingdings"), QChar(225));
    EXPECT_EQ(d.lstChars->item(225 - 32)->text(), drawn);
    EXPECT_EQ(d.pnlPreview->text(), drawn);
    EXPECT_EQ(d.pnlPreview->font().pointSize(), 48);
    EXPECT_EQ(d.lstChars->font().pointSize(), 14);
    // The list draws in Symbola although Wingdings is selected, so its items must hold the mapped
    // characters and not the raw codes.
    EXPECT_EQ(d.lstChars->font().family(), QStringLiteral("Symbola"));
    EXPECT_TRUE(d.lstFonts->findItems(QStringLiteral("Webdings"), Qt::MatchExactly).size() == 1);
  });
}

// Codes outside 32..255 turn red and keep the character; letters are refused as keys.
TEST(FontPicker, TypedCodesOutsideTheListAreRefused)
{
  TGIS_ControlLegendFNT dialog;
  RunFontDialog(dialog, QStringLiteral("Wingdings:74"), [](TGIS_ControlLegendFNT &d) {
    const struct
    {
      const char *Typed;
      const char *Kept;
      bool Red;
      int Row;
    } cases[] = {
        {"65", "65", false, 65 - 32}, {"300", "300", true, 65 - 32}, {"20", "20", true, 65 - 32},
        {"0", "0", true, 65 - 32},    {"9x9", "99", false, 99 - 32}, {"99999", "99999", true, 99 - 32},
        {"38", "38", false, 38 - 32},
    };
    // The cases share one dialog and their order matters: 300 is refused and so keeps row 33,
    // which 65 selected. Keys arrive one by one, so 99999 passes through the valid 99 and ends red
    // on row 67.
    for (const auto &c : cases) {
      SCOPED_TRACE(c.Typed);
      d.edtCharCode->clear();
      QTest::keyClicks(d.edtCharCode, QLatin1String(c.Typed));
      EXPECT_EQ(d.edtCharCode->text(), QLatin1String(c.Kept));
      EXPECT_EQ(FontCodeIsRed(d), c.Red);
      EXPECT_EQ(d.lstChars->currentRow(), c.Row);
    }
  });
}

// Code 38 is the ampersand, which must be neither doubled nor dropped. Plain text keeps the label
// from reading a character as markup.
TEST(FontPicker, AmpersandShowsAsItself)
{
  TGIS_ControlLegendFNT dialog;
  RunFontDialog(dialog, QStringLiteral("DejaVu Sans:38"), [](TGIS_ControlLegendFNT &d) {
    EXPECT_EQ(d.pnlPreview->text(), QStringLiteral("&"));
    EXPECT_EQ(d.pnlPreview->textFormat(), Qt::PlainText);
  });
}

TEST(FontPicker, WithoutSymbolOpensOnTheFirstFaceAndNeedsACharacter)
{
  TGIS_ControlLegendFNT dialog;
  // Does not use RunFontDialog, because that would click OK and this dialog has to be rejected.
  OnModalDialog(QStringLiteral("GIS_ControlLegendFNT"), [&dialog](QDialog *) {
    EXPECT_EQ(dialog.lstFonts->currentRow(), 0);
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    // Row 33 is code 65. Picking a character is what enables OK.
    dialog.lstChars->setCurrentRow(33);
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    EXPECT_FALSE(dialog.btnHelp->isVisible());
    dialog.reject();
  });
  EXPECT_EQ(dialog.Execute(nullptr), QDialog::Rejected);
  EXPECT_EQ(dialog.Symbol(), nullptr);
}
