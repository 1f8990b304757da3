/*
 * Lets the reader compose a font symbol from a face, a character code and a style, and gets it
 * from the global symbol list by its name. Execute selects the symbol's parts in the controls, and
 * their signals do the rest: a face redraws the character list, a character updates the code edit
 * and the preview, a typed code selects the character. List and edit drive each other, so each
 * handler writes to the other only on a difference. OK is enabled only while a character row is
 * current.
 */
#include "ui/legend/GisControlLegendFNT.h"

#include "gis/core/GisParamsCodecs.h"
#include "gis/core/GisResource.h"
#include "gis/render/GisSymbolFont.h"
#include "platform/fonts/FontSubstitution.h"
#include "platform/fonts/SymbolFontMap.h"
#include "platform/rtl/Graphics.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// List rows and codes differ by this first code: row 0 is code 32, code 65 is row 33, and the last
// row is 223. The handlers below convert with it in both directions.
constexpr int FirstListedCode = 32;
constexpr int LastListedCode = 255;
constexpr int CharListPointSize = 14;
constexpr int PreviewPointSize = 48;

// The family drawn for a face: the face itself or its stand-in.
QString FontDialogFamily(const QString &_face)
{
  const QString installed = InstalledFontFamily(_face);
  return installed.isEmpty() ? _face : installed;
}

QCheckBox *MakeStyleCheck(QWidget *_parent, TGIS_MessageId _caption, const char *_name)
{
  auto *check = new QCheckBox(GisLocalizedText(_caption), _parent);
  check->setObjectName(QLatin1String(_name));
  return check;
}

} // namespace

TGIS_ControlLegendFNT::TGIS_ControlLegendFNT(QWidget *_parent)
    : TGIS_ControlDialog(_parent, QStringLiteral("GIS_ControlLegendFNT"))
{
  setWindowTitle(GisLocalizedText(GIS_RS_LEGEND_DLGFONT));
  lstFonts = new QListWidget(this);
  lstFonts->setObjectName(QStringLiteral("lstFonts"));
  lstFonts->setSortingEnabled(true);
  lstFonts->setMinimumSize(200, 260);
  lstChars = new QListWidget(this);
  lstChars->setObjectName(QStringLiteral("lstChars"));
  lstChars->setFlow(QListView::LeftToRight);
  lstChars->setWrapping(true);
  lstChars->setResizeMode(QListView::Adjust);
  lstChars->setUniformItemSizes(true);
  lstChars->setGridSize(QSize(30, 30));
  lstChars->setMinimumSize(8 * 30 + 24, 260);
  // The items get only their tooltips here; their text depends on the face and is written by
  // ApplyFont.
  for (int code = FirstListedCode; code <= LastListedCode; ++code) {
    auto *item = new QListWidgetItem(lstChars);
    item->setTextAlignment(Qt::AlignCenter);
    item->setToolTip(QString::number(code));
  }
  edtCharCode = new QLineEdit(this);
  edtCharCode->setObjectName(QStringLiteral("edtCharCode"));
  edtCharCode->setMaxLength(5);
  edtCharCode->setFixedWidth(60);
  // The filter sees a key before the edit does, so eventFilter can drop it.
  edtCharCode->installEventFilter(this);

  auto *styles = new QGroupBox(GisLocalizedText(GIS_RS_LEGEND_DLGFONT_GRPSTYLES), this);
  styles->setObjectName(QStringLiteral("grpStyles"));
  chkBold = MakeStyleCheck(styles, GIS_RS_LEGEND_DLGFONT_CHKBOLD, "chkBold");
  chkItalic = MakeStyleCheck(styles, GIS_RS_LEGEND_DLGFONT_CHKITALIC, "chkItalic");
  chkUnderline = MakeStyleCheck(styles, GIS_RS_LEGEND_DLGFONT_CHKUNDELINE, "chkUnderline");
  chkStrikeout = MakeStyleCheck(styles, GIS_RS_LEGEND_DLGFONT_STRIKEOUT, "chkStrikeout");
  auto *stylesLayout = new QVBoxLayout(styles);
  actStyle = new QAction(this);
  actStyle->setObjectName(QStringLiteral("actStyle"));
  connect(actStyle, &QAction::triggered, this, [this] { ApplyStyle(); });
  for (QCheckBox *check : {chkBold, chkItalic, chkUnderline, chkStrikeout}) {
    stylesLayout->addWidget(check);
    // The boxes share one action, so a change of any of them, by click or by setChecked in
    // Execute, restyles the preview through ApplyStyle.
    connect(check, &QCheckBox::toggled, actStyle, &QAction::trigger);
  }
  stylesLayout->addStretch();

  pnlPreview = new QLabel(this);
  pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
  pnlPreview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnlPreview->setAlignment(Qt::AlignCenter);
  pnlPreview->setTextFormat(Qt::PlainText);
  pnlPreview->setFixedSize(120, 120);

  auto *buttons = MakeStandardButtons(Qt::Vertical);

  auto *fontsLabel = new QLabel(GisLocalizedText(GIS_RS_LEGEND_DLGFONT_LBLFONTS), this);
  fontsLabel->setBuddy(lstFonts);
  auto *charsLabel = new QLabel(GisLocalizedText(GIS_RS_LEGEND_DLGFONT_LBLCHARS), this);
  charsLabel->setBuddy(lstChars);
  auto *side = new QVBoxLayout;
  side->addWidget(pnlPreview);
  side->addWidget(edtCharCode, 0, Qt::AlignHCenter);
  side->addWidget(styles);
  side->addWidget(buttons);
  auto *layout = new QGridLayout(this);
  layout->addWidget(fontsLabel, 0, 0);
  layout->addWidget(charsLabel, 0, 1);
  layout->addWidget(lstFonts, 1, 0);
  layout->addWidget(lstChars, 1, 1);
  layout->addLayout(side, 0, 2, 2, 1);

  // Filled before the signals are connected, so adding faces to the list does not run ApplyFont.
  FillFonts();
  connect(lstFonts, &QListWidget::currentRowChanged, this, [this] { ApplyFont(); });
  connect(lstChars, &QListWidget::currentRowChanged, this, [this](int row) { CharChosen(row); });
  connect(edtCharCode, &QLineEdit::textChanged, this, [this](const QString &text) { CodeTyped(text); });
  // Stays off until CharChosen receives a valid row.
  btnOK->setEnabled(false);
}

void TGIS_ControlLegendFNT::FillFonts()
{
  // Installed families, and the Windows symbol faces that stored symbols name (drawn through their
  // stand-in), each once.
  QStringList faces = QFontDatabase::families();
  // Compared without case, so a face installed under another spelling of the same name is not
  // listed twice.
  for (const QString &face : SymbolFontFaces())
    if (!faces.contains(face, Qt::CaseInsensitive))
      faces << face;
  lstFonts->addItems(faces);
}

int TGIS_ControlLegendFNT::Execute(TGIS_SymbolFont *_symbol, const TGIS_HelpEvent &_onhelp)
{
  SetHelpHandler(_onhelp);
  // Clears the choice of an earlier run; otherwise a symbol whose face is not listed would keep
  // that old face instead of falling back to the first row.
  lstFonts->setCurrentRow(-1);
  if (_symbol) {
    // MatchFixedString compares the whole name, by default without regard to case.
    const QList<QListWidgetItem *> found = lstFonts->findItems(_symbol->Font().Name(), Qt::MatchFixedString);
    if (!found.isEmpty())
      lstFonts->setCurrentItem(found.first());
    const TFontStyles style = _symbol->Font().Style();
    chkBold->setChecked(style.testFlag(fsBold));
    chkItalic->setChecked(style.testFlag(fsItalic));
    chkUnderline->setChecked(style.testFlag(fsUnderline));
    chkStrikeout->setChecked(style.testFlag(fsStrikeOut));
  }
  if (lstFonts->currentRow() < 0 && lstFonts->count() > 0)
    lstFonts->setCurrentRow(0);
  ApplyFont();
  if (_symbol) {
    const int code = _symbol->Char().unicode();
    // A code outside the list selects no row, which leaves OK disabled until the reader picks a
    // character. Code 65 selects row 33.
    lstChars->setCurrentRow(code >= FirstListedCode && code <= LastListedCode ? code - FirstListedCode : -1);
  }
  const int result = ShowModal();
  if (result == QDialog::Accepted)
    FSymbol = dynamic_cast<TGIS_SymbolFont *>(GlobalSymbolList()->Prepare(SymbolName()));
  return result;
}

QString TGIS_ControlLegendFNT::SymbolName() const
{
  const QListWidgetItem *face = lstFonts->currentItem();
  TFontStyles style;
  style.setFlag(fsBold, chkBold->isChecked());
  style.setFlag(fsItalic, chkItalic->isChecked());
  style.setFlag(fsUnderline, chkUnderline->isChecked());
  style.setFlag(fsStrikeOut, chkStrikeout->isChecked());
  // With the face Arial and row 33 the name starts "Arial:65:", followed by the style text. With
  // no row the code would be 31, below the list, but OK is disabled then.
  return QStringLiteral("%1:%2:%3")
      .arg(face ? face->text() : QString())
      .arg(lstChars->currentRow() + FirstListedCode)
      .arg(FormatParamFontStyle(style));
}

void TGIS_ControlLegendFNT::ApplyFont()
{
  const QListWidgetItem *face = lstFonts->currentItem();
  if (!face)
    return;
  QFont font(FontDialogFamily(face->text()));
  font.setPointSize(CharListPointSize);
  lstChars->setFont(font);
  for (int row = 0; row < lstChars->count(); ++row)
    lstChars->item(row)->setText(GisSymbolFontDrawnText(face->text(), QChar(char16_t(row + FirstListedCode))));
  font.setPointSize(PreviewPointSize);
  pnlPreview->setFont(font);
  // The font just set is built anew without bold, italic, underline or strikeout, so the style has
  // to be put back after it. The preview text follows last, because the current item's text may
  // have changed with the face.
  ApplyStyle();
  ShowPreview();
}

void TGIS_ControlLegendFNT::CharChosen(int _row)
{
  btnOK->setEnabled(_row >= 0);
  if (_row < 0)
    return;
  const QString code = QString::number(_row + FirstListedCode);
  // Setting the text runs CodeTyped, which comes back to this row; the comparison ends that round
  // trip.
  if (edtCharCode->text() != code)
    edtCharCode->setText(code);
  ShowPreview();
}

void TGIS_ControlLegendFNT::CodeTyped(const QString &_text)
{
  bool ok = false;
  const int code = _text.toInt(&ok);
  // Codes below the first listed character would select no character at all.
  ok = ok && code >= FirstListedCode && code <= LastListedCode;
  QPalette colours = edtCharCode->palette();
  colours.setColor(QPalette::Text, ok ? QGuiApplication::palette().color(QPalette::Text) : QColor(Qt::red));
  edtCharCode->setPalette(colours);
  // Typing 200 passes through 2 and 20, both below 32 and shown in red, before 200 selects row
  // 168. A code that is not valid leaves the list's choice alone.
  if (ok && lstChars->currentRow() != code - FirstListedCode)
    lstChars->setCurrentRow(code - FirstListedCode);
}

void TGIS_ControlLegendFNT::ApplyStyle()
{
  // Starts from the preview's current font, so the face and size set by ApplyFont are kept and
  // only the four style flags change.
  QFont font = pnlPreview->font();
  font.setBold(chkBold->isChecked());
  font.setItalic(chkItalic->isChecked());
  font.setUnderline(chkUnderline->isChecked());
  font.setStrikeOut(chkStrikeout->isChecked());
  pnlPreview->setFont(font);
}

void TGIS_ControlLegendFNT::ShowPreview()
{
  const QListWidgetItem *character = lstChars->currentItem();
  // Plain text: an ampersand shows as itself.
  pnlPreview->setText(character ? character->text() : QString());
}

bool TGIS_ControlLegendFNT::eventFilter(QObject *_watched, QEvent *_event)
{
  if (_watched == edtCharCode && _event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(_event);
    const QString typed = key->text();
    // Swallows a single printable character that is not a digit. Arrow keys carry no text and
    // Backspace or Ctrl+V give control characters, so they pass; pasted text is judged by
    // CodeTyped instead.
    if (typed.size() == 1 && typed[0].isPrint() && !(typed[0] >= QLatin1Char('0') && typed[0] <= QLatin1Char('9')))
      return true;
  }
  return TGIS_ControlDialog::eventFilter(_watched, _event);
}
