// Shows the legend's pickers one after the other for a look at them under a virtual X server (not
// run by the tests): each argument "kind:value" opens one dialog, the next once it is closed.
//   symbol:NAME   the symbol dialog on the symbol (a name relative to tests/fixtures/legend is
//                 taken from there)
//   font:NAME     the font-character dialog on the font symbol "face:code:style"
//   bitmap:PATH   the bitmap dialog on the file
//   field:NAMES   the field-factor dialog over the comma-separated field names
#include "gis/render/GisSymbolFont.h"
#include "gis/render/GisSymbols.h"
#include "ui/legend/GisControlFieldFactor.h"
#include "ui/legend/GisControlLegendBMP.h"
#include "ui/legend/GisControlLegendFNT.h"
#include "ui/legend/GisControlLegendSYM.h"
#include "ui/legend/GisSpinEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace {

QString ProbeFixture(const QString &_name)
{
  const QString fixture = QDir(QStringLiteral(CARTEVA_TEST_FIXTURES "/legend")).filePath(_name);
  return QFileInfo::exists(fixture) ? fixture : _name;
}

void ShowProbeDialog(const QString &_kind, const QString &_value)
{
  // Help shows with a handler; the probe's does nothing.
  const TGIS_HelpEvent help = [](QObject *, const QString &) {};
  if (_kind == QLatin1String("symbol")) {
    TGIS_ControlLegendSYM dialog;
    dialog.Execute(ProbeFixture(_value), help);
  } else if (_kind == QLatin1String("font")) {
    TGIS_ControlLegendFNT dialog;
    dialog.Execute(dynamic_cast<TGIS_SymbolFont *>(GlobalSymbolList()->Prepare(_value)), help);
  } else if (_kind == QLatin1String("bitmap")) {
    TGIS_ControlLegendBMP dialog;
    dialog.Execute(ProbeFixture(_value), help);
  } else if (_kind == QLatin1String("field")) {
    TGIS_ControlFieldFactor dialog;
    dialog.FillFields(_value.split(QLatin1Char(','), Qt::SkipEmptyParts));
    dialog.cmbFields->setCurrentIndex(1);
    dialog.FillUnits();
    dialog.spnFactor->SetValue(0.3048);
    dialog.Execute(help);
  }
}

} // namespace

int main(int argc, char *argv[])
{
  QApplication application(argc, argv);
  for (const QString &argument : application.arguments().mid(1)) {
    const qsizetype colon = argument.indexOf(QLatin1Char(':'));
    ShowProbeDialog(argument.left(colon), colon < 0 ? QString() : argument.mid(colon + 1));
  }
  GisFreeGlobalSymbolList();
  return 0;
}
