// The coordinate-system chooser dialog.

#include "services/GisControlCsSystem.h"

#include "gis/core/GisResource.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsGeographicList.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/cs/GisCsUnknown.h"
#include "platform/vcl/Dialogs.h"
#include "services/GisControlCsSystemSetup.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QRadioButton>
#include <QToolButton>

namespace {

// The systems the lists show before a system of the dialog's own is selected.
constexpr int32_t ChooserDefaultGeographic = 4326;
constexpr int32_t ChooserDefaultProjected = 3786;

QToolButton *MakeEllipsisButton(QWidget *_parent, const QString &_name)
{
  auto *button = new QToolButton(_parent);
  button->setObjectName(_name);
  button->setText(QStringLiteral("..."));
  return button;
}

} // namespace

TGIS_ControlCSSystem::TGIS_ControlCSSystem(QWidget *_owner) : TGIS_ControlCSDialog(_owner)
{
  setObjectName(QStringLiteral("TGIS_ControlCSSystem"));
  setWindowTitle(GisLocalizedText(GIS_RS_CS_DLG));
  rdbGEOGCS = new QRadioButton(GisLocalizedText(GIS_RS_CS_GEOGCS), this);
  rdbPROJCS = new QRadioButton(GisLocalizedText(GIS_RS_CS_PROJCS), this);
  rdbUNKNOWN = new QRadioButton(GisLocalizedText(GIS_RS_CS_UNKNOWN), this);
  cmbGEOGCS = new TGIS_CSComboBox(this);
  cmbPROJCS = new TGIS_CSComboBox(this);
  btnGEOGCS = MakeEllipsisButton(this, QStringLiteral("btnGEOGCS"));
  btnPROJCS = MakeEllipsisButton(this, QStringLiteral("btnPROJCS"));
  rdbGEOGCS->setObjectName(QStringLiteral("rdbGEOGCS"));
  rdbPROJCS->setObjectName(QStringLiteral("rdbPROJCS"));
  rdbUNKNOWN->setObjectName(QStringLiteral("rdbUNKNOWN"));
  cmbGEOGCS->setObjectName(QStringLiteral("cmbGEOGCS"));
  cmbPROJCS->setObjectName(QStringLiteral("cmbPROJCS"));
  cmbGEOGCS->setMinimumContentsLength(45);
  cmbPROJCS->setMinimumContentsLength(45);

  QDialogButtonBox *buttons = MakeButtons();

  auto *layout = new QGridLayout(this);
  layout->addWidget(rdbGEOGCS, 0, 0, 1, 2);
  layout->addWidget(cmbGEOGCS, 1, 0);
  layout->addWidget(btnGEOGCS, 1, 1);
  layout->addWidget(rdbPROJCS, 2, 0, 1, 2);
  layout->addWidget(cmbPROJCS, 3, 0);
  layout->addWidget(btnPROJCS, 3, 1);
  layout->addWidget(rdbUNKNOWN, 4, 0, 1, 2);
  layout->setRowMinimumHeight(5, 8);
  layout->addWidget(buttons, 6, 0, 1, 2);
  // The form takes the size its layout asks for and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Each helper writes to its combo box when it is destroyed. As members, the helpers go before
  // the base class deletes the child widgets, so the combo boxes are still there.
  FHlpGEOGCS = std::make_unique<TGIS_CSAbstractListHelper>(cmbGEOGCS, GisCSGeographicCoordinateSystemListInstance());
  FHlpPROJCS = std::make_unique<TGIS_CSAbstractListHelper>(cmbPROJCS, GisCSProjectedCoordinateSystemListInstance());

  for (QRadioButton *choice : {rdbGEOGCS, rdbPROJCS, rdbUNKNOWN})
    connect(choice, &QRadioButton::toggled, this, [this](bool) { rdbClick(); });
  // clicked comes from the user alone, while toggled also follows setChecked; so ShowCS can check
  // a button without moving the focus.
  connect(rdbGEOGCS, &QRadioButton::clicked, cmbGEOGCS, [this] { cmbGEOGCS->setFocus(); });
  connect(rdbPROJCS, &QRadioButton::clicked, cmbPROJCS, [this] { cmbPROJCS->setFocus(); });
  connect(btnGEOGCS, &QToolButton::clicked, this, [this] { btnGEOGCSClick(); });
  connect(btnPROJCS, &QToolButton::clicked, this, [this] { btnPROJCSClick(); });
  rdbPROJCS->setChecked(true);
  rdbClick();
  InstallKeyPreview();
}

TGIS_ControlCSSystem::~TGIS_ControlCSSystem() = default;

void TGIS_ControlCSSystem::ShowCS()
{
  // ByEPSG changes nothing for a code its list does not show, so selecting the defaults first
  // leaves a known entry in place when the system's own code is not found. It also clears what an
  // earlier opening had selected, if the default is listed.
  FHlpGEOGCS->ByEPSG(ChooserDefaultGeographic);
  FHlpPROJCS->ByEPSG(ChooserDefaultProjected);
  if (dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(FCS)) {
    rdbGEOGCS->setChecked(true);
    FHlpGEOGCS->ByEPSG(FCS->EPSG());
  } else if (auto *projected = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(FCS)) {
    rdbPROJCS->setChecked(true);
    // The geographic list gets the system that the projected one is based on, ready for a switch
    // to the other radio button.
    if (projected->Geocs())
      FHlpGEOGCS->ByEPSG(projected->Geocs()->EPSG());
    FHlpPROJCS->ByEPSG(projected->EPSG());
  } else {
    rdbUNKNOWN->setChecked(true);
  }
  // Comes last because it reads which radio button the branches above have checked.
  OfferPreviousSystem();
}

// Puts the previous system only into a list whose radio button is not checked, so the system being
// edited keeps its own selection. With a geographic FCS and a projected PreviousCS, the projected
// list moves to PreviousCS. With the kinds reversed, PreviousCS replaces the base system that
// ShowCS has just selected in the geographic list.
void TGIS_ControlCSSystem::OfferPreviousSystem()
{
  if (!PreviousCS || PreviousCS->EPSG() <= 0 || PreviousCS->IsSame(FCS))
    return;
  if (dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(PreviousCS) && !rdbGEOGCS->isChecked())
    FHlpGEOGCS->ByEPSG(PreviousCS->EPSG());
  else if (dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(PreviousCS) && !rdbPROJCS->isChecked())
    FHlpPROJCS->ByEPSG(PreviousCS->EPSG());
}

void TGIS_ControlCSSystem::rdbClick()
{
  // A switch reports both the button going off and the one coming on. Reading the states afresh
  // each time makes the last call right, whatever the order.
  const bool geographic = rdbGEOGCS->isChecked();
  const bool projected = rdbPROJCS->isChecked();
  cmbGEOGCS->setEnabled(geographic);
  btnGEOGCS->setEnabled(geographic);
  cmbPROJCS->setEnabled(projected);
  btnPROJCS->setEnabled(projected);
}

// Opens the setup on the system of the code and answers whether FCS now holds its result. The help
// handler is passed on, so the setup offers Help just when this form does.
bool TGIS_ControlCSSystem::RunSetup(int32_t _epsg)
{
  TGIS_CSCoordinateSystem *const before = FCS;
  FCS = TGIS_CSFactory::ByEPSG(_epsg);
  TGIS_ControlCSSystemSetup setup(this);
  if (setup.Execute(FCS, pOnHelp) != mrOk) {
    // Cancel in the setup leaves the choice as it was.
    FCS = before;
    return false;
  }
  FCS = setup.CS();
  return true;
}

void TGIS_ControlCSSystem::btnGEOGCSClick()
{
  if (!RunSetup(rdbUNKNOWN->isChecked() ? 0 : FHlpGEOGCS->SelectedEPSG()))
    return;
  // Only the code goes back to the list: the entry is selected again by it, and a code the list
  // does not show leaves the selection unchanged.
  if (FCS)
    FHlpGEOGCS->ByEPSG(FCS->EPSG());
  else
    FCS = GisCSUnknownCoordinateSystemInstance();
}

void TGIS_ControlCSSystem::btnPROJCSClick()
{
  if (!RunSetup(rdbUNKNOWN->isChecked() ? 0 : FHlpPROJCS->SelectedEPSG()))
    return;
  // A result without a positive code cannot be selected in the list, so the choice moves to the
  // unknown system, which also disables both lists through rdbClick.
  if (!FCS || FCS->EPSG() <= 0)
    rdbUNKNOWN->setChecked(true);
  else
    FHlpPROJCS->ByEPSG(FCS->EPSG());
}

void TGIS_ControlCSSystem::btnOKClick()
{
  // The result is made again from the checked button and its list, not from the FCS that a setup
  // left behind. The code stays 0 for the unknown choice and for a list with nothing selected.
  int32_t code = 0;
  if (rdbGEOGCS->isChecked())
    code = FHlpGEOGCS->SelectedEPSG();
  else if (rdbPROJCS->isChecked())
    code = FHlpPROJCS->SelectedEPSG();
  // An alias entry gives the system it stands for.
  FCS = TGIS_CSFactory::ByEPSG(code);
  done(mrOk);
}
