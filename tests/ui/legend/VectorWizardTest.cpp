// The rendering wizard: the analysis of a formula over the features in view, the unique-value
// sections and the continuous renderer it makes, its limits and its failures, the Wizard button of
// the layer-properties dialog, and the distinct names of the sample countries against OGR's.

#include "tests/ui/legend/LegendTestSupport.h"

#include "gis/core/GisColors.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxGISControlLegendForm.h"
#include "ui/legend/voxGISControlLegendVectorWizForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Name is a Variant so that one place type can carry a text, a number or a null into the NAME
// field.
struct TWizardPlace
{
  Variant Name;
  int Pop;
};

// Points with a text field NAME (or a numeric one, by the first value) and a number POP, in a
// bitmap viewer zoomed to them.
struct TWizardScene
{
  // The layer is filled before the viewer takes it over. The wizard then works on Params, filled
  // from the layer's own section list, and the tests read the result there.
  explicit TWizardScene(const std::vector<TWizardPlace> &_places, TGIS_FieldType _nameType = gisFieldTypeString)
      : Viewer(400, 400)
  {
    auto made = std::make_unique<TGIS_LayerVector>();
    made->SetName(QStringLiteral("places"));
    made->AddField(QStringLiteral("NAME"), _nameType, _nameType == gisFieldTypeString ? 254 : 10, 0);
    made->AddField(QStringLiteral("POP"), gisFieldTypeNumber, 10, 0);
    for (size_t i = 0; i < _places.size(); ++i) {
      TGIS_Shape *shape = made->CreateShape(gisShapeTypePoint);
      shape->AddPart();
      // Rows of 200 points give each feature a place of its own: index 0 lies at (0, 0), index 199
      // at (199, 0) and index 200 at (0, 1).
      shape->AddPoint(TGIS_Point{double(i % 200), double(i / 200)});
      shape->SetField(QStringLiteral("NAME"), _places[i].Name);
      shape->SetField(QStringLiteral("POP"), Variant(_places[i].Pop));
    }
    made->RecalcExtent();
    made->SetSupportedShapes(TGIS_ShapeSet(1) << unsigned(gisShapeTypePoint));
    // Add takes the ownership, so Layer is a plain pointer for use while the viewer holds the
    // layer. The static cast fits because the object added is the vector layer made above.
    Layer = static_cast<TGIS_LayerVector *>(Viewer.Add(std::move(made)));
    Viewer.RecalcExtent();
    Viewer.FullExtent();
    Params.Assign(*Layer->ParamsList());
    // Messages are collected here, so a test can check both how many came and what they say.
    Wizard.OnError = [this](const QString &_message) { Errors << _message; };
    // A fixed seed makes the random colours the same in every run.
    Wizard.SetRandomSeed(7);
  }

  // The index must be that of an existing vector section, as the cast is not checked. After a
  // unique-value run index 0 is the catch-all and the values start at 1.
  TGIS_ParamsSectionVector &Section(int _index) { return *dynamic_cast<TGIS_ParamsSectionVector *>(Params.GetItem(_index)); }

  // The formula analysed (page 1), or the wizard still on page 0.
  bool Analyze(const QString &_formula)
  {
    Wizard.Prepare(Layer, gisShapeTypePoint, &Params);
    Wizard.cmbFormula->setEditText(_formula);
    // The page turns only when the formula could be analysed, so the page number serves as the
    // result.
    Wizard.actNextPage();
    return Wizard.Page() == 1;
  }
  // Needs the wizard on page 1, that is after a successful Analyze. The kind of analysis is chosen
  // before the page turns and the rendering after it, as each choice belongs to its own page. A
  // failed ASSERT_EQ leaves only this method, and the calling test goes on with its own checks.
  void Render(QRadioButton *_analysis, QRadioButton *_by)
  {
    _analysis->setChecked(true);
    Wizard.actNextPage();
    ASSERT_EQ(Wizard.Page(), 2);
    _by->setChecked(true);
    Wizard.btnApplyClick();
  }
  // Empty parts are dropped so that an empty memo gives an empty list and not a list of one empty
  // text.
  QStringList Memo() const { return Wizard.memAnalyzeUnique->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

  // Members are destroyed in reverse order, so Wizard goes before Params and Viewer, whose
  // contents it was given pointers to in Prepare.
  TGIS_ViewerBmp Viewer;
  TGIS_LayerVector *Layer = nullptr;
  TGIS_ParamsList Params;
  TvoxGISControlLegendVectorWizForm Wizard;
  QStringList Errors;
};

// POP rises by 5 from name to name: "B", "A", "C" get 5, 10 and 15.
std::vector<TWizardPlace> WizardPlaces(std::initializer_list<const char *> _names)
{
  std::vector<TWizardPlace> places;
  int pop = 0;
  for (const char *name : _names)
    places.push_back({Variant(QString::fromUtf8(name)), pop += 5});
  return places;
}

} // namespace

TEST(VectorWizard, UniqueTextsMakeOneSectionEachAfterTheCatchAll)
{
  // The names are out of order and A comes twice, so the expected list A, B, C shows both the
  // sorting and the removal of duplicates.
  TWizardScene scene(WizardPlaces({"B", "A", "C", "A"}));
  ASSERT_TRUE(scene.Analyze(QStringLiteral("NAME")));
  EXPECT_TRUE(scene.Wizard.Strings());
  EXPECT_TRUE(scene.Wizard.rdbAnalyzeUnique->isChecked());
  EXPECT_FALSE(scene.Wizard.rdbAnalyzeContinous->isEnabled()) << "texts have no range";
  EXPECT_EQ(scene.Memo(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
  scene.Render(scene.Wizard.rdbAnalyzeUnique, scene.Wizard.rdbRenderColor);
  // Four sections are the catch-all and one each for A, B and C; the second A adds none.
  ASSERT_EQ(scene.Params.Count(), 4);
  EXPECT_EQ(scene.Section(0).Legend(), QStringLiteral("Other"));
  EXPECT_FALSE(scene.Section(0).Marker()->ShowLegend()) << "every value has its section";
  EXPECT_EQ(scene.Section(0).Marker()->Color(), TColor(0x0000FF));
  const char *const names[] = {"A", "B", "C"};
  for (int i = 1; i <= 3; ++i) {
    TGIS_ParamsSectionVector &section = scene.Section(i);
    EXPECT_EQ(section.Legend(), QLatin1String(names[i - 1]));
    EXPECT_EQ(section.Query(), QStringLiteral("NAME='%1'").arg(QLatin1String(names[i - 1])));
    EXPECT_TRUE(section.Visible());
    EXPECT_TRUE(section.Marker()->ShowLegend());
    const TColor color = section.Marker()->Color();
    // The shifts take the three 8-bit channels of the colour one by one, and each must lie in the
    // upper half of its range.
    for (int shift : {0, 8, 16})
      EXPECT_GE((color >> shift) & 0xFF, 127u) << "light colours";
  }
  EXPECT_EQ(scene.Params.Selected(), 0);
}

TEST(VectorWizard, SectionZeroQueryNarrowsTheSearchAndEveryCondition)
{
  // B has POP 5 and fails the query POP > 10 set below, so only A (50) and C (20) may be found.
  TWizardScene scene({{Variant(QStringLiteral("A")), 50}, {Variant(QStringLiteral("B")), 5}, {Variant(QStringLiteral("C")), 20}});
  scene.Section(0).SetQuery(QStringLiteral("POP > 10"));
  // A spare section makes two before the wizard runs. Had it been kept, the count at the end would
  // be 4 and not 3.
  scene.Params.Add();
  ASSERT_TRUE(scene.Analyze(QStringLiteral("NAME")));
  EXPECT_EQ(scene.Memo(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
  scene.Render(scene.Wizard.rdbAnalyzeUnique, scene.Wizard.rdbRenderColor);
  ASSERT_EQ(scene.Params.Count(), 3) << "the older sections are replaced";
  // Both parts stand in brackets, so an OR inside the section query could not pull the value
  // condition apart.
  EXPECT_EQ(scene.Section(1).Query(), QStringLiteral("(POP > 10) AND (NAME='A')"));
  EXPECT_EQ(scene.Section(2).Query(), QStringLiteral("(POP > 10) AND (NAME='C')"));
}

TEST(VectorWizard, ConditionsQuoteTextsAndWriteNumbersWithADot)
{
  QString condition;
  // Strings decides whether the value is written as a quoted text or as a bare literal. Each quote
  // inside a text is doubled, so the two in it''s become four, and a small number such as -1e-5 is
  // written out without an exponent.
  const struct
  {
    Variant Value;
    bool Strings;
    const char *Expected;
  } cases[] = {
      {Variant(QStringLiteral("O'Neil")), true, "NAME='O''Neil'"},
      {Variant(QStringLiteral("it''s")), true, "NAME='it''''s'"},
      {Variant(int32_t(42)), false, "NAME=42"},
      {Variant(int64_t(-9000000000LL)), false, "NAME=-9000000000"},
      {Variant(true), false, "NAME=True"},
      {Variant(2.5), false, "NAME=2.5"},
      {Variant(0.1), false, "NAME=0.1"},
      {Variant(-1e-5), false, "NAME=-0.00001"},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(TvoxGISControlLegendVectorWizForm::ConditionText(QStringLiteral("NAME"), c.Value, c.Strings, condition))
        << c.Expected;
    EXPECT_EQ(condition, QLatin1String(c.Expected));
  }
  // Not-a-number and the infinities have no literal to compare with, so ConditionText reports
  // failure for them.
  for (double odd : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
    EXPECT_FALSE(TvoxGISControlLegendVectorWizForm::ConditionText(QStringLiteral("V"), Variant(odd), false, condition));
  const QString longText(20000, QLatin1Char('x'));
  ASSERT_TRUE(TvoxGISControlLegendVectorWizForm::ConditionText(QStringLiteral("NAME"), Variant(longText), true, condition));
  // The 7 extra characters are the five of NAME= and the two enclosing quotes: a long text is
  // neither cut nor altered.
  EXPECT_EQ(condition.size(), longText.size() + 7);

  // The quoted condition selects its feature, line breaks and quotes included.
  TWizardScene scene(WizardPlaces({"O'Neil", "two\nlines", "plain"}));
  ASSERT_TRUE(scene.Analyze(QStringLiteral("NAME")));
  scene.Render(scene.Wizard.rdbAnalyzeUnique, scene.Wizard.rdbRenderColor);
  ASSERT_EQ(scene.Params.Count(), 4);
  for (int i = 1; i < 4; ++i) {
    const QString query = scene.Section(i).Query();
    int found = 0;
    // Running the query against the layer shows that the quoting is read back as it was written. A
    // wrongly escaped text would find no feature or fail to parse.
    for (TGIS_Shape *shape = scene.Layer->FindFirst(scene.Viewer.VisibleExtent(), query); shape; shape = scene.Layer->FindNext())
      ++found;
    EXPECT_EQ(found, 1) << query.toStdString();
  }
}

TEST(VectorWizard, TheUniqueLimitKeepsTheFirstValuesAndShowsOther)
{
  std::vector<TWizardPlace> places;
  // The values are created from 300 down to 1, so the order in which they are seen differs from
  // their sorted order.
  for (int i = 300; i >= 1; --i)
    places.push_back({Variant(int32_t(i)), i});
  // With a numeric NAME field the conditions carry bare numbers without quotes.
  TWizardScene scene(places, gisFieldTypeNumber);
  ASSERT_TRUE(scene.Analyze(QStringLiteral("NAME")));
  EXPECT_TRUE(scene.Wizard.OverUnique());
  EXPECT_FALSE(scene.Wizard.OverRecords());
  ASSERT_FALSE(scene.Memo().isEmpty());
  // The memo opens with a note about the cut, ahead of the values themselves.
  EXPECT_EQ(scene.Memo().first(), QStringLiteral("First 256 values"));
  EXPECT_EQ(scene.Wizard.UniqueValues().Count(), 256);
  EXPECT_TRUE(scene.Wizard.rdbAnalyzeContinous->isChecked()) << "numbers over the limit";
  // The range covers all 300 features, although the values 1 to 44 came too late for the unique
  // list.
  EXPECT_EQ(scene.Wizard.ValueMin(), 1);
  EXPECT_EQ(scene.Wizard.ValueMax(), 300);
  scene.Render(scene.Wizard.rdbAnalyzeUnique, scene.Wizard.rdbRenderColor);
  // 256 value sections and the catch-all make 257.
  ASSERT_EQ(scene.Params.Count(), 257);
  // The catch-all now stands for the 44 values without a section, so it must appear in the legend.
  EXPECT_TRUE(scene.Section(0).Marker()->ShowLegend());
  // The first 256 values seen run from 300 down to 300 - 255 = 45. Sorted, the smallest of them
  // heads the sections.
  EXPECT_EQ(scene.Section(1).Query(), QStringLiteral("NAME=45")) << "the first 256 seen, in order";
}

TEST(VectorWizard, TheSearchLimitStopsAtItsCount)
{
  // One value shared by all features keeps the unique limit out of play, so only the count of
  // records can trigger a note.
  std::vector<TWizardPlace> places(16384, TWizardPlace{Variant(QStringLiteral("same")), 1});
  TWizardScene scene(places);
  ASSERT_TRUE(scene.Analyze(QStringLiteral("NAME")));
  // Reaching the limit exactly already counts as over it, even though no further feature was left
  // unread.
  EXPECT_TRUE(scene.Wizard.OverRecords());
  EXPECT_EQ(scene.Wizard.ValueCount(), 16384);
  EXPECT_EQ(scene.Memo(), (QStringList{QStringLiteral("From 16384 records"), QStringLiteral("same")}));
  // One feature fewer stays under the limit.
  TWizardScene fewer(std::vector<TWizardPlace>(16383, TWizardPlace{Variant(QStringLiteral("same")), 1}));
  ASSERT_TRUE(fewer.Analyze(QStringLiteral("NAME")));
  EXPECT_FALSE(fewer.Wizard.OverRecords());
}

TEST(VectorWizard, FourValuesGiveGradedMarkerSizes)
{
  // The fixture shapefile: Delta, Alpha, Gamma, Beta and Alpha again.
  RegisterBuiltinLayerKinds();
  TGIS_ViewerBmp viewer(300, 300);
  // The cast gives null when the file yields no vector layer, which the assertion below turns into
  // a clear failure.
  auto *layer = dynamic_cast<TGIS_LayerVector *>(
      viewer.Add(CreateLayerForPath(QStringLiteral("places"), QStringLiteral(CARTEVA_TEST_FIXTURES "/legend/wizard_places.shp"))));
  ASSERT_NE(layer, nullptr);
  viewer.RecalcExtent();
  viewer.FullExtent();
  TGIS_ParamsList params;
  params.Assign(*layer->ParamsList());
  TvoxGISControlLegendVectorWizForm wizard;
  // No shape type is given here, yet the wizard still offers only the marker for this point layer.
  wizard.Prepare(layer, gisShapeTypeUnknown, &params);
  EXPECT_TRUE(wizard.cmbFormula->findText(QStringLiteral("POP")) >= 0);
  wizard.cmbFormula->setEditText(QStringLiteral("NAME"));
  wizard.actNextPage();
  ASSERT_EQ(wizard.Page(), 1);
  // Nothing has to be chosen on page 1, since texts come with unique values already checked.
  wizard.actNextPage();
  ASSERT_EQ(wizard.Page(), 2);
  EXPECT_TRUE(wizard.rdbRenderMarker->isChecked()) << "a point layer";
  EXPECT_FALSE(wizard.rdbRenderLine->isEnabled());
  EXPECT_FALSE(wizard.rdbRenderArea->isEnabled());
  wizard.rdbRenderSize->setChecked(true);
  wizard.btnApplyClick();
  ASSERT_EQ(params.Count(), 5);
  // The first size is that of the catch-all. The four values follow in sorted order, with sizes
  // rising from 16 to 202 in nearly even steps of 61, 63 and 62.
  const int32_t sizes[] = {150, 16, 77, 140, 202};
  const char *const legends[] = {"Other", "Alpha", "Beta", "Delta", "Gamma"};
  for (int i = 0; i < 5; ++i) {
    auto *section = dynamic_cast<TGIS_ParamsSectionVector *>(params.GetItem(i));
    EXPECT_EQ(section->Marker()->Size(), sizes[i]) << i;
    EXPECT_EQ(section->Legend(), QLatin1String(legends[i]));
  }

  // POP numbers preselect unique values under the limits; continuous is offered.
  wizard.actPreviousPage();
  // Two steps back lead from page 2 to page 0, where a new formula can be entered and analysed
  // afresh.
  wizard.actPreviousPage();
  wizard.cmbFormula->setEditText(QStringLiteral("POP"));
  wizard.actNextPage();
  EXPECT_FALSE(wizard.Strings());
  EXPECT_TRUE(wizard.rdbAnalyzeContinous->isEnabled());
  EXPECT_TRUE(wizard.rdbAnalyzeUnique->isChecked());
  EXPECT_EQ(wizard.ValueMin(), 4);
  EXPECT_EQ(wizard.ValueMax(), 40);
}

TEST(VectorWizard, ContinuousValuesMakeOneRendererOverTheRange)
{
  TWizardScene scene({{Variant(int32_t(0)), 0}, {Variant(int32_t(100)), 100}}, gisFieldTypeNumber);
  // This second section must be gone after Apply, as the continuous result is a single section
  // with a renderer.
  scene.Params.Add();
  ASSERT_TRUE(scene.Analyze(QStringLiteral("POP")));
  EXPECT_EQ(scene.Wizard.edtAnalyzeMin->text(), QStringLiteral("0"));
  EXPECT_EQ(scene.Wizard.edtAnalyzeMax->text(), QStringLiteral("100"));
  // The average of 0 and 100 is 50, which becomes the point where the range is split.
  EXPECT_EQ(scene.Wizard.edtAnalyzeAvg->text(), QStringLiteral("50"));
  scene.Wizard.rdbAnalyzeContinous->setChecked(true);
  scene.Wizard.chkAnalyzeAvg->setChecked(true);
  scene.Wizard.chkAnalyzeLog->setChecked(true);
  // The wizard is never shown in this test, so plain isVisible would be false; isVisibleTo asks
  // whether the field would show along with its parent.
  EXPECT_TRUE(scene.Wizard.edtAnalyzeAvg->isVisibleTo(&scene.Wizard));
  scene.Render(scene.Wizard.rdbAnalyzeContinous, scene.Wizard.rdbRenderSize);
  ASSERT_EQ(scene.Params.Count(), 1);
  TGIS_ParamsRender &render = *scene.Section(0).Render();
  EXPECT_EQ(render.Expression(), QStringLiteral("POP"));
  // With the average checked the range falls into two halves, 50 to 100 in the main values and 0
  // to 50 in the Ex ones. Each has five zones, and the minus sign marks the logarithmic scale, as
  // the run below without it gives plain 5.
  EXPECT_EQ(render.MinVal(), 50);
  EXPECT_EQ(render.MaxVal(), 100);
  EXPECT_EQ(render.Zones(), -5);
  EXPECT_EQ(render.MinValEx(), 0);
  EXPECT_EQ(render.MaxValEx(), 50);
  EXPECT_EQ(render.ZonesEx(), -5);
  // The marker takes the special renderer size instead of one of its own, so the size comes from
  // the value.
  EXPECT_EQ(scene.Section(0).Marker()->Size(), GIS_RENDER_SIZE);
  EXPECT_TRUE(scene.Section(0).Marker()->ShowLegend());

  // Without the average: one range, the second off; a "," typed as the separator reads too.
  TWizardScene plain({{Variant(int32_t(1)), 1}, {Variant(int32_t(9)), 9}}, gisFieldTypeNumber);
  ASSERT_TRUE(plain.Analyze(QStringLiteral("POP")));
  plain.Wizard.rdbAnalyzeContinous->setChecked(true);
  plain.Wizard.edtAnalyzeMax->setText(QStringLiteral("9,5"));
  plain.Render(plain.Wizard.rdbAnalyzeContinous, plain.Wizard.rdbRenderColor);
  TGIS_ParamsRender &range = *plain.Section(0).Render();
  EXPECT_EQ(range.MinVal(), 1);
  EXPECT_EQ(range.MaxVal(), 9.5);
  EXPECT_EQ(range.Zones(), 5);
  EXPECT_EQ(range.ZonesEx(), 0);
  EXPECT_EQ(plain.Section(0).Marker()->Color(), TColor(GIS_RENDER_COLOR));
}

TEST(VectorWizard, NothingInViewLeavesOnlyOtherAndNoRange)
{
  // The points lie at (0, 0), (1, 0) and (2, 0); the view is between the first two.
  TWizardScene scene(WizardPlaces({"A", "B", "C"}));
  // The box spans x from 0.3 to 0.7, so the points at x = 0 and x = 1 both stay outside it.
  scene.Viewer.SetVisibleExtent(TGIS_Extent{0.3, -0.2, 0.7, 0.2});
  // Finding no feature is not an error: the page turns and the lists stay empty.
  ASSERT_TRUE(scene.Analyze(QStringLiteral("NAME")));
  EXPECT_TRUE(scene.Memo().isEmpty());
  // The minimum lies above the maximum, the starting state of a search that met no value. Code
  // that uses the range must check for this first.
  EXPECT_EQ(scene.Wizard.ValueMin(), 1.7e308);
  EXPECT_EQ(scene.Wizard.ValueMax(), -1.7e308);
  EXPECT_FALSE(scene.Wizard.rdbAnalyzeContinous->isEnabled()) << "no range from nothing";
  EXPECT_TRUE(scene.Wizard.rdbAnalyzeUnique->isChecked());
  scene.Render(scene.Wizard.rdbAnalyzeUnique, scene.Wizard.rdbRenderColor);
  ASSERT_EQ(scene.Params.Count(), 1);
  EXPECT_EQ(scene.Section(0).Legend(), QStringLiteral("Other"));
}

TEST(VectorWizard, BadFormulasStayOnTheFirstPage)
{
  TWizardScene scene(WizardPlaces({"A", "B"}));
  scene.Wizard.Prepare(scene.Layer, gisShapeTypePoint, &scene.Params);
  scene.Wizard.cmbFormula->setEditText(QStringLiteral("   "));
  EXPECT_FALSE(scene.Wizard.btnNextPage->isEnabled());
  // Calling the action directly bypasses the disabled button, and the blank formula must still be
  // held back.
  scene.Wizard.actNextPage();
  EXPECT_EQ(scene.Wizard.Page(), 0);
  // The text constant has no closing quote. Such a formula turns red while it is typed, but the
  // button stays enabled and the message comes only on the attempt to go on.
  scene.Wizard.cmbFormula->setEditText(QStringLiteral("NAME = 'Fr"));
  EXPECT_FALSE(scene.Wizard.cmbFormula->property("formulaValid").toBool());
  EXPECT_EQ(scene.Wizard.cmbFormula->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_TRUE(scene.Wizard.btnNextPage->isEnabled());
  scene.Wizard.actNextPage();
  EXPECT_EQ(scene.Wizard.Page(), 0);
  ASSERT_EQ(scene.Errors.size(), 1);
  EXPECT_TRUE(scene.Errors.first().contains(QStringLiteral("Wrong expression"))) << scene.Errors.first().toStdString();

  // A formula that prepares but fails on the first feature (a name is no number) is reported too.
  scene.Errors.clear();
  scene.Wizard.cmbFormula->setEditText(QStringLiteral("NAME * 2"));
  EXPECT_TRUE(scene.Wizard.cmbFormula->property("formulaValid").toBool());
  scene.Wizard.actNextPage();
  EXPECT_EQ(scene.Wizard.Page(), 0);
  ASSERT_EQ(scene.Errors.size(), 1);
  EXPECT_TRUE(scene.Errors.first().contains(QStringLiteral("Wrong expression \"NAME * 2\""))) << scene.Errors.first().toStdString();

  // Nulls and empty texts for every feature are skipped: nothing to list.
  TWizardScene empty({{Variant(QString()), 1}, {Variant::Null(), 2}});
  ASSERT_TRUE(empty.Analyze(QStringLiteral("NAME")));
  EXPECT_EQ(empty.Wizard.ValueCount(), 0);
  EXPECT_TRUE(empty.Memo().isEmpty());
}

TEST(VectorWizard, TheWizardButtonRebuildsTheSectionList)
{
  TWizardScene scene(WizardPlaces({"B", "A"}));
  TvoxGISControlLegendForm form;
  // Warnings are swallowed by an empty handler here, as the test is about the section list.
  form.OnWarning = [](const QString &) {};
  ASSERT_TRUE(form.Prepare(scene.Layer, nullptr));
  EXPECT_TRUE(form.btnWizard->isVisibleTo(&form));
  EXPECT_EQ(form.pagMain->currentWidget(), form.tabMarker);
  bool shown = false;
  form.OnWizardShow = [&](TvoxGISControlLegendVectorWizForm &_wizard) {
    shown = true;
    EXPECT_EQ(_wizard.iUniqueLimit, 256);
    EXPECT_EQ(_wizard.iUniqueSearchLimit, 16384);
    // The steps are queued because the handler runs before the wizard's own event loop; they are
    // carried out while the click below is still waiting. With the wizard as context the call is
    // dropped if the wizard is destroyed first.
    QTimer::singleShot(0, &_wizard, [&_wizard] {
      _wizard.cmbFormula->setEditText(QStringLiteral("NAME"));
      _wizard.actNextPage();
      _wizard.actNextPage();
      _wizard.btnApplyClick();
    });
  };
  form.btnWizard->click();
  ASSERT_TRUE(shown);
  // Three rows are the catch-all, A and B, so row 1 is A. They exist only in the dialog until OK
  // copies them to the layer.
  ASSERT_EQ(form.lstParams->count(), 3);
  EXPECT_EQ(form.lstParams->item(1)->text(), QStringLiteral("Visible Query[ NAME='A' ]"));
  EXPECT_EQ(scene.Layer->ParamsList()->Count(), 1) << "nothing reaches the layer before OK";
  form.btnOKClick();
  EXPECT_EQ(scene.Layer->ParamsList()->Count(), 3);
}

// The distinct names of the sample countries in view are those OGR's SQL finds in the file (which
// lists the missing name as one more value).
TEST(VectorWizard, TheCountryNamesAreTheDistinctNamesOgrFinds)
{
  const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
  if (ogrinfo.isEmpty())
    GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed: scripts/deps.sh installs it";
  const QString path = QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/countries.shp");
  QProcess ogr;
  ogr.start(ogrinfo, {QStringLiteral("-ro"), QStringLiteral("-q"), QStringLiteral("-sql"),
                      QStringLiteral("SELECT DISTINCT NAME FROM countries"), path});
  // False also covers a program that did not start or did not end within a minute, so its output
  // is read only after a finished run.
  ASSERT_TRUE(ogr.waitForFinished(60000));
  QSet<QString> expected;
  const QString prefix = QStringLiteral("NAME (String) = ");
  for (const QString &line : QString::fromUtf8(ogr.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    // Other lines of the output, such as the feature headings, lack this prefix and are passed
    // over.
    if (trimmed.startsWith(prefix))
      expected.insert(trimmed.mid(prefix.size()));
  }
  // OGR lists the countries without a name as one more value, (null); the wizard skips nulls.
  ASSERT_TRUE(expected.remove(QStringLiteral("(null)")));
  ASSERT_GT(expected.size(), 200);
  // This name holds both a non-ASCII letter and a quote, so it shows that the output was decoded
  // as UTF-8.
  ASSERT_TRUE(expected.contains(QStringLiteral("C\u00f4te d'Ivoire")));

  RegisterBuiltinLayerKinds();
  TGIS_ViewerBmp viewer(800, 500);
  auto *countries = dynamic_cast<TGIS_LayerVector *>(viewer.Add(CreateLayerForPath(QStringLiteral("countries"), path)));
  ASSERT_NE(countries, nullptr);
  viewer.RecalcExtent();
  // The wizard searches only the features in view, so the whole map must be visible for the
  // comparison with the file to hold.
  viewer.FullExtent();
  TGIS_ParamsList params;
  params.Assign(*countries->ParamsList());
  TvoxGISControlLegendVectorWizForm wizard;
  wizard.Prepare(countries, gisShapeTypeUnknown, &params);
  wizard.cmbFormula->setEditText(QStringLiteral("NAME"));
  wizard.actNextPage();
  ASSERT_EQ(wizard.Page(), 1);
  QSet<QString> found;
  for (qsizetype i = 0; i < wizard.UniqueValues().Count(); ++i)
    found.insert(wizard.UniqueValues().GetValue(i).AsString());
  // If the names had run past the unique limit, the list would be cut short and the comparison
  // below would mean nothing.
  EXPECT_FALSE(wizard.OverUnique());
  // Sets are compared because the two sources need not list the names in the same order.
  EXPECT_EQ(found, expected);
}
