#pragma once

#include "gis/core/GisLists.h"
#include "gis/core/GisShapeTypes.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <random>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;
class TGIS_LayerVector;
class TGIS_ParamsList;
class TGIS_SpinEdit;

// The rendering wizard: turns one attribute formula of a vector layer into a thematic style. It
// reads the formula's values from the features in view and either makes one style section per
// distinct value (with its own query, legend, random colour or graded size, and a catch-all
// section "Other"), or makes the first section a continuous renderer over the value range. It
// rebuilds the style list it is given (the layer-properties dialog's working copy).
//
// Three pages in one stack: 0 the formula, 1 the analysis, 2 what to render by. One UpdateControls
// run after every change of a control enables and shows the controls.
class TvoxGISControlLegendVectorWizForm : public QDialog
{
public:
  explicit TvoxGISControlLegendVectorWizForm(QWidget *_parent = nullptr);
  ~TvoxGISControlLegendVectorWizForm() override;

  // Shows the wizard modally for the layer and the style list; 1 after Apply, 2 after Cancel. An
  // unknown shape type takes the layer's default shape type.
  int Execute(TGIS_LayerVector *_layer, TGIS_ShapeType _shapeType, TGIS_ParamsList *_params);
  // The filling half of Execute, for callers that show the wizard themselves.
  void Prepare(TGIS_LayerVector *_layer, TGIS_ShapeType _shapeType, TGIS_ParamsList *_params);

  // Most distinct values kept and most features read; the caller sets them before Execute.
  static constexpr int32_t DefaultUniqueLimit = 256;
  static constexpr int32_t DefaultUniqueSearchLimit = 16384;
  int32_t iUniqueLimit = DefaultUniqueLimit;
  int32_t iUniqueSearchLimit = DefaultUniqueSearchLimit;

  // Random colours come from the wizard's own generator, seeded from the clock.
  void SetRandomSeed(uint32_t _seed) { FRandom.seed(_seed); }

  // Where errors go (the application helper's error box unless a test listens).
  std::function<void(const QString &_message)> OnError;

  // --- Steps --------------------------------------------------------------------------------------
  void actNextPage();
  void actPreviousPage();
  void btnApplyClick();
  void btnCancelClick();
  // Enables and shows the controls of the current page.
  void UpdateControls();
  // Reads the formula's values from the features in view; raises the kernel's query error when the
  // formula does not prepare or fails on a feature.
  void AnalyzeFormula();

  // The condition that selects a value: "formula=value", texts in single quotes with inner quotes
  // doubled, integer kinds as their text, other numbers in the shortest text with ".". False when
  // no condition can be built (a number that is not finite, a value of no such kind, or a
  // condition that does not prepare).
  static bool ConditionText(const QString &_formula, const Variant &_value, bool _strings, QString &_condition);

  // --- State --------------------------------------------------------------------------------------
  int Page() const { return iPage; }
  const TGIS_VariantList &UniqueValues() const { return lstUnique; }
  bool Strings() const { return bStrings; }
  bool OverUnique() const { return overUnique; }
  bool OverRecords() const { return overRecords; }
  int32_t ValueCount() const { return valCnt; }
  double ValueMin() const { return valMin; }
  double ValueMax() const { return valMax; }

  // Components (their objectNames are the same).
  QStackedWidget *stkPages = nullptr;
  QWidget *pnlFormula = nullptr, *pnlAnalyze = nullptr, *pnlRender = nullptr;
  QLabel *lblFormula = nullptr;
  QComboBox *cmbFormula = nullptr;
  QRadioButton *rdbAnalyzeUnique = nullptr, *rdbAnalyzeContinous = nullptr;
  QLabel *lblAnalyzeUnique = nullptr, *lblAnalyzeMin = nullptr, *lblAnalyzeMax = nullptr;
  QPlainTextEdit *memAnalyzeUnique = nullptr;
  TGIS_SpinEdit *edtAnalyzeMin = nullptr, *edtAnalyzeMax = nullptr, *edtAnalyzeAvg = nullptr;
  QCheckBox *chkAnalyzeAvg = nullptr, *chkAnalyzeLog = nullptr;
  QGroupBox *grpRenderFeature = nullptr, *grpRenderValue = nullptr;
  QRadioButton *rdbRenderMarker = nullptr, *rdbRenderLine = nullptr, *rdbRenderArea = nullptr;
  QRadioButton *rdbRenderSize = nullptr, *rdbRenderOutlineWidth = nullptr, *rdbRenderColor = nullptr,
               *rdbRenderOutlineColor = nullptr;
  QPushButton *btnPreviousPage = nullptr, *btnNextPage = nullptr, *btnApply = nullptr, *btnCancel = nullptr;

protected:
  void keyPressEvent(QKeyEvent *_event) override;

private:
  void BuildPages();
  QWidget *BuildFormulaPanel();
  QWidget *BuildAnalyzePanel();
  QWidget *BuildRenderPanel();
  void FillFormulaList();
  void ShowPage(int _page);
  void SortUniqueValues();
  void ShowAnalysis();
  void ApplyUniqueValues(TGIS_ParamsList &_scratch);
  void ApplyContinuousValues(TGIS_ParamsList &_scratch);
  uint32_t RandomColor();

  TGIS_LayerVector *objLayer = nullptr;
  TGIS_ParamsList *objParams = nullptr;
  int iPage = 0;
  double valMin = 1.7e308;
  double valMax = -1.7e308;
  int32_t valCnt = 0;
  bool bStrings = false;
  TGIS_VariantList lstUnique;
  bool overUnique = false;
  bool overRecords = false;
  TGIS_ShapeType oType = gisShapeTypeUnknown;
  std::mt19937 FRandom;
};
