// The rendering wizard's work: reading the formula's values from the features in view, and making
// the style sections from them.
#include "ui/legend/voxGISControlLegendVectorWizForm.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisSqlQuery.h"
#include "gis/core/GisTypesUI.h"
#include "gis/core/GisColors.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisViewer.h"
#include "ui/legend/GisSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The catch-all section's values, and the colours of the graded sections.
const TColor WizardRed = 0x0000FF;
const TColor WizardBlack = 0x000000;
const TColor WizardGray = 0x808080;
const int32_t WizardCatchAllMarkerSize = 150;
const int32_t WizardGradedSpan = 250;
const int32_t WizardMarkerSizeOffset = 15;
const int32_t WizardZones = 5;

// Decides how ConditionText writes a value: these kinds go into the condition as their own text,
// while other non-text values pass through a double and a check that they are finite.
bool WizardIntegerKind(TVarType _type)
{
  switch (_type) {
  case varSmallint:
  case varInteger:
  case varBoolean:
  case varShortInt:
  case varByte:
  case varWord:
  case varLongWord:
  case varInt64:
  case varUInt64: return true;
  default: return false;
  }
}

// A number shown in the reader's way (their decimal separator, no grouping).
QString WizardNumberText(double _value)
{
  // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is shown as 0.3.
  // ApplyContinuousValues reads these texts back from the edits, so the range it renders over is
  // the rounded, possibly edited one, not valMin and valMax themselves.
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(_value, 'g', 15);
}

// A section with the size, colour, outline width or outline colour the wizard renders by.
enum TWizardRenderBy { wrbSize, wrbOutlineWidth, wrbColor, wrbOutlineColor };

// Outline width and both colours are set through the common feature class, but width and size
// belong to lines and markers, so the caller hands in a setter for them. An empty _setSize makes
// wrbSize change nothing but the legend flag, as happens for areas. Only the property picked by
// _by is touched; the section's other styling stays.
void WizardSetFeature(TGIS_ParamsFeature &_feature, TWizardRenderBy _by, int32_t _size, TColor _color,
                      const std::function<void(int32_t)> &_setSize)
{
  switch (_by) {
  case wrbSize:
    if (_setSize)
      _setSize(_size);
    break;
  case wrbOutlineWidth: _feature.SetOutlineWidth(_size); break;
  case wrbColor: _feature.SetColor(_color); break;
  case wrbOutlineColor: _feature.SetOutlineColor(_color); break;
  }
  _feature.SetShowLegend(true);
}

// Keeps a value whose text was not seen yet while fewer than the limit are kept; notes a value
// beyond the limit.
void WizardAddUnique(TGIS_VariantList &_unique, QSet<QString> &_seen, int32_t _limit, bool &_over, const Variant &_value)
{
  // Values are compared by text, so two values of different types with the same text count as one.
  // A value that gives no text is dropped without a trace. With a limit of 2, the run A, B, A, C
  // keeps A and B, passes over the second A, and sets _over only at C.
  QString text;
  try {
    text = _value.AsString();
  } catch (const std::exception &) {
    return;
  }
  if (_seen.contains(text))
    return;
  if (_unique.Count() < _limit) {
    _seen.insert(text);
    _unique.Add(_value);
  } else {
    _over = true;
  }
}

} // namespace

// --- Analysis --------------------------------------------------------------------------------------------

void TvoxGISControlLegendVectorWizForm::AnalyzeFormula()
{
  // The bounds start crossed, so the first finite number replaces both. They stay crossed when no
  // finite number turns up; valCnt tells ShowAnalysis whether any value was read.
  valMin = 1.7e308;
  valMax = -1.7e308;
  valCnt = 0;
  overUnique = false;
  overRecords = false;
  lstUnique.Clear();
  QSet<QString> seen;
  const QString formula = cmbFormula->currentText();

  // Prepare answers -1 when the formula is readable. Anything else throws, which actNextPage
  // catches to keep the reader on the formula page.
  TGIS_SqlQuery query;
  if (query.Prepare(formula) != -1)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_SQLQUERY), formula, 0);
  int32_t left = iUniqueSearchLimit;
  bool first = true;
  if (objLayer) {
    const auto bindFun = [this](const QString &_field, int32_t _cursor) { return objLayer->GetFieldBinding(_field, _cursor); };
    const auto valueFun = [this](TGIS_Shape *_shape, int32_t _binding, int32_t _cursor) {
      return objLayer->GetBoundFieldValue(_shape, _binding, _cursor);
    };
    // Reading is narrowed by the query of section 0, so the listed values come from shapes that
    // section selects. ApplyUniqueValues keeps such a query when it builds the value sections.
    QString sectionQuery;
    if (objParams && objParams->Count() > 0)
      if (auto *section = dynamic_cast<TGIS_ParamsSectionVector *>(objParams->GetItem(0)))
        sectionQuery = section->Query();
    TGIS_Viewer *viewer = objLayer->Viewer();
    // A layer shown in a viewer is read only where it is visible, so the result depends on the
    // current view; a layer without a viewer is read over its whole extent.
    const TGIS_Extent extent = viewer ? viewer->VisibleExtent() : objLayer->Extent();
    Variant value;
    for (TGIS_Shape *shape = objLayer->FindFirst(extent, sectionQuery); shape && !overRecords; shape = objLayer->FindNext()) {
      // The shape that uses up the limit is still read, then the loop condition ends the search: a
      // limit of 3 reads three shapes. Shapes whose value is skipped below count toward the limit
      // too.
      if (--left <= 0)
        overRecords = true;
      query.Parse(shape, 0, value, valueFun, bindFun);
      // Nulls and empty texts are neither counted nor listed, so they do not decide bStrings
      // either.
      if (value.IsNull() || value.IsEmpty() || (value.IsText() && value.AsString().isEmpty()))
        continue;
      ++valCnt;
      // The first usable value alone settles bStrings for the whole analysis. ConditionText later
      // quotes every listed value, or none, by that one flag.
      if (value.IsText()) {
        if (first)
          bStrings = true;
        WizardAddUnique(lstUnique, seen, iUniqueLimit, overUnique, value);
      } else {
        if (first)
          bStrings = false;
        WizardAddUnique(lstUnique, seen, iUniqueLimit, overUnique, value);
        double number = 0;
        try {
          number = value.AsDouble();
        } catch (const std::exception &) {
          // A value that converts to no number still counts in valCnt and stays in the unique
          // list; it is only kept out of the range.
          number = std::nan("");
        }
        // Values that are no finite number have no place in a range.
        if (std::isfinite(number)) {
          valMin = std::min(valMin, number);
          valMax = std::max(valMax, number);
        }
      }
      first = false;
    }
  }
  // Sorting has to come before ShowAnalysis, which prints the list in its order. ApplyUniqueValues
  // also grades sizes by position in this list.
  SortUniqueValues();
  ShowAnalysis();
}

void TvoxGISControlLegendVectorWizForm::SortUniqueValues()
{
  try {
    lstUnique.Sort();
    return;
  } catch (const std::exception &) {
    // Texts and numbers mixed (a computed formula): ordered as texts.
  }
  // AsString cannot surprise here, since WizardAddUnique listed only values that gave a text. Text
  // order puts 10 before 9.
  std::vector<Variant> values;
  for (qsizetype i = 0; i < lstUnique.Count(); ++i)
    values.push_back(lstUnique.GetValue(i));
  std::stable_sort(values.begin(), values.end(),
                   [](const Variant &_a, const Variant &_b) { return _a.AsString() < _b.AsString(); });
  lstUnique.Clear();
  for (const Variant &value : values)
    lstUnique.Add(value);
}

// Fills the analysis page from the fields AnalyzeFormula left behind, and proposes one of the two
// ways to render. Messages about a reached limit stand above the values in the same box; they are
// display only, as Apply works from lstUnique.
void TvoxGISControlLegendVectorWizForm::ShowAnalysis()
{
  edtAnalyzeMin->setText(WizardNumberText(valMin));
  // This is the middle of the range, not the mean of the values: 10, 11 and 30 give 20.
  edtAnalyzeAvg->setText(WizardNumberText((valMax + valMin) / 2));
  edtAnalyzeMax->setText(WizardNumberText(valMax));
  QStringList lines;
  if (overUnique)
    lines << GisLocalizedText(GIS_RS_LEGEND_WIZARD_VALLIMIT).replace(QStringLiteral("%d"), QString::number(iUniqueLimit));
  if (overRecords)
    lines << GisLocalizedText(GIS_RS_LEGEND_WIZARD_RECLIMIT).replace(QStringLiteral("%d"), QString::number(iUniqueSearchLimit));
  for (qsizetype i = 0; i < lstUnique.Count(); ++i)
    lines << lstUnique.GetValue(i).AsString();
  memAnalyzeUnique->setPlainText(lines.join(QLatin1Char('\n')));

  // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusiveness is
  // lifted while both are cleared and restored once one is chosen.
  for (QRadioButton *radio : {rdbAnalyzeUnique, rdbAnalyzeContinous})
    radio->setAutoExclusive(false);
  rdbAnalyzeUnique->setChecked(false);
  rdbAnalyzeContinous->setChecked(false);
  // Without any value there is no range to render over.
  rdbAnalyzeContinous->setEnabled(!bStrings && valCnt > 0);
  // Unique values are proposed for texts, for a list that hit neither limit, and where no range
  // exists. Numbers that hit a limit get the continuous way: with a limit of 50 distinct values,
  // 12 numbers propose unique and 51 propose continuous.
  if (bStrings || (!overUnique && !overRecords) || !rdbAnalyzeContinous->isEnabled())
    rdbAnalyzeUnique->setChecked(true);
  else
    rdbAnalyzeContinous->setChecked(true);
  for (QRadioButton *radio : {rdbAnalyzeUnique, rdbAnalyzeContinous})
    radio->setAutoExclusive(true);
}

// --- Conditions ------------------------------------------------------------------------------------------

bool TvoxGISControlLegendVectorWizForm::ConditionText(const QString &_formula, const Variant &_value, bool _strings,
                                                      QString &_condition)
{
  // A condition the query language cannot read would select nothing (or the wrong shapes).
  const auto prepares = [](const QString &_text) {
    try {
      TGIS_SqlQuery check;
      return check.Prepare(_text) == -1;
    } catch (const std::exception &) {
      return false;
    }
  };
  QStringList values;
  try {
    if (_strings) {
      // Quotes inside the text are doubled so that they do not end the literal: O'Brien becomes
      // 'O''Brien'.
      values << QLatin1Char('\'') + _value.AsString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    } else if (WizardIntegerKind(_value.VarType())) {
      values << _value.AsString();
    } else {
      const double number = _value.AsDouble();
      if (!std::isfinite(number))
        return false;
      // The shortest text; where the query language reads no exponent, the same number in full.
      values << GisFloatToStrDot(number) << QString::number(number, 'f', QLocale::FloatingPointShortest);
    }
  } catch (const std::exception &) {
    return false;
  }
  for (const QString &value : values) {
    // Both texts go in through one arg call, so a %1 or %2 inside the formula or the value is not
    // taken for a placeholder.
    const QString condition = QStringLiteral("%1=%2").arg(_formula, value);
    if (prepares(condition)) {
      _condition = condition;
      return true;
    }
  }
  return false;
}

// --- Apply -----------------------------------------------------------------------------------------------

uint32_t TvoxGISControlLegendVectorWizForm::RandomColor()
{
  // Each channel falls between 127 and 254, which keeps the colours light. Red sits in the lowest
  // byte, as in WizardRed: red 200, green 130 and blue 254 give 0xFE82C8.
  std::uniform_int_distribution<uint32_t> part(0, 127);
  const uint32_t blue = 127 + part(FRandom);
  const uint32_t green = 127 + part(FRandom);
  const uint32_t red = 127 + part(FRandom);
  return red | green << 8 | blue << 16;
}

void TvoxGISControlLegendVectorWizForm::btnApplyClick()
{
  if (!objParams)
    return;
  // All work is done on a copy, so an exception on the way leaves the caller's list as it was.
  TGIS_ParamsList scratch;
  scratch.Assign(*objParams);
  // Sections are removed from the end, so the remaining indices stay valid; section 0 survives as
  // the base for both ways of rendering.
  for (int32_t i = scratch.Count() - 1; i >= 1; --i) {
    scratch.SetSelected(i);
    scratch.Delete();
  }
  if (rdbAnalyzeContinous->isChecked())
    ApplyContinuousValues(scratch);
  else
    ApplyUniqueValues(scratch);
  objParams->Assign(scratch);
  done(QDialog::Accepted);
}

namespace {

TWizardRenderBy WizardRenderByOf(const TvoxGISControlLegendVectorWizForm &_form)
{
  if (_form.rdbRenderSize->isChecked())
    return wrbSize;
  if (_form.rdbRenderOutlineWidth->isChecked())
    return wrbOutlineWidth;
  if (_form.rdbRenderOutlineColor->isChecked())
    return wrbOutlineColor;
  // Colour is also the answer when none of the other three is checked.
  return wrbColor;
}

// Sets the chosen property of the chosen feature kind; the size of areas is not rendered by.
void WizardStyleSection(const TvoxGISControlLegendVectorWizForm &_form, TGIS_ParamsSectionVector &_section, int32_t _size,
                        int32_t _markerSize, TColor _color)
{
  const TWizardRenderBy by = WizardRenderByOf(_form);
  if (_form.rdbRenderLine->isChecked()) {
    TGIS_ParamsLine &line = *_section.Line();
    WizardSetFeature(line, by, _size, _color, [&line](int32_t _value) { line.SetWidth(_value); });
  } else if (_form.rdbRenderArea->isChecked()) {
    WizardSetFeature(*_section.Area(), by, _size, _color, {});
  } else {
    // Markers ignore the size passed to the setter and use _markerSize, because they are drawn
    // with an offset that lines do not get. They are also the fallback when neither line nor area
    // is checked.
    TGIS_ParamsMarker &marker = *_section.Marker();
    WizardSetFeature(marker, by, _size, _color, [&marker, _markerSize](int32_t) { marker.SetSize(_markerSize); });
  }
}

TGIS_ParamsFeature &WizardChosenFeature(const TvoxGISControlLegendVectorWizForm &_form, TGIS_ParamsSectionVector &_section)
{
  if (_form.rdbRenderLine->isChecked())
    return *_section.Line();
  if (_form.rdbRenderArea->isChecked())
    return *_section.Area();
  return *_section.Marker();
}

void WizardSetQuery(TGIS_ParamsSectionVector &_section, const QString &_query)
{
  try {
    _section.SetQuery(_query);
  } catch (const std::exception &) {
    // The condition prepared on its own; a section-0 query that does not is kept as the reader wrote it.
  }
}

} // namespace

// Adds one section per listed value and turns section 0 into the catch-all. Expressions are
// cleared in all of them, so no range from an earlier continuous rendering remains.
void TvoxGISControlLegendVectorWizForm::ApplyUniqueValues(TGIS_ParamsList &_scratch)
{
  auto *other = dynamic_cast<TGIS_ParamsSectionVector *>(_scratch.GetItem(0));
  if (!other)
    return;
  other->SetVisible(true);
  other->Render()->SetExpression(QString());
  const QString formula = cmbFormula->currentText();
  const qsizetype count = lstUnique.Count();
  for (qsizetype d = 0; d < count; ++d) {
    const Variant value = lstUnique.GetValue(d);
    QString condition;
    // A skipped value still uses up its place in the grading, so the sizes of the others do not
    // shift.
    if (!ConditionText(formula, value, bStrings, condition))
      continue;
    _scratch.Add();
    auto *section = dynamic_cast<TGIS_ParamsSectionVector *>(_scratch.GetItem(_scratch.Count() - 1));
    section->SetVisible(true);
    section->Render()->SetExpression(QString());
    // Sizes grow with position and never fall below 1. Five values give 1, 50, 100, 150 and 200,
    // and markers 16, 65, 115, 165 and 215.
    const int32_t size = std::max<int32_t>(1, int32_t(d * WizardGradedSpan / count));
    WizardStyleSection(*this, *section, size, size + WizardMarkerSizeOffset, TColor(RandomColor()));
    section->SetLegend(value.AsString());
    // A query the new section already holds is kept and joined in brackets, so an OR inside it
    // cannot widen the result: A=1 OR A=2 becomes (A=1 OR A=2) AND (NAME='x').
    const QString old = section->Query();
    WizardSetQuery(*section, old.isEmpty() || condition.isEmpty() ? condition
                                                                  : QStringLiteral("(%1) AND (%2)").arg(old, condition));
  }
  // Section 0 catches every shape no value section took.
  const TWizardRenderBy by = WizardRenderByOf(*this);
  if (rdbRenderLine->isChecked()) {
    TGIS_ParamsLine &line = *other->Line();
    WizardSetFeature(line, by, by == wrbSize ? 1 : 0, WizardBlack,
                     [&line](int32_t _value) { line.SetWidth(_value); });
  } else if (rdbRenderArea->isChecked()) {
    WizardSetFeature(*other->Area(), by, 1, by == wrbColor ? WizardGray : WizardBlack, {});
  } else {
    TGIS_ParamsMarker &marker = *other->Marker();
    WizardSetFeature(marker, by, 0, by == wrbColor ? WizardRed : WizardBlack,
                     [&marker](int32_t) { marker.SetSize(WizardCatchAllMarkerSize); });
  }
  // Has to follow WizardSetFeature, which switches the legend on. The catch-all is listed only
  // when a limit may have left values without a section of their own.
  WizardChosenFeature(*this, *other).SetShowLegend(overUnique || overRecords);
  other->SetLegend(GisLocalizedText(GIS_RS_LEGEND_TEXT_OTHER));
}

void TvoxGISControlLegendVectorWizForm::ApplyContinuousValues(TGIS_ParamsList &_scratch)
{
  auto *section = dynamic_cast<TGIS_ParamsSectionVector *>(_scratch.GetItem(0));
  if (!section)
    return;
  // Text that cannot be read as a number counts as 0 rather than stopping Apply.
  auto number = [](const TGIS_SpinEdit *_edit) {
    try {
      return GisStrToFloatAnySep(_edit->text());
    } catch (const std::exception &) {
      return 0.0;
    }
  };
  const double minimum = number(edtAnalyzeMin);
  const double maximum = number(edtAnalyzeMax);
  const double average = number(edtAnalyzeAvg);
  // The sign carries the logarithmic choice: -5 with the box checked, 5 without.
  const int32_t zones = chkAnalyzeLog->isChecked() ? -WizardZones : WizardZones;
  section->SetVisible(true);
  TGIS_ParamsRender &render = *section->Render();
  render.SetExpression(QString());
  try {
    render.SetExpression(cmbFormula->currentText());
  } catch (const std::exception &) {
    // The formula was read through once; a failure to compile it again leaves it stored as typed.
  }
  // With an average the range is split in two, each half with its own zones: minimum 0, average 40
  // and maximum 100 give 40 to 100 as the main range and 0 to 40 as the second. Without one, the
  // second range is zeroed so that values from an earlier run do not linger.
  if (chkAnalyzeAvg->isChecked()) {
    render.SetMinVal(average);
    render.SetMaxVal(maximum);
    render.SetZones(zones);
    render.SetMinValEx(minimum);
    render.SetMaxValEx(average);
    render.SetZonesEx(zones);
  } else {
    render.SetMinVal(minimum);
    render.SetMaxVal(maximum);
    render.SetZones(zones);
    render.SetMinValEx(0);
    render.SetMaxValEx(0);
    render.SetZonesEx(0);
  }
  // One section serves all values here, so it gets the GIS_RENDER constants in place of a graded
  // size and a random colour.
  WizardStyleSection(*this, *section, GIS_RENDER_SIZE, GIS_RENDER_SIZE, GIS_RENDER_COLOR);
}
