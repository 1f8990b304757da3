#pragma once

#include "ui/legend/GisControlPicker.h"

class QAction;
class QCheckBox;
class QLabel;
class TGIS_SymbolAbstract;
class TGIS_ViewerWnd;

// Chooses a symbol: a file symbol (picture, drawing, line program), optionally transparent, or a
// font character, shown on a small preview map. Symbols come from the process-wide symbol list,
// which keeps them; the dialog only points at one.
class TGIS_ControlLegendSYM : public TGIS_ControlPicker
{
public:
  explicit TGIS_ControlLegendSYM(QWidget *_parent = nullptr);
  ~TGIS_ControlLegendSYM() override;

  // Opens on the symbol of the name (none for a name that gives none); Transparent is checked for
  // a picture symbol whose name has a parameter. The modal result; on OK the caller reads Symbol.
  int Execute(const QString &_name, const TGIS_HelpEvent &_onhelp = {});
  TGIS_SymbolAbstract *Symbol() const { return FSymbol; }
  // Takes the symbol of the name up to its first "?", transparent while Transparent is checked.
  void SetSymbolByName(const QString &_name);

  TGIS_ViewerWnd *GIS = nullptr;
  QLabel *lblNone = nullptr;
  QCheckBox *chkTransparent = nullptr;
  QAction *actTransparent = nullptr;
  QPushButton *btnFont = nullptr;
  QPushButton *btnFile = nullptr;

private:
  // A preview map of the symbol: a line for line symbols, else a marker half the preview wide.
  void BuildPreview();
  // Shows the preview or "None", and enables Transparent for picture symbols.
  void ShowState();
  void ChooseFont();
  void ChooseFile();
  void ToggleTransparent();
  void ResetSymbol();

  TGIS_SymbolAbstract *FSymbol = nullptr;
};
