#pragma once

#include "gis/cs/GisCsProjParameters.h"
#include "services/GisControlCsDialog.h"

#include <array>
#include <memory>

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class TGIS_CSCoordinateSystem;
class TGIS_CSGeographicCoordinateSystem;
class TGIS_CSProjAbstract;

// The rows of the projection parameters: the parameters in their order, then the central
// parallel, which no projection asks for and which is never shown.
inline constexpr int GIS_CS_SETUP_PARAMETER_ROWS = GIS_CS_PROJ_PARAMETER_COUNT + 1;
inline constexpr int GIS_CS_SETUP_CENTRAL_PARALLEL = GIS_CS_PROJ_PARAMETER_COUNT;

// The setup of a coordinate system from its parts: a geographic system from datum, prime meridian
// and unit; a projected system from a geographic system, a projection with its parameters and a
// unit; or either from WKT text, which can be imported from and exported to .prj files. OK puts
// the system built (a catalogue system, added with an automatic code when it is new) into CS.
class TGIS_ControlCSSystemSetup : public TGIS_ControlCSDialog
{
public:
  explicit TGIS_ControlCSSystemSetup(QWidget *_owner);
  ~TGIS_ControlCSSystemSetup() override;

  // Runs the import and export file dialogs: the chosen path, empty when cancelled. Replaceable,
  // so that a test can answer for a person.
  std::function<QString(QFileDialog &_dialog)> RunFileDialog;

  TGIS_CSAbstractListHelper &hlpGeocs() const { return *FHlpGeocs; }
  TGIS_CSAbstractListHelper &hlpGeocsDatum() const { return *FHlpGeocsDatum; }
  TGIS_CSAbstractListHelper &hlpGeocsPrimem() const { return *FHlpGeocsPrimem; }
  TGIS_CSAbstractListHelper &hlpGeocsUnit() const { return *FHlpGeocsUnit; }
  TGIS_CSAbstractListHelper &hlpProjcsUnit() const { return *FHlpProjcsUnit; }
  TGIS_CSAbstractListHelper &hlpProjcsProj() const { return *FHlpProjcsProj; }

  QTabWidget *pagMain;
  QWidget *tabGeocs;
  QWidget *tabProjcs;
  QWidget *tabWkt;
  QLineEdit *edtGeocsName;
  TGIS_CSComboBox *cmbGeocsDatum;
  TGIS_CSComboBox *cmbGeocsPrimem;
  TGIS_CSComboBox *cmbGeocsUnit;
  QLineEdit *edtProjcsName;
  TGIS_CSComboBox *cmbGeocs;
  QToolButton *btnGeocs;
  TGIS_CSComboBox *cmbProjcsProj;
  TGIS_CSComboBox *cmbProjcsUnit;
  QScrollArea *sbxProjcs;
  // By row: the parameter's ordinal, or GIS_CS_SETUP_CENTRAL_PARALLEL.
  std::array<QLabel *, GIS_CS_SETUP_PARAMETER_ROWS> lblProjcs{};
  std::array<QLineEdit *, GIS_CS_SETUP_PARAMETER_ROWS> edtProjcs{};
  QPlainTextEdit *memWkt;
  // Why the WKT page could not show a system (a parameter that does not read).
  QLabel *lblWktError;
  QPushButton *btnOpenWkt;
  QPushButton *btnSaveWkt;
  QCheckBox *chkPretty;
  QFileDialog *dlgOpenWkt;
  QFileDialog *dlgSaveWkt;
protected:
  // The system's pages, from the first.
  void ShowCS() override;
  void btnOKClick() override;
  // Enter in the WKT text starts a new line.
  bool KeepsEnter(QObject *_target) const override;

private:
  void BuildGeographicPage();
  void BuildProjectedPage();
  void BuildWktPage();
  void BuildParameterRows(QWidget *_box);

  void LoadFromCS();
  // The system the pages describe, as OK makes it; raises when a parameter does not read.
  TGIS_CSCoordinateSystem *BuildFromPages();

  void doGeocsChange();
  void doProjcsChange();
  void cmbProjcsProjChange(TGIS_CSAbstractListHelper &_sender);
  void doProjcsVerify();
  void btnGeocsClick();

  // Parameter rows (GisControlCsSystemSetupParams.cpp).
  TGIS_CSProjAbstract *SelectedProjection() const;
  TGIS_CSGeographicCoordinateSystem *SelectedGeocs() const;
  void LayoutParameterRows(const TGIS_CSProjAbstract *_projection);
  void ShowProjectionParameters(const TGIS_CSProjAbstract *_projection, const TGIS_CSGeographicCoordinateSystem *_geocs);
  TGIS_CSProjParameters ReadParameters() const;

  // WKT page (GisControlCsSystemSetupWkt.cpp).
  void tabWktShow();
  void ShowWkt();
  void memWktChange();
  void chkPrettyClick();
  void btnOpenWktClick();
  void btnSaveWktClick();
  // Red text and OK, Pretty and Export off, or black text and them on.
  void SetWktValid(bool _valid);

  // The projection whose parameters the verification reads while hlpProjcsProj is being made.
  TGIS_CSProjAbstract *FProjectionBeingMade = nullptr;
  bool FShowingWkt = false;
  std::unique_ptr<TGIS_CSAbstractListHelper> FHlpGeocs;
  std::unique_ptr<TGIS_CSAbstractListHelper> FHlpGeocsDatum;
  std::unique_ptr<TGIS_CSAbstractListHelper> FHlpGeocsPrimem;
  std::unique_ptr<TGIS_CSAbstractListHelper> FHlpGeocsUnit;
  std::unique_ptr<TGIS_CSAbstractListHelper> FHlpProjcsUnit;
  std::unique_ptr<TGIS_CSAbstractListHelper> FHlpProjcsProj;
};
