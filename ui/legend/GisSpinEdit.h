#pragma once

#include <QLineEdit>

#include <functional>

class QToolButton;

// What a spin edit holds: a plain number, a size with its unit, or a map scale.
enum TGIS_SpinEditMode { spinVALUE, spinUNITS, spinSCALE };
// The unit a size is shown in.
enum TGIS_SpinEditUnits { spinTWIPS, spinPX, spinMM, spinMScales, spinIN, spinPT };

// The screen's pixels per inch for sizes given in pixels: the value set for tests, else the primary
// screen's logical dots per inch, 96 when there is none.
int GisScreenPixelsPerInch();
// Fixes the pixels per inch (0 returns to the screen's).
void GisSetScreenPixelsPerInch(int _ppi);

// A numeric edit with a small up-down control of its own. The text stays as typed while the
// parsed number is kept: a text that does not read (or lies outside MinVal..MaxVal) turns red and
// leaves Value as it was. In units mode sizes read and show with a unit ("12pt", "3.5mm", "2m*")
// and are kept in twips (plus 1,000,000,000 for map-scaled sizes, the style model's band); in
// scale mode "1:5000" is 0.0002.
class TGIS_SpinEdit : public QLineEdit
{
public:
  explicit TGIS_SpinEdit(QWidget *_parent = nullptr);
  ~TGIS_SpinEdit() override;

  TGIS_SpinEditMode Mode() const { return FMode; }
  void SetMode(TGIS_SpinEditMode _value) { FMode = _value; }
  TGIS_SpinEditUnits SizeUnits() const { return FSizeUnits; }
  int Precision() const { return FPrecision; }
  void SetPrecision(int _value);
  // The step of the up-down control and the arrow keys; 0 hides the control.
  double Increment() const { return FIncrement; }
  void SetIncrement(double _value);
  double MinVal() const { return FMinVal; }
  void SetMinVal(double _value);
  double MaxVal() const { return FMaxVal; }
  void SetMaxVal(double _value);
  double Value() const;
  // Formats the number into the text, which then reads back.
  void SetValue(double _value);
  // Whether the last text read and its number lie in range; colours the text accordingly.
  bool Valid();
  // One step up (+1) or down (-1); nothing while no up-down control shows.
  void Step(int _direction);
  // Whether a typed character passes the key filter of the current mode and precision.
  bool AcceptsChar(QChar _char) const;

  // Fires after every text change, valid or not.
  std::function<void(TGIS_SpinEdit *_sender)> OnChange;

protected:
  void keyPressEvent(QKeyEvent *_event) override;
  void resizeEvent(QResizeEvent *_event) override;
  void changeEvent(QEvent *_event) override;

private:
  // Stores the number (units mode: the size band and the unit's step and precision) and shows it
  // when _show.
  void FormatNumber(double _value, bool _show);
  void ParseText(const QString &_text);
  void PlaceUpDown();
  void ShowValidity(bool _valid);

  TGIS_SpinEditMode FMode = spinVALUE;
  TGIS_SpinEditUnits FSizeUnits = spinPT;
  int FPrecision = 0;
  double FIncrement = 0;
  // The step used: Increment, or in units mode the shown unit's step once a size was formatted.
  double FStep = 0;
  double FMinVal = 0;
  double FMaxVal = 100;
  double FValue = 0;
  // The text last shown for a written value: it reads back as that value exactly, even where the
  // text rounds it (a dialog opened and confirmed must not change its sizes).
  QString FShownText;
  bool FParsedOk = true;
  double FParsedNumber = 0;
  QWidget *FUpDown = nullptr;
};
