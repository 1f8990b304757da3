#pragma once

#include "services/GisControlCsHelper.h"

#include <QDialog>

#include <memory>

class QPushButton;
class QRadioButton;
class QToolButton;
class TGIS_CSCoordinateSystem;

// The coordinate-system chooser: a geographic or a projected system of the catalogues, or no
// system at all (the unknown system). The "..." controls open the setup dialog to build a system.
// Created per use by its caller, who reads CS after OK.
class TGIS_ControlCSSystem : public QDialog
{
public:
  explicit TGIS_ControlCSSystem(QWidget *_owner);
  ~TGIS_ControlCSSystem() override;

  // Shows the chooser for the system (nil counts as the unknown system) and answers the modal
  // result: 1 OK, 2 Cancel. After OK, CS is the chosen catalogue system (an alias gives its
  // master; the unknown system when turned off).
  int Execute(TGIS_CSCoordinateSystem *_cs);
  // The same, with a Help button that calls _onhelp.
  int Execute(TGIS_CSCoordinateSystem *_cs, const TGIS_HelpEvent &_onhelp);
  TGIS_CSCoordinateSystem *CS() const { return FCS; }
  // The system the map had before its current one (nil for none): the list of its kind offers it
  // first, so that a way back (from a projected system to the geographic one it came from) starts
  // there and not at the current system's base. Set before Execute.
  TGIS_CSCoordinateSystem *PreviousCS = nullptr;

  TGIS_CSAbstractListHelper &hlpGEOGCS() const { return *FHlpGEOGCS; }
  TGIS_CSAbstractListHelper &hlpPROJCS() const { return *FHlpPROJCS; }

  QRadioButton *rdbGEOGCS;
  QRadioButton *rdbPROJCS;
  QRadioButton *rdbUNKNOWN;
  TGIS_CSComboBox *cmbGEOGCS;
  TGIS_CSComboBox *cmbPROJCS;
  QToolButton *btnGEOGCS;
  QToolButton *btnPROJCS;
  QPushButton *btnOK;
  QPushButton *btnCancel;
  QPushButton *btnHelp;

  void reject() override;

private:
  void rdbClick();
  // The list of PreviousCS's kind shows it, unless that kind is the checked choice.
  void OfferPreviousSystem();
  // The "..." controls: the setup dialog on the checked choice's system; only its OK changes the
  // choice.
  void btnGEOGCSClick();
  void btnPROJCSClick();
  // Runs the setup dialog on FCS made from the code; true after its OK, with FCS its system.
  bool RunSetup(int32_t _epsg);
  void btnOKClick();
  void btnHelpClick();
  bool frmKeyDown(QKeyEvent *_event);

  TGIS_CSCoordinateSystem *FCS = nullptr;
  TGIS_HelpEvent pOnHelp;
  std::unique_ptr<TGIS_CSAbstractListHelper> FHlpGEOGCS;
  std::unique_ptr<TGIS_CSAbstractListHelper> FHlpPROJCS;
};
