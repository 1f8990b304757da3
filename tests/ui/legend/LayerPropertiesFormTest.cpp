// The layer-properties dialog: its working copy, the section list, the Layer, Section and 3D pages,
// OK, Apply and Cancel, and the preview's delayed redraw. The dialog is filled with Prepare and
// driven without its modal loop; the legend's path runs it modally and closes it with a timer.

#include "tests/ui/legend/LegendTestSupport.h"

#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxGISControlLegendForm.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Just below the largest double, about 1.797e308. ScaleToText has to give empty text for it, as
// for 0, and the zoom check further down accepts anything above 8.5e307, half this value, as an
// absent upper limit.
const double FormTestNoLimit = 1.7e308;

// A vector layer of the given shape kinds in a fixture viewer, with _sections style sections.
struct VectorFormScene
{
  // A layer starts with one section, so the default _sections of 1 adds none. Passing 3 gives
  // section 0 without a set legend, then "s1" and "s2"; the tests tell sections apart by these
  // legends after adding and deleting.
  explicit VectorFormScene(TGIS_ShapeSet _shapes, TGIS_ShapeType _default = gisShapeTypeUnknown, int _sections = 1)
  {
    auto made = std::make_unique<TGIS_LayerVector>();
    made->SetName(QStringLiteral("vec"));
    made->SetCaption(QStringLiteral("Vec"));
    // The viewer takes ownership and Layer is a plain pointer into it, valid as long as Viewer
    // lives. The cast holds because the object was made as a TGIS_LayerVector just above.
    Layer = static_cast<TGIS_LayerVector *>(Viewer.Add(std::move(made)));
    // Opening in the viewer settles the kinds; the scene's come after.
    Layer->SetSupportedShapes(_shapes);
    // gisShapeTypeUnknown means the caller has no wish, and the layer keeps the default type it
    // already has.
    if (_default != gisShapeTypeUnknown)
      Layer->SetDefaultShapeType(_default);
    for (int i = 1; i < _sections; ++i) {
      Layer->ParamsList()->Add();
      Layer->ParamsList()->GetItem(i)->SetLegend(QStringLiteral("s%1").arg(i));
    }
    // Prepare is expected to open on the layer's selected section; the query test asserts row 0
    // before it edits.
    Layer->ParamsList()->SetSelected(0);
    // Warnings are collected so a test can count them and read their text. The lambda holds this,
    // so a scene must stay where it was built and not be copied or moved.
    Form.OnWarning = [this](const QString &_message) { Warnings << _message; };
  }
  int Row() const { return Form.lstParams->currentRow(); }

  // Members are destroyed in reverse order, so Form goes while the viewer and its layer still
  // exist. Keep Viewer declared before Form.
  TLegendFixtureViewer Viewer;
  TGIS_LayerVector *Layer = nullptr;
  TvoxGISControlLegendForm Form;
  QStringList Warnings;
};

TGIS_ShapeSet ShapesOf(std::initializer_list<TGIS_ShapeType> _types)
{
  // Each type sets the bit whose number is its enum value: types with values 1 and 3 would give 2
  // | 8 = 10. The 1 is widened to TGIS_ShapeSet before the shift, so the result does not depend on
  // the width of int.
  TGIS_ShapeSet set = 0;
  for (TGIS_ShapeType type : _types)
    set |= TGIS_ShapeSet(1) << unsigned(type);
  return set;
}

bool TabShown(const TvoxGISControlLegendForm &_form, QWidget *_tab)
{
  // Asks the tab widget, not the page: a page's own isVisible is false while the dialog is hidden
  // or another tab is current, and most tests here do not show the dialog. A widget that is not a
  // page has index -1 and counts as not shown.
  return _form.pagMain->isTabVisible(_form.pagMain->indexOf(_tab));
}

} // namespace

TEST(LayerPropertiesForm, WithoutALayerItRaisesMissingLayer)
{
  TvoxGISControlLegendForm form;
  try {
    form.Execute(nullptr, nullptr);
    // Reached when Execute returns normally. FAIL records the failure and leaves the test, so a
    // missing exception cannot pass unnoticed.
    FAIL() << "no exception";
  } catch (const std::exception &error) {
    EXPECT_STREQ(error.what(), "Missing layer!");
  }
}

TEST(LayerPropertiesForm, CaptionsComeFromTheMessageTable)
{
  // Done before CreateLayerForPath, which has to find a layer kind for the .shp path.
  RegisterBuiltinLayerKinds();
  TLegendFixtureViewer viewer;
  TGIS_LayerAbstract *countries = viewer.Add(CreateLayerForPath(
      QStringLiteral("countries"), QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/countries.shp")));
  ASSERT_NE(countries, nullptr);
  TLegendFixtureLayer *project = viewer.AddFixture(QStringLiteral("Roads"));
  // Each layer gets its own form, so the second title cannot be left over from the first Prepare.
  TvoxGISControlLegendForm vectorForm;
  ASSERT_TRUE(vectorForm.Prepare(countries, nullptr));
  EXPECT_EQ(vectorForm.windowTitle(), QStringLiteral("Vector: ") + countries->Caption());
  TvoxGISControlLegendForm projectForm;
  ASSERT_TRUE(projectForm.Prepare(project, nullptr));
  EXPECT_EQ(projectForm.windowTitle(), QStringLiteral("All Project Files: Roads"));
  EXPECT_EQ(projectForm.btnOK->text(), QStringLiteral("OK"));
  EXPECT_EQ(projectForm.pagMain->tabText(projectForm.pagMain->indexOf(projectForm.tabSection)), QStringLiteral("Section"));
  // The sample's fields come into the query lists after the virtual ones.
  EXPECT_EQ(vectorForm.ComboFields().first(), QStringLiteral("GIS_UID"));
  // Seven entries are virtual fields, so more than seven means the shapefile's own fields arrived.
  // ButtonFields leaves the virtual ones out: with 10 real fields the sizes would be 17 and 10.
  // Without this check, 7 and 0 would also satisfy the next line.
  EXPECT_GT(vectorForm.ComboFields().size(), 7);
  EXPECT_EQ(vectorForm.ButtonFields().size(), vectorForm.ComboFields().size() - 7);
}

TEST(LayerPropertiesForm, TabsAndTheFirstPageFollowTheLayersShapes)
{
  // One row per kind of layer: the shapes it supports, which of the three style tabs must show,
  // and the object name of the page that must be current after Prepare.
  struct Case
  {
    const char *What;
    TGIS_ShapeSet Shapes;
    TGIS_ShapeType Default;
    bool Line, Area, Marker;
    const char *First;
  };
  const Case cases[] = {
      {"points only", ShapesOf({gisShapeTypePoint}), gisShapeTypePoint, false, false, true, "tabMarker"},
      {"arcs", ShapesOf({gisShapeTypeArc}), gisShapeTypeArc, true, false, false, "tabLine"},
      {"polygons", ShapesOf({gisShapeTypePolygon, gisShapeTypeMultiPatch}), gisShapeTypePolygon, false, true, false, "tabArea"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.What);
    // A new scene for each row, so neither tab visibility nor the current page carries over from
    // the previous kind.
    VectorFormScene scene(c.Shapes, c.Default);
    ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
    EXPECT_EQ(TabShown(scene.Form, scene.Form.tabLine), c.Line);
    EXPECT_EQ(TabShown(scene.Form, scene.Form.tabArea), c.Area);
    EXPECT_EQ(TabShown(scene.Form, scene.Form.tabMarker), c.Marker);
    // The Pixel tab stays hidden and the 3D tab shown for all three vector cases, so they need no
    // column in the table.
    EXPECT_FALSE(TabShown(scene.Form, scene.Form.tabPixel));
    EXPECT_TRUE(TabShown(scene.Form, scene.Form.tab3D));
    EXPECT_EQ(scene.Form.pagMain->currentWidget()->objectName(), QLatin1String(c.First));
  }
}

TEST(LayerPropertiesForm, SectionListAddDeleteAndClear)
{
  // A single section: Delete is off and does nothing; Clear resets section 0 only.
  {
    VectorFormScene scene(ShapesOf({gisShapeTypePolygon}));
    scene.Layer->ParamsList()->GetItem(0)->SetLegend(QStringLiteral("base"));
    ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
    EXPECT_FALSE(scene.Form.btnDelete->isEnabled());
    // The handler is called directly because a disabled button would swallow a click. This checks
    // that the handler itself refuses to remove the last section.
    scene.Form.btnDeleteClick();
    EXPECT_EQ(scene.Form.WorkingCopy()->Count(), 1);
    EXPECT_EQ(scene.Form.lstParams->item(0)->text(), QStringLiteral("Visible")) << "no limits, query or renderer";
    scene.Form.btnClearClick();
    EXPECT_EQ(scene.Form.WorkingCopy()->Count(), 1);
    EXPECT_TRUE(scene.Form.WorkingCopy()->GetItem(0)->Legend().isEmpty());
    EXPECT_EQ(scene.Layer->ParamsList()->GetItem(0)->Legend(), QStringLiteral("base")) << "the layer waits for OK";
  }
  // Add copies section 0, never the selected one.
  {
    VectorFormScene scene(ShapesOf({gisShapeTypePolygon}), gisShapeTypeUnknown, 3);
    ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
    // The selected row is "s2" while section 0 has no legend, so the empty legend checked below
    // tells which of the two was copied.
    scene.Form.lstParams->setCurrentRow(2);
    scene.Form.btnAddClick();
    ASSERT_EQ(scene.Form.WorkingCopy()->Count(), 4);
    EXPECT_EQ(scene.Row(), 3);
    EXPECT_EQ(scene.Form.WorkingCopy()->GetItem(3)->Legend(), QString());
    EXPECT_TRUE(scene.Form.btnDelete->isEnabled());
  }
  // Deleting the last row selects the new last; deleting another keeps the row index.
  {
    // The sections are an unnamed one, "s1", "s2" and "s3". Deleting row 3 leaves three rows with
    // row 2 current. Deleting row 1 then removes "s1", and "s2" moves up into row 1, which stays
    // current.
    VectorFormScene scene(ShapesOf({gisShapeTypePolygon}), gisShapeTypeUnknown, 4);
    ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
    scene.Form.lstParams->setCurrentRow(3);
    scene.Form.btnDeleteClick();
    EXPECT_EQ(scene.Form.WorkingCopy()->Count(), 3);
    EXPECT_EQ(scene.Row(), 2);
    scene.Form.lstParams->setCurrentRow(1);
    scene.Form.btnDeleteClick();
    EXPECT_EQ(scene.Form.WorkingCopy()->Count(), 2);
    EXPECT_EQ(scene.Row(), 1);
    EXPECT_EQ(scene.Form.CurrentSection()->Legend(), QStringLiteral("s2"));
    // Both deletions touched the working copy; the layer keeps its four sections until OK or
    // Apply.
    EXPECT_EQ(scene.Layer->ParamsList()->Count(), 4);
  }
}

TEST(LayerPropertiesForm, SectionRowsShowScalesQueriesAndZoomLimitsAsScales)
{
  EXPECT_EQ(TvoxGISControlLegendForm::ScaleToText(0), QString());
  EXPECT_EQ(TvoxGISControlLegendForm::ScaleToText(FormTestNoLimit), QString());
  EXPECT_EQ(TvoxGISControlLegendForm::ScaleToText(0.0001), QStringLiteral("1:10000"));
  EXPECT_EQ(TvoxGISControlLegendForm::ScaleToText(4), QStringLiteral("4:1"));
  // The renderer field is passed before the query, but the text puts Query first. A lower scale
  // without an upper one leaves the range open after the two dots.
  EXPECT_EQ(TvoxGISControlLegendForm::SectionListText(false, QStringLiteral("1:100"), QString(), QStringLiteral("POP"),
                                                      QStringLiteral("A=1")),
            QStringLiteral("Hidden Scale[ 1:100.. ] Query[ A=1 ] Renderer[ POP ]"));

  VectorFormScene scene(ShapesOf({gisShapeTypePolygon}), gisShapeTypeUnknown, 2);
  // The extent is set before any zoom or scale is read. Both depend on the view, so changing it
  // later would make the limit and the expected scale disagree.
  scene.Viewer.SetVisibleExtent(TGIS_Extent{0, 0, 100, 100});
  TGIS_ParamsSection *zoomed = scene.Layer->ParamsList()->GetItem(1);
  // Zoom and scale are proportional, so half the current zoom must appear as half the current
  // scale. If the view stood at zoom 8 and scale 1:5000, the limit of 4 would read 1:10000.
  zoomed->SetMinZoom(scene.Viewer.ZoomEx() / 2);
  ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
  const double expected = scene.Viewer.ScaleAsFloat() / 2;
  // A scale of 0 is written as no limit, which would leave nothing to compare.
  ASSERT_GT(expected, 0);
  EXPECT_EQ(scene.Form.lstParams->item(1)->text(),
            QStringLiteral("Visible Scale[ %1.. ]").arg(TvoxGISControlLegendForm::ScaleToText(expected)));
  scene.Form.lstParams->setCurrentRow(1);
  // The scale edit shows the scale rounded to its text.
  EXPECT_NEAR(scene.Form.spnSectionMinScale->Value(), expected, expected * 1e-3);
  // An edit of the Section page stores the scales and drops the zoom limits.
  scene.Form.chkSectionVisible->setChecked(false);
  TGIS_ParamsSection *copy = scene.Form.WorkingCopy()->GetItem(1);
  // The stored value comes back from the edit's rounded text, so it is compared with a relative
  // tolerance of one in a thousand.
  EXPECT_NEAR(copy->MinScale(), expected, expected * 1e-3);
  EXPECT_EQ(copy->MinZoom(), 0);
  // No upper limit is held as a huge number and not as 0, hence the test against a large
  // threshold.
  EXPECT_GT(copy->MaxZoom(), 8.5e307);
  EXPECT_FALSE(copy->Visible());
  EXPECT_TRUE(scene.Form.lstParams->item(1)->text().startsWith(QStringLiteral("Hidden Scale[ ")));
}

TEST(LayerPropertiesForm, AQueryThatDoesNotPrepareIsRedAndStopsOkAndApply)
{
  VectorFormScene scene(ShapesOf({gisShapeTypePolygon}), gisShapeTypeUnknown, 2);
  ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
  ASSERT_EQ(scene.Row(), 0);
  // The quote is left open, so the query cannot be parsed. setEditText signals the change, and the
  // form judges the query at once, without waiting for OK.
  scene.Form.cmbSectionQuery->setEditText(QStringLiteral("NAME = 'Fr"));
  EXPECT_FALSE(scene.Form.cmbSectionQuery->property("queryValid").toBool());
  EXPECT_EQ(scene.Form.edtSectionLegend->text(), QStringLiteral("NAME = 'Fr")) << "the legend follows the query";
  scene.Form.btnApplyClick();
  scene.Form.btnOKClick();
  // Apply and OK each refuse with one warning of their own.
  ASSERT_EQ(scene.Warnings.size(), 2);
  EXPECT_TRUE(scene.Warnings[0].contains(QStringLiteral("NAME = 'Fr")));
  // 0 is the result a QDialog starts with; accepting it would have made it 1.
  EXPECT_EQ(scene.Form.result(), 0) << "the dialog stays open";
  EXPECT_EQ(dynamic_cast<TGIS_ParamsSectionVector *>(scene.Layer->ParamsList()->GetItem(0))->Query(), QString());
  // A typed legend stops following; a query that prepares lets OK through.
  scene.Form.edtSectionLegend->setText(QStringLiteral("France"));
  // setText sends textChanged but not textEdited, which Qt keeps for the user's typing. The signal
  // is sent by hand so that the form takes the text as typed.
  emit scene.Form.edtSectionLegend->textEdited(QStringLiteral("France"));
  scene.Form.cmbSectionQuery->setEditText(QStringLiteral("NAME = 'France'"));
  // An unset property also reads as false, so this true value is what shows that the form really
  // maintains queryValid.
  EXPECT_TRUE(scene.Form.cmbSectionQuery->property("queryValid").toBool());
  EXPECT_EQ(scene.Form.edtSectionLegend->text(), QStringLiteral("France"));
  scene.Form.btnOKClick();
  EXPECT_EQ(scene.Form.result(), 1);
  auto *written = dynamic_cast<TGIS_ParamsSectionVector *>(scene.Layer->ParamsList()->GetItem(0));
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->Query(), QStringLiteral("NAME = 'France'"));
  EXPECT_EQ(written->Legend(), QStringLiteral("France"));
}

TEST(LayerPropertiesForm, StyleEditsTickIgnoreShapeParametersAndOkWithoutChangesKeepsIt)
{
  // Both values are tried because a dialog that always wrote false, or always true, would pass
  // with one of them.
  for (bool setting : {false, true}) {
    SCOPED_TRACE(setting);
    VectorFormScene scene(ShapesOf({gisShapeTypePolygon}));
    scene.Layer->SetIgnoreShapeParams(setting);
    ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
    scene.Form.btnOKClick();
    EXPECT_EQ(scene.Layer->IgnoreShapeParams(), setting);
  }
  VectorFormScene scene(ShapesOf({gisShapeTypePolygon}));
  ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
  EXPECT_FALSE(scene.Form.chkLayerIgnoreShapeParams->isChecked());
  scene.Form.edtSectionLegend->setText(QStringLiteral("edited"));
  // The box was just seen unticked, so the tick checked next can come from nothing but this
  // simulated typing.
  emit scene.Form.edtSectionLegend->textEdited(QStringLiteral("edited"));
  EXPECT_TRUE(scene.Form.chkLayerIgnoreShapeParams->isChecked());
  scene.Form.btnOKClick();
  EXPECT_TRUE(scene.Layer->IgnoreShapeParams());
}

// Apply writes what the dialog holds; it is no style edit of its own, so "Ignore shape parameters"
// stays as it was, on the Layer page and on the style pages that are read afterwards.
TEST(LayerPropertiesForm, ApplyLeavesIgnoreShapeParametersAsItWas)
{
  VectorFormScene scene(ShapesOf({gisShapeTypePolygon}));
  ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
  scene.Form.show();
  scene.Form.pagMain->setCurrentWidget(scene.Form.tabLayer);
  // The caption belongs to the layer and not to a section's style, so changing it must not tick
  // the box either.
  scene.Form.edtLayerCaption->setText(QStringLiteral("Applied"));
  scene.Form.btnApplyClick();
  // Leaves time for delayed work started by Apply to run, since a tick could also arrive late from
  // a timer.
  QTest::qWait(700);
  EXPECT_FALSE(scene.Form.chkLayerIgnoreShapeParams->isChecked());
  // Going to a page fills its controls from the working copy, and that filling must not pass for
  // an edit. The round ends on the Layer page, which has the box itself.
  for (QWidget *page : {scene.Form.tabSection, scene.Form.tabArea, scene.Form.tabLayer}) {
    scene.Form.pagMain->setCurrentWidget(page);
    QTest::qWait(100);
    EXPECT_FALSE(scene.Form.chkLayerIgnoreShapeParams->isChecked()) << page->objectName().toStdString();
  }
  // The second Apply comes after the style pages were visited, so anything they had wrongly marked
  // as edited would now reach the layer.
  scene.Form.btnApplyClick();
  EXPECT_FALSE(scene.Layer->IgnoreShapeParams());
  scene.Form.btnOKClick();
  EXPECT_FALSE(scene.Layer->IgnoreShapeParams());
}

// The same when the dialog opens on its style page, as for a layer of countries, and each of the
// page's fields had the focus before the Apply button took it.
TEST(LayerPropertiesForm, FocusPassingThroughAStylePageToApplyTicksNothing)
{
  VectorFormScene scene(ShapesOf({gisShapeTypePolygon}), gisShapeTypePolygon);
  auto *area = dynamic_cast<TGIS_ParamsSectionVector *>(scene.Layer->ParamsList()->GetItem(0));
  ASSERT_NE(area, nullptr);
  // Gives the Area page an outline and a colour of its own to load, so its fields have real values
  // to hold while the focus passes through them.
  area->Area()->SetOutlineWidth(1);
  area->Area()->SetColor(TColor(0xD5E8EE));
  ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
  scene.Form.show();
  // Focus cannot be relied on before the window is on screen, so the test stops here if it is not
  // exposed in time.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.Form));
  ASSERT_EQ(scene.Form.pagMain->currentWidget(), scene.Form.tabArea);
  for (QWidget *field : scene.Form.tabArea->findChildren<QWidget *>()) {
    // Skips hidden fields and those that take no focus, such as plain labels; setFocus would not
    // bring them into the chain.
    if (!field->isVisible() || field->focusPolicy() == Qt::NoFocus)
      continue;
    field->setFocus();
    QTest::qWait(10);
  }
  // A simulated mouse click and not btnApplyClick, so the button can take the focus from the last
  // field and any handler for leaving that field runs too.
  QTest::mouseClick(scene.Form.btnApply, Qt::LeftButton);
  QTest::qWait(700);
  EXPECT_FALSE(scene.Form.chkLayerIgnoreShapeParams->isChecked());
  EXPECT_FALSE(scene.Layer->IgnoreShapeParams());
}

TEST(LayerPropertiesForm, ApplyThenCancelKeepsTheAppliedValuesAndEnterInTheCommentsBreaksTheLine)
{
  VectorFormScene scene(ShapesOf({gisShapeTypePolygon}));
  ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
  scene.Form.show();
  scene.Form.pagMain->setCurrentWidget(scene.Form.tabLayer);
  scene.Form.pagLayer->setCurrentWidget(scene.Form.tabLayerInfo);
  scene.Form.memLayerComments->setFocus();
  QTest::keyClicks(scene.Form.memLayerComments, QStringLiteral("one"));
  // In a dialog, Return normally presses the default button. Here the memo must consume it as a
  // line break, so the dialog has to stay visible with result 0.
  QTest::keyClick(scene.Form.memLayerComments, Qt::Key_Return);
  QTest::keyClicks(scene.Form.memLayerComments, QStringLiteral("two"));
  EXPECT_TRUE(scene.Form.isVisible());
  EXPECT_EQ(scene.Form.result(), 0);
  scene.Form.edtLayerCaption->setText(QStringLiteral("Applied"));
  scene.Form.spnLayerTransparency->SetValue(40);
  scene.Form.btnApplyClick();
  EXPECT_EQ(scene.Layer->Caption(), QStringLiteral("Applied"));
  EXPECT_EQ(scene.Layer->Transparency(), 40);
  EXPECT_EQ(scene.Layer->Comments(), QStringLiteral("one\ntwo"));
  // Exactly one update also means that filling and editing the dialog did not redraw the map.
  EXPECT_EQ(scene.Viewer.Updates, 1) << "Apply redraws the map";
  scene.Form.edtLayerCaption->setText(QStringLiteral("Not applied"));
  // Escape takes QDialog's own way to reject. The caption typed after Apply is lost, while the one
  // Apply wrote stays.
  QTest::keyClick(&scene.Form, Qt::Key_Escape);
  EXPECT_FALSE(scene.Form.isVisible());
  EXPECT_EQ(scene.Form.result(), QDialog::Rejected);
  EXPECT_EQ(scene.Layer->Caption(), QStringLiteral("Applied"));
}

TEST(LayerPropertiesForm, The3DPageShowsItsControlsByTreatmentAndChangesTheLayerAtOnce)
{
  VectorFormScene scene(ShapesOf({gisShapeTypePolygon}));
  ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
  // The dialog must be shown with the 3D page current, because isVisible is false for every child
  // of a hidden window or page.
  scene.Form.show();
  scene.Form.pagMain->setCurrentWidget(scene.Form.tab3D);
  TvoxGISControlLegendForm &form = scene.Form;
  struct Case
  {
    // A pointer to member, so the table names the button without being tied to one form; it is
    // applied below with form.*c.Radio.
    QRadioButton *TvoxGISControlLegendForm::*Radio;
    bool Z, M;
    TGIS_3DLayerType Mode;
  };
  // The order matters afterwards: the last case leaves the 2D button checked, so checking the DEM
  // button again is a real change. Checking a button that is already checked sends no toggled
  // signal.
  const Case cases[] = {{&TvoxGISControlLegendForm::rdb3DAsDEM, true, false, gis3DLayerTypeDem},
                        {&TvoxGISControlLegendForm::rdb3DAs3DShapes, true, true, gis3DLayerTypeShapes},
                        {&TvoxGISControlLegendForm::rdb3DAs2D, false, false, gis3DLayerTypeOff}};
  for (const Case &c : cases) {
    (form.*c.Radio)->setChecked(true);
    EXPECT_EQ(form.spn3DScaleZ->isVisible(), c.Z);
    EXPECT_EQ(form.lbl3DFalseZ->isVisible(), c.Z);
    EXPECT_EQ(form.spn3DScaleM->isVisible(), c.M);
    EXPECT_EQ(form.cmb3DAdjustZ->isVisible(), c.M);
    EXPECT_EQ(scene.Layer->View3D.Mode, c.Mode);
  }
  EXPECT_TRUE(form.rdb3DAs3DShapes->isVisible()) << "3D objects is offered for vector layers";
  form.rdb3DAsDEM->setChecked(true);
  // The field is in percent and the section stores a factor, so 150 becomes 1.5.
  form.spn3DScaleZ->setText(QStringLiteral("150"));
  EXPECT_DOUBLE_EQ(form.WorkingCopy()->GetItem(0)->ScaleZ(), 1.5);
  // The two values part here. The treatment went straight to the layer when the button was
  // checked, so it survives; the Z factor is in the working copy alone, and the layer still has 1.
  form.btnCancelClick();
  EXPECT_EQ(scene.Layer->View3D.Mode, gis3DLayerTypeDem) << "Cancel keeps the treatment";
  EXPECT_DOUBLE_EQ(scene.Layer->ParamsList()->GetItem(0)->ScaleZ(), 1) << "Cancel drops the section's edit";

  TLegendFixtureViewer viewer;
  TLegendFixtureLayer *project = viewer.AddFixture(QStringLiteral("P"));
  TvoxGISControlLegendForm other;
  ASSERT_TRUE(other.Prepare(project, nullptr));
  other.show();
  other.pagMain->setCurrentWidget(other.tab3D);
  EXPECT_FALSE(other.rdb3DAs3DShapes->isVisible());
}

TEST(LayerPropertiesForm, ThePreviewRedrawsOnceAfterABurstOfEditsAndOkWaitsForIt)
{
  VectorFormScene scene(ShapesOf({gisShapeTypePoint}), gisShapeTypePoint);
  TvoxGISControlLegendForm &form = scene.Form;
  int built = 0;
  // Counts its calls and puts an empty layer in the preview; true reports that there is a sample
  // to show. Building and redrawing are separate: the sample is built at once, while the redraw
  // waits for the timer.
  form.SetSampleBuilder(form.tabMarker, [&](TvoxGISControlLegendForm &, TGIS_ViewerWnd &_preview) {
    ++built;
    _preview.Add(std::make_unique<TGIS_LayerVector>());
    return true;
  });
  // A short delay keeps the test quick. It is set before Prepare and show, which start the first
  // redraw's wait.
  form.SetPreviewInterval(50);
  ASSERT_TRUE(form.Prepare(scene.Layer, nullptr));
  form.show();
  EXPECT_EQ(built, 1) << "the dialog opens on the Marker page";
  EXPECT_TRUE(form.PreviewPending());
  form.WaitForPreview();
  EXPECT_EQ(form.PreviewRedraws(), 1);
  EXPECT_TRUE(form.gisPreview->isVisible());
  for (int i = 0; i < 5; ++i)
    form.actPreviewUpdate();
  // No events have run since the five calls, so the count still stands at 1 even though a redraw
  // is now due.
  EXPECT_EQ(form.PreviewRedraws(), 1);
  // Polls for the second redraw for up to about 5 seconds in 10 ms steps, so a slow machine does
  // not fail the test. The 200 ms wait after it is four intervals long, enough for a wrongly
  // queued third redraw to show up.
  for (int waited = 0; waited < 5000 && form.PreviewRedraws() < 2; waited += 10)
    QTest::qWait(10);
  QTest::qWait(200);
  EXPECT_EQ(form.PreviewRedraws(), 2) << "one redraw for the burst";
  for (QWidget *tab : {form.tabLayer, form.tabSection, form.tabRenderer, form.tab3D}) {
    form.pagMain->setCurrentWidget(tab);
    EXPECT_FALSE(form.gisPreview->isVisible()) << tab->objectName().toStdString();
    // Leaving the Marker page also drops a redraw that was still waiting, so none fires for a
    // hidden preview.
    EXPECT_FALSE(form.PreviewPending());
    EXPECT_EQ(form.lstParams->isVisible(), tab != form.tabLayer) << "the section list hides on the Layer page";
  }
  form.pagMain->setCurrentWidget(form.tabMarker);
  // Returning to the Marker page asks for a redraw again. It has to be still pending here, or the
  // third redraw could not be credited to OK.
  ASSERT_TRUE(form.PreviewPending());
  form.btnOKClick();
  EXPECT_EQ(form.PreviewRedraws(), 3) << "OK lets the pending redraw finish first";
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(LayerPropertiesForm, ThroughTheLegendOkWritesOnceAndCancelNothing)
{
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    LegendFixtureForm form;
    TLegendFixtureLayer *a = form.Viewer.AddFixture(QStringLiteral("A"));
    form.Viewer.Painted();
    QList<TGIS_LayerAbstract *> reported;
    form.Legend->OnLayerParamsChanged = [&](QObject *, TGIS_LayerAbstract *layer) { reported << layer; };
    // The counts are taken after the layer was added and painted, so what is added later comes
    // from the dialog.
    const int rebuilds = form.Legend->RebuildCount();
    const int updates = form.Viewer.Updates;
    // ShowLayerPropertiesDialog blocks in its modal loop, so the test cannot act after the call.
    // The timer fires inside that loop, finds the dialog and works it from there.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      // Null while no modal window is open or when it is some other dialog; the timer then tries
      // again 10 ms later.
      auto *dialog = dynamic_cast<TvoxGISControlLegendForm *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      // Stopped before the edits, so a second tick cannot add another section or click again while
      // the dialog closes.
      driver.stop();
      dialog->pagMain->setCurrentWidget(dialog->tabSection);
      dialog->btnAddClick();
      dialog->edtLayerCaption->setText(QStringLiteral("B"));
      (ok ? dialog->btnOK : dialog->btnCancel)->click();
    });
    driver.start();
    form.Legend->ShowLayerPropertiesDialog(a);
    // Needed when the call returned without a dialog ever opening, since the timer would then
    // still be running.
    driver.stop();
    // The qualified name calls the base class's ParamsList directly, without any override in the
    // fixture. OK brings the section added in the dialog, making 2.
    EXPECT_EQ(a->TGIS_LayerAbstract::ParamsList()->Count(), ok ? 2 : 1);
    EXPECT_EQ(a->Caption(), ok ? QStringLiteral("B") : QStringLiteral("A"));
    // The whole list is compared, so a second report of the same layer would fail as well as a
    // missing one.
    EXPECT_EQ(reported, ok ? QList<TGIS_LayerAbstract *>{a} : QList<TGIS_LayerAbstract *>{});
    EXPECT_EQ(form.Viewer.Updates > updates, ok);
    EXPECT_EQ(form.Legend->RebuildCount() > rebuilds, ok);
  }
}

TEST(LayerPropertiesForm, ALayerThatFailsWhileTheDialogFillsIsReportedAndLeftAlone)
{
  TLegendFixtureViewer viewer;
  TLegendFixtureLayer *layer = viewer.AddFixture(QStringLiteral("F"));
  layer->FailStyles = true;
  TvoxGISControlLegendForm form;
  QStringList warnings;
  form.OnWarning = [&](const QString &_message) { warnings << _message; };
  EXPECT_FALSE(form.Prepare(layer, nullptr));
  // 2 is neither Rejected (0) nor Accepted (1), so a caller can tell a failed fill from a cancel.
  // Prepare and Execute each report the error, which gives the two warnings counted next.
  EXPECT_EQ(form.Execute(layer, nullptr), 2);
  ASSERT_EQ(warnings.size(), 2);
  EXPECT_EQ(warnings[0], QStringLiteral("styles unavailable"));
  // Switched off before the layer's sections are read, as the read itself would fail otherwise.
  layer->FailStyles = false;
  EXPECT_EQ(layer->ParamsList()->Count(), 1);
}

TEST(LayerPropertiesForm, HundredsOfSectionsAndOddTextsDoNotBreakIt)
{
  VectorFormScene scene(ShapesOf({gisShapeTypePolygon}), gisShapeTypeUnknown, 300);
  scene.Layer->ParamsList()->GetItem(5)->SetLegend(QStringLiteral("two\nlines"));
  scene.Layer->SetCaption(QString(5000, QLatin1Char('c')));
  ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
  EXPECT_EQ(scene.Form.lstParams->count(), 300);
  scene.Form.lstParams->setCurrentRow(5);
  // A scale with a zero denominator has no value, so the edit must mark the text as invalid. OK is
  // then pressed with this text still in the field, and the layer must keep all 300 sections.
  scene.Form.spnSectionMinScale->setText(QStringLiteral("1:0"));
  EXPECT_FALSE(scene.Form.spnSectionMinScale->Valid());
  scene.Form.btnOKClick();
  EXPECT_EQ(scene.Layer->ParamsList()->Count(), 300);
}
