#pragma once

#include "services/GisControlCsDialog.h"

#include <memory>

class QPushButton;
class QRadioButton;
class QToolButton;
class TGIS_CSCoordinateSystem;

// The coordinate-system chooser: a geographic or a projected system of the catalogues, or no
// system at all (the unknown system). The "..." controls open the setup dialog to build a system.
// Created per use by its caller, who reads CS after OK.
class TGIS_ControlCSSystem : public TGIS_ControlCSDialog
{
public:
  explicit TGIS_ControlCSSystem(QWidget *_owner);
  ~TGIS_ControlCSSystem() override;

  // Execute shows the chooser for the system; after OK, CS is the chosen catalogue system (an alias
  // gives its master; the unknown system when turned off).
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
protected:
  // The lists on their defaults, then on the system and its kind's choice, then PreviousCS.
  void ShowCS() override;
  void btnOKClick() override;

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

  std::unique_ptr<TGIS_CSAbstractListHelper> FHlpGEOGCS;
  std::unique_ptr<TGIS_CSAbstractListHelper> FHlpPROJCS;
};
