// The coordinate-system setup dialog: its pages, loading a system into them and building one.

#include "services/GisControlCsSystemSetup.h"

#include "app/voxFileDialogFolders.h"
#include "gis/core/GisResource.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsPrimeMeridian.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/cs/GisCsProjections.h"
#include "gis/cs/GisCsUnits.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The values are the tab indices of pagMain, so the constructor has to add the pages in this
// order. A page put in between would shift the indices that the code selects, hides and compares
// by.
enum TSetupPage { spGeocs, spProjcs, spWkt };

TGIS_CSComboBox *MakeSetupCombo(QWidget *_parent, const QString &_name)
{
  auto *combo = new TGIS_CSComboBox(_parent);
  combo->setObjectName(_name);
  return combo;
}

// The label is put on its buddy's parent, so the field has to be made on its page before the
// label.
QLabel *MakeSetupLabel(TGIS_MessageId _text, QWidget *_buddy, const QString &_name)
{
  auto *label = new QLabel(GisLocalizedText(_text), _buddy->parentWidget());
  label->setObjectName(_name);
  label->setBuddy(_buddy);
  return label;
}

} // namespace

// The order matters: first the widgets, then the list helpers, whose change events write into
// those widgets, and the connections of the parameter fields after them. A helper made above the
// Build calls would run its event on pointers that are not set yet.
TGIS_ControlCSSystemSetup::TGIS_ControlCSSystemSetup(QWidget *_owner) : TGIS_ControlCSDialog(_owner)
{
  setObjectName(QStringLiteral("TGIS_ControlCSSystemSetup"));
  setWindowTitle(GisLocalizedText(GIS_RS_CSSETUP_DLG));
  RunFileDialog = [](QFileDialog &_dialog) {
    // value(0) gives an empty string when nothing is selected, the same answer as for a cancelled
    // dialog; import and export both stop on an empty path.
    return voxExecFileDialog(_dialog, fkCoordinateSystems) ? _dialog.selectedFiles().value(0) : QString();
  };
  pagMain = new QTabWidget(this);
  pagMain->setObjectName(QStringLiteral("pagMain"));
  BuildGeographicPage();
  BuildProjectedPage();
  BuildWktPage();

  QDialogButtonBox *buttons = MakeButtons();
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(pagMain);
  layout->addWidget(buttons);
  resize(460, 470);

  // The helpers run their change events already while they are made.
  auto geocsChange = [this](TGIS_CSAbstractListHelper &) { doGeocsChange(); };
  auto projcsChange = [this](TGIS_CSAbstractListHelper &) { doProjcsChange(); };
  // Made before the projection list, whose change event asks SelectedGeocs for the prime meridian.
  // While FHlpGeocs is null there is no meridian to take off and longitudes are shown unshifted.
  FHlpGeocs = std::make_unique<TGIS_CSAbstractListHelper>(cmbGeocs, GisCSGeographicCoordinateSystemListInstance(),
                                                          projcsChange);
  FHlpGeocsDatum = std::make_unique<TGIS_CSAbstractListHelper>(cmbGeocsDatum, GisCSDatumListInstance(), geocsChange);
  FHlpGeocsPrimem =
      std::make_unique<TGIS_CSAbstractListHelper>(cmbGeocsPrimem, GisCSPrimeMeridianListInstance(), geocsChange);
  FHlpGeocsUnit = std::make_unique<TGIS_CSAbstractListHelper>(cmbGeocsUnit, GisCSUnitsListInstance(), geocsChange);
  // Both pages draw on the same unit catalogue: a geographic system is measured in angles, so the
  // linear units go here, and the projected page drops the angular ones.
  FHlpGeocsUnit->SetShowUnitsLinear(false);
  FHlpProjcsUnit = std::make_unique<TGIS_CSAbstractListHelper>(cmbProjcsUnit, GisCSUnitsListInstance(), projcsChange);
  FHlpProjcsUnit->SetShowUnitsAngular(false);
  // The helper stays in a local until its filters are set. Events that run meanwhile find
  // FHlpProjcsProj null, so SelectedProjection falls back on FProjectionBeingMade, which
  // cmbProjcsProjChange fills from its sender.
  auto projection = std::make_unique<TGIS_CSAbstractListHelper>(
      cmbProjcsProj, GisCSProjListInstance(), [this](TGIS_CSAbstractListHelper &_sender) { cmbProjcsProjChange(_sender); });
  TGIS_CSAbstractListHelper *making = projection.get();
  making->SetShowProjRevertible(true);
  making->SetShowProjStandard(true);
  FHlpProjcsProj = std::move(projection);
  FProjectionBeingMade = nullptr;

  for (int row = 0; row < GIS_CS_SETUP_PARAMETER_ROWS; ++row) {
    // The zeros replace what the projection's event wrote. They are set before the connection, so
    // that they do not run doProjcsVerify, which would set the OK button and the custom name again
    // for each row.
    edtProjcs[std::size_t(row)]->setText(QStringLiteral("0"));
    connect(edtProjcs[std::size_t(row)], &QLineEdit::textChanged, this, [this] { doProjcsVerify(); });
  }
  connect(btnGeocs, &QToolButton::clicked, this, [this] { btnGeocsClick(); });
  // The text is built anew from the pages on each switch to the WKT tab. Leaving it needs no step,
  // because a valid text is loaded into the pages as soon as it changes.
  connect(pagMain, &QTabWidget::currentChanged, this, [this](int _page) {
    if (_page == spWkt)
      tabWktShow();
  });
  InstallKeyPreview();
}

TGIS_ControlCSSystemSetup::~TGIS_ControlCSSystemSetup() = default;

void TGIS_ControlCSSystemSetup::BuildGeographicPage()
{
  tabGeocs = new QWidget(pagMain);
  tabGeocs->setObjectName(QStringLiteral("tabGeocs"));
  edtGeocsName = new QLineEdit(tabGeocs);
  edtGeocsName->setObjectName(QStringLiteral("edtGeocsName"));
  cmbGeocsDatum = MakeSetupCombo(tabGeocs, QStringLiteral("cmbGeocsDatum"));
  cmbGeocsPrimem = MakeSetupCombo(tabGeocs, QStringLiteral("cmbGeocsPrimem"));
  cmbGeocsUnit = MakeSetupCombo(tabGeocs, QStringLiteral("cmbGeocsUnit"));
  auto *form = new QFormLayout(tabGeocs);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->addRow(MakeSetupLabel(GIS_RS_CSSETUP_GEOGCS, edtGeocsName, QStringLiteral("lblGeocs")), edtGeocsName);
  form->addRow(MakeSetupLabel(GIS_RS_CSSETUP_DATUM, cmbGeocsDatum, QStringLiteral("lblGeocsDatum")), cmbGeocsDatum);
  form->addRow(MakeSetupLabel(GIS_RS_CSSETUP_PRIME_MERIDIAN, cmbGeocsPrimem, QStringLiteral("lblGeocsPrimem")),
               cmbGeocsPrimem);
  form->addRow(MakeSetupLabel(GIS_RS_CSSETUP_UNIT, cmbGeocsUnit, QStringLiteral("lblGeocsUnit")), cmbGeocsUnit);
  pagMain->addTab(tabGeocs, GisLocalizedText(GIS_RS_CSSETUP_GEOGCS));
}

void TGIS_ControlCSSystemSetup::BuildProjectedPage()
{
  tabProjcs = new QWidget(pagMain);
  tabProjcs->setObjectName(QStringLiteral("tabProjcs"));
  edtProjcsName = new QLineEdit(tabProjcs);
  edtProjcsName->setObjectName(QStringLiteral("edtProjcsName"));
  cmbGeocs = MakeSetupCombo(tabProjcs, QStringLiteral("cmbGeocs"));
  btnGeocs = new QToolButton(tabProjcs);
  btnGeocs->setObjectName(QStringLiteral("btnGeocs"));
  btnGeocs->setText(QStringLiteral("..."));
  cmbProjcsProj = MakeSetupCombo(tabProjcs, QStringLiteral("cmbProjcsProj"));
  cmbProjcsUnit = MakeSetupCombo(tabProjcs, QStringLiteral("cmbProjcsUnit"));
  sbxProjcs = new QScrollArea(tabProjcs);
  sbxProjcs->setObjectName(QStringLiteral("sbxProjcs"));
  // Made without a parent; setWidget hands it to the scroll area, which then owns it and the rows
  // in it.
  auto *box = new QWidget;
  BuildParameterRows(box);
  sbxProjcs->setWidget(box);
  // LayoutParameterRows sizes the box by hand. With resizing on, the scroll area would fit the box
  // to its viewport and rows further down could not be scrolled to.
  sbxProjcs->setWidgetResizable(false);

  auto *geocs = new QHBoxLayout;
  geocs->addWidget(cmbGeocs, 1);
  geocs->addWidget(btnGeocs);
  auto *grid = new QGridLayout(tabProjcs);
  grid->addWidget(edtProjcsName, 0, 0, 1, 2);
  grid->addWidget(MakeSetupLabel(GIS_RS_CSSETUP_GEOGCS, cmbGeocs, QStringLiteral("lblGeocs")), 1, 0);
  grid->addLayout(geocs, 1, 1);
  grid->addWidget(MakeSetupLabel(GIS_RS_CSSETUP_PROJECTION, cmbProjcsProj, QStringLiteral("lblProjcsProj")), 2, 0);
  grid->addWidget(cmbProjcsProj, 2, 1);
  grid->addWidget(MakeSetupLabel(GIS_RS_CSSETUP_UNIT, cmbProjcsUnit, QStringLiteral("lblProjcsUnit")), 3, 0);
  grid->addWidget(cmbProjcsUnit, 3, 1);
  grid->addWidget(sbxProjcs, 4, 0, 1, 2);
  grid->setRowStretch(4, 1);
  grid->setColumnStretch(1, 1);
  pagMain->addTab(tabProjcs, GisLocalizedText(GIS_RS_CSSETUP_PROJCS));
}

void TGIS_ControlCSSystemSetup::BuildWktPage()
{
  tabWkt = new QWidget(pagMain);
  tabWkt->setObjectName(QStringLiteral("tabWkt"));
  memWkt = new QPlainTextEdit(tabWkt);
  memWkt->setObjectName(QStringLiteral("memWkt"));
  memWkt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lblWktError = new QLabel(tabWkt);
  lblWktError->setObjectName(QStringLiteral("lblWktError"));
  lblWktError->setWordWrap(true);
  lblWktError->setStyleSheet(QStringLiteral("color: red"));
  btnOpenWkt = new QPushButton(GisLocalizedText(GIS_RS_CSSETUP_IMPORT), tabWkt);
  btnOpenWkt->setObjectName(QStringLiteral("btnOpenWkt"));
  btnSaveWkt = new QPushButton(GisLocalizedText(GIS_RS_CSSETUP_EXPORT), tabWkt);
  btnSaveWkt->setObjectName(QStringLiteral("btnSaveWkt"));
  chkPretty = new QCheckBox(GisLocalizedText(GIS_RS_CSSETUP_PRETTY_WKT), tabWkt);
  chkPretty->setObjectName(QStringLiteral("chkPretty"));
  const QString filter = QStringLiteral("WKT Projection file (*.prj)");
  dlgOpenWkt = new QFileDialog(this, QString(), QString(), filter);
  dlgOpenWkt->setObjectName(QStringLiteral("dlgOpenWkt"));
  dlgOpenWkt->setDefaultSuffix(QStringLiteral("prj"));
  dlgOpenWkt->setAcceptMode(QFileDialog::AcceptOpen);
  dlgOpenWkt->setFileMode(QFileDialog::ExistingFile);
  dlgSaveWkt = new QFileDialog(this, QString(), QString(), filter);
  dlgSaveWkt->setObjectName(QStringLiteral("dlgSaveWkt"));
  dlgSaveWkt->setDefaultSuffix(QStringLiteral("prj"));
  dlgSaveWkt->setAcceptMode(QFileDialog::AcceptSave);  // asks before overwriting

  auto *row = new QHBoxLayout;
  row->addWidget(btnOpenWkt);
  row->addWidget(btnSaveWkt);
  row->addStretch(1);
  row->addWidget(chkPretty);
  auto *column = new QVBoxLayout(tabWkt);
  column->addWidget(memWkt, 1);
  column->addWidget(lblWktError);
  column->addLayout(row);
  pagMain->addTab(tabWkt, GisLocalizedText(GIS_RS_CSSETUP_PROJCS_WKT));

  connect(memWkt, &QPlainTextEdit::textChanged, this, [this] { memWktChange(); });
  // clicked is not emitted by setChecked, so setting the box from code does not parse or rewrite
  // the text.
  connect(chkPretty, &QCheckBox::clicked, this, [this] { chkPrettyClick(); });
  connect(btnOpenWkt, &QPushButton::clicked, this, [this] { btnOpenWktClick(); });
  connect(btnSaveWkt, &QPushButton::clicked, this, [this] { btnSaveWktClick(); });
}

void TGIS_ControlCSSystemSetup::ShowCS()
{
  pagMain->setCurrentIndex(spGeocs);
  LoadFromCS();
}

// Copies FCS into the controls of its kind. For a system of neither kind, or null, both casts fail
// and the pages stay as they are. The WKT page calls it too, after a text that gives a usable
// system, so the pages follow the text.
void TGIS_ControlCSSystemSetup::LoadFromCS()
{
  if (auto *geographic = dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(FCS)) {
    pagMain->setTabVisible(spGeocs, true);
    pagMain->setTabVisible(spProjcs, false);
    FHlpGeocsDatum->ByEPSG(geographic->Datum()->EPSG());
    FHlpGeocsPrimem->ByEPSG(geographic->PrimeMeridian()->EPSG());
    FHlpGeocsUnit->ByEPSG(geographic->Units()->EPSG());
    // The name goes in last: a selection in the three lists can run doGeocsChange, which writes
    // "Custom GCS" and enables the field. Set earlier, a catalogue system could end up under the
    // custom name.
    edtGeocsName->setText(geographic->WKT());
    edtGeocsName->setEnabled(false);
  } else if (auto *projected = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(FCS)) {
    // Shown before the geographic tab is hidden, so that this page can take over when the hidden
    // tab is the current one.
    pagMain->setTabVisible(spProjcs, true);
    pagMain->setTabVisible(spGeocs, false);
    // Selected before the parameters are shown, because its prime meridian shifts the longitudes.
    FHlpGeocs->ByEPSG(projected->Geocs()->EPSG());
    FHlpProjcsUnit->ByEPSG(projected->Units()->EPSG());
    FHlpProjcsProj->ByEPSG(projected->ProjectionEPSG());
    // Selecting the projection can fill the fields with the list's own values; this call puts the
    // system's values over them. A central meridian of 0 from the list gives way to, say, the 15
    // degrees of the system.
    ShowProjectionParameters(projected->Projection(), SelectedGeocs());
    // Last, because a parameter text that changes runs doProjcsVerify, which ends by writing
    // "Custom PCS".
    edtProjcsName->setText(projected->WKT());
    edtProjcsName->setEnabled(false);
  }
}

// The kind of FCS, not the open tab, decides which page is read. FCS itself is not touched: the
// callers assign the result, so an error raised here leaves them with the system they had.
TGIS_CSCoordinateSystem *TGIS_ControlCSSystemSetup::BuildFromPages()
{
  if (dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(FCS))
    return GisCSGeographicCoordinateSystemListInstance()->Prepare(
        -1, edtGeocsName->text(), FHlpGeocsDatum->SelectedEPSG(), FHlpGeocsPrimem->SelectedEPSG(),
        FHlpGeocsUnit->SelectedEPSG());
  if (dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(FCS)) {
    // Read ahead of the catalogue call, so that a field that does not read raises before anything
    // is passed to Prepare.
    const TGIS_CSProjParameters parameters = ReadParameters();
    return GisCSProjectedCoordinateSystemListInstance()->Prepare(
        -1, edtProjcsName->text(), FHlpGeocs->SelectedEPSG(), FHlpProjcsUnit->SelectedEPSG(),
        FHlpProjcsProj->SelectedEPSG(), parameters);
  }
  return FCS;
}

// A new datum, prime meridian or unit means that the loaded name no longer fits, so it is replaced
// and opened for editing. This can run while the helpers are being made, so it must not use them.
void TGIS_ControlCSSystemSetup::doGeocsChange()
{
  edtGeocsName->setText(QStringLiteral("Custom GCS"));
  edtGeocsName->setEnabled(true);
}

void TGIS_ControlCSSystemSetup::doProjcsChange()
{
  edtProjcsName->setText(QStringLiteral("Custom PCS"));
  edtProjcsName->setEnabled(true);
}

// Reads the choice from _sender, because FHlpProjcsProj is still null when the first events
// arrive. The pointer is stored before SelectedProjection is called, which returns it during
// construction. With no projection, the layout hides the rows and the texts stay as they were.
void TGIS_ControlCSSystemSetup::cmbProjcsProjChange(TGIS_CSAbstractListHelper &_sender)
{
  doProjcsChange();
  FProjectionBeingMade = dynamic_cast<TGIS_CSProjAbstract *>(_sender.SelectedObject());
  TGIS_CSProjAbstract *projection = SelectedProjection();
  LayoutParameterRows(projection);
  ShowProjectionParameters(projection, SelectedGeocs());
}

void TGIS_ControlCSSystemSetup::btnGeocsClick()
{
  TGIS_CSGeographicCoordinateSystem *selected =
      GisCSGeographicCoordinateSystemListInstance()->ByEPSG(FHlpGeocs->SelectedEPSG());
  TGIS_ControlCSSystemSetup nested(this);
  if (nested.Execute(selected, pOnHelp) != mrOk)
    return;
  // The result comes back as a catalogue code that the list then selects. With no system, or a
  // code of zero or below, the present choice is kept.
  if (nested.CS() && nested.CS()->EPSG() > 0)
    FHlpGeocs->ByEPSG(nested.CS()->EPSG());
}

void TGIS_ControlCSSystemSetup::btnOKClick()
{
  try {
    // Builds from the pages even when the WKT tab is open: a valid text has already been loaded
    // into them, and an invalid one has turned OK off. When the build raises, the assignment does
    // not happen and FCS keeps its system.
    FCS = BuildFromPages();
  } catch (const Exception &) {
    // OK is off while a parameter does not read; nothing closes the dialog then.
    return;
  }
  done(mrOk);
}

bool TGIS_ControlCSSystemSetup::KeepsEnter(QObject *_target) const
{
  // The viewport of a text edit is a widget of its own, so both objects count as the WKT text.
  return _target == memWkt || _target == memWkt->viewport();
}
