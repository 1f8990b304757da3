#pragma once

#include "ui/legend/GisControlDialog.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TGIS_SymbolFont;

// Chooses a font character as a symbol: a face from the installed families and the Windows symbol
// faces, a character 32 to 255 (from the list or typed as its code) and a style. The characters
// and the preview are drawn as the map draws the symbol.
class TGIS_ControlLegendFNT : public TGIS_ControlDialog
{
public:
  explicit TGIS_ControlLegendFNT(QWidget *_parent = nullptr);

  // Opens on the symbol's face, character and style (the first face without one); the modal
  // result. On OK Symbol is the symbol "face:code:style" of the symbol list.
  int Execute(TGIS_SymbolFont *_symbol, const TGIS_HelpEvent &_onhelp = {});
  TGIS_SymbolFont *Symbol() const { return FSymbol; }
  // The symbol name of the current choice: face, code and style joined by ":".
  QString SymbolName() const;

  QListWidget *lstFonts = nullptr;
  QListWidget *lstChars = nullptr;
  QLineEdit *edtCharCode = nullptr;
  QCheckBox *chkBold = nullptr;
  QCheckBox *chkItalic = nullptr;
  QCheckBox *chkUnderline = nullptr;
  QCheckBox *chkStrikeout = nullptr;
  QAction *actStyle = nullptr;
  QLabel *pnlPreview = nullptr;

protected:
  bool eventFilter(QObject *_watched, QEvent *_event) override;

private:
  void FillFonts();
  // The chosen face on the character list (size 14) and the preview (size 48).
  void ApplyFont();
  void CharChosen(int _row);
  void CodeTyped(const QString &_text);
  void ApplyStyle();
  void ShowPreview();

  TGIS_SymbolFont *FSymbol = nullptr;
};
