// The WKT page of the coordinate-system setup: the text of the system, its checks, import and export.

#include "services/GisControlCsSystemSetup.h"

#include "gis/core/GisCodePages.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsProjected.h"
#include "platform/rtl/Exception.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringConverter>

namespace {

// A .prj file larger than this is no projection file.
constexpr qint64 SetupWktFileLimit = 1024 * 1024;

enum TSetupSystemKind { sskOther, sskGeographic, sskProjected };

TSetupSystemKind SetupSystemKind(const TGIS_CSCoordinateSystem *_cs)
{
  if (dynamic_cast<const TGIS_CSGeographicCoordinateSystem *>(_cs))
    return sskGeographic;
  if (dynamic_cast<const TGIS_CSProjectedCoordinateSystem *>(_cs))
    return sskProjected;
  return sskOther;
}

// The text of a .prj file: a byte-order mark selects its encoding, else the ANSI code page.
QString SetupWktFileText(const QByteArray &_bytes)
{
  if (const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(_bytes))
    return QStringDecoder(*encoding, QStringConverter::Flag::Default).decode(_bytes);
  return GisCodePageToWide(_bytes, 0);
}

} // namespace

void TGIS_ControlCSSystemSetup::SetWktValid(bool _valid)
{
  QPalette colours = memWkt->palette();
  colours.setColor(QPalette::Text, _valid ? palette().color(QPalette::Text) : QColor(Qt::red));
  memWkt->setPalette(colours);
  chkPretty->setEnabled(_valid);
  btnOK->setEnabled(_valid);
  btnSaveWkt->setEnabled(_valid);
}

void TGIS_ControlCSSystemSetup::tabWktShow()
{
  try {
    FCS = BuildFromPages();
  } catch (const Exception &e) {
    // A parameter that does not read: no text, and the reason beside it.
    FShowingWkt = true;
    memWkt->clear();
    FShowingWkt = false;
    lblWktError->setText(e.Message());
    SetWktValid(false);
    return;
  }
  lblWktError->clear();
  ShowWkt();
}

void TGIS_ControlCSSystemSetup::ShowWkt()
{
  if (chkPretty->isChecked()) {
    memWkt->setLineWrapMode(QPlainTextEdit::NoWrap);
    memWkt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memWkt->setPlainText(FCS->PrettyWKT());
  } else {
    memWkt->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memWkt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memWkt->setPlainText(FCS->FullWKT());
  }
}

void TGIS_ControlCSSystemSetup::memWktChange()
{
  if (FShowingWkt)
    return;
  TGIS_CSCoordinateSystem *cs = TGIS_CSFactory::ByWKT(memWkt->toPlainText());
  const TSetupSystemKind kind = SetupSystemKind(cs);
  if (kind == sskOther || kind != SetupSystemKind(FCS)) {
    SetWktValid(false);
    return;
  }
  FCS = cs;
  LoadFromCS();
  lblWktError->clear();
  SetWktValid(true);
}

void TGIS_ControlCSSystemSetup::chkPrettyClick()
{
  if (!FCS)
    return;
  memWktChange();
  if (btnOK->isEnabled())
    ShowWkt();
}

void TGIS_ControlCSSystemSetup::btnOpenWktClick()
{
  const QString path = RunFileDialog(*dlgOpenWkt);
  if (path.isEmpty())
    return;
  QFile file(path);
  QByteArray bytes;
  QString problem;
  if (!file.open(QIODevice::ReadOnly))
    problem = file.errorString();
  else if (file.size() > SetupWktFileLimit)
    problem = QStringLiteral("The file is larger than 1 MB.");
  else
    bytes = file.read(SetupWktFileLimit + 1);
  if (problem.isEmpty() && bytes.size() > SetupWktFileLimit)
    problem = QStringLiteral("The file is larger than 1 MB.");
  if (!problem.isEmpty()) {
    FShowingWkt = true;
    memWkt->clear();
    FShowingWkt = false;
    lblWktError->setText(problem);
    SetWktValid(false);
    return;
  }
  lblWktError->clear();
  memWkt->setPlainText(SetupWktFileText(bytes));
  // The file's system is taken whichever of the two kinds it is; text that gives no system leaves
  // the one the pages hold, so that a corrected text can still be checked against it.
  TGIS_CSCoordinateSystem *cs = TGIS_CSFactory::ByWKT(memWkt->toPlainText());
  if (SetupSystemKind(cs) == sskOther)
    return;
  FCS = cs;
  LoadFromCS();
  memWktChange();
}

void TGIS_ControlCSSystemSetup::btnSaveWktClick()
{
  const QString path = RunFileDialog(*dlgSaveWkt);
  if (path.isEmpty() || !FCS)
    return;
  try {
    if (chkPretty->isChecked())
      FCS->SaveAsPrettyWKTFile(path);
    else
      FCS->SaveAsWKTFile(path);
  } catch (const Exception &e) {
    lblWktError->setText(e.Message());
  }
}
