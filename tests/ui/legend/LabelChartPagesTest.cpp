// The Label and Chart pages of the layer-properties dialog: their enabling rules, the position
// bits and alignments, the colon-separated chart texts with their legend link, and the label and
// chart samples beside them.

#include "tests/ui/legend/LegendTestSupport.h"

#include "gis/core/GisTypesUI.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxGISControlLegendForm.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Sets one bit for each kind, at the position of its enum value: a kind with value 2 adds 1 << 2 =
// 4. An empty list gives 0. The cast comes before the shift so that the shift is done in the set's
// own type.
TGIS_ShapeSet TextPageShapes(std::initializer_list<TGIS_ShapeType> _types)
{
  TGIS_ShapeSet set = 0;
  for (TGIS_ShapeType type : _types)
    set |= TGIS_ShapeSet(1) << unsigned(type);
  return set;
}

// A vector layer of the given shape kinds in a fixture viewer, its dialog filled on a page.
struct TextPageScene : LegendStylePageScene
{
  // The default includes arcs because the Follow alignment is offered only for layers that have
  // them.
  explicit TextPageScene(TGIS_ShapeSet _shapes = TextPageShapes({gisShapeTypePoint, gisShapeTypeArc}))
      : LegendStylePageScene(QStringLiteral("labelled"), _shapes)
  {
  }
  // The section the preview draws with, taken from its first layer. It is null when the preview
  // has no layer or one whose section is not a vector section, so callers assert it before use.
  TGIS_ParamsSectionVector *Sample()
  {
    if (Form.gisPreview->Items().empty())
      return nullptr;
    return dynamic_cast<TGIS_ParamsSectionVector *>(Form.gisPreview->Items().front()->Params());
  }
};

// The reader's controls of a page (labels included), by object name; the inner tab bars are not
// the page's own.
QStringList EnabledControlsOf(QWidget *_page)
{
  // The search goes through the whole tree below the page, not just its direct children. A control
  // also counts as disabled when a group box around it is disabled, because isEnabled takes the
  // parents into account.
  QStringList enabled;
  for (QWidget *widget : _page->findChildren<QWidget *>()) {
    if (widget->objectName().isEmpty() || qobject_cast<QGroupBox *>(widget) || qobject_cast<QTabWidget *>(widget))
      continue;
    // Walks up through the parents, since a tab bar brings named buttons of its own that would
    // otherwise end up in the result.
    bool inTabBar = false;
    for (QWidget *parent = widget->parentWidget(); parent && !inTabBar; parent = parent->parentWidget())
      inTabBar = qobject_cast<QTabBar *>(parent) != nullptr;
    const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget) ||
                         qobject_cast<QLineEdit *>(widget) || qobject_cast<QLabel *>(widget);
    if (!inTabBar && control && widget->isEnabled())
      enabled << widget->objectName();
  }
  // Sorted so that the result does not depend on the order in which the page creates its controls.
  // Lists compared with it must be in the same order.
  enabled.sort();
  return enabled;
}

// Counts the pixels that differ at all from the background, so a faint pixel on a smoothed edge
// counts as much as a full one.
int PreviewInkPixels(const QImage &_picture, QRgb _background)
{
  int ink = 0;
  for (int y = 0; y < _picture.height(); ++y)
    for (int x = 0; x < _picture.width(); ++x)
      ink += _picture.pixel(x, y) != _background ? 1 : 0;
  return ink;
}

// The preview's picture once the pending redraw is done and the picture shows what _drawn asks for
// (the map control renders its surface after the redraw request).
QImage SettledPreview(TvoxGISControlLegendForm &_form, const std::function<bool(const QImage &)> &_drawn = {})
{
  // The order matters: the pending redraw is requested first, and only then does the wait poll the
  // surface, for up to 3 seconds. A timeout is not reported here. The picture is returned as it is
  // and the caller's own expectations fail.
  _form.WaitForPreview();
  (void)QTest::qWaitFor(
      [&] { return !_form.gisPreview->Surface().isNull() && (!_drawn || _drawn(_form.gisPreview->Surface())); }, 3000);
  // The copy keeps a later redraw from changing the picture while a test reads it.
  return _form.gisPreview->Surface().copy();
}

// Takes the top left pixel as the background, so a drawing that covers that corner would be
// misjudged. The picture must not be null, which SettledPreview checks before it calls this.
bool PreviewHasInk(const QImage &_picture)
{
  return PreviewInkPixels(_picture, _picture.pixel(0, 0)) > 0;
}

} // namespace

TEST(LabelPage, WithoutFieldAndValueOnlyTheValueAndFieldControlsAreOn)
{
  TextPageScene scene;
  // Both are emptied before Open, because the page fills its controls from the stored section when
  // it opens.
  scene.Stored().Labels()->SetField(QString());
  scene.Stored().Labels()->SetValue(QString());
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabLabel));
  const QStringList valueAndField{QStringLiteral("cmbLabelField"), QStringLiteral("edtLabelValue"),
                                  QStringLiteral("lblLabelField"), QStringLiteral("lblLabelValue")};
  EXPECT_EQ(EnabledControlsOf(scene.Form.tabLabel), valueAndField);

  // A value turns the label on and the field combo off; the field combo comes back with an empty value.
  scene.Form.edtLabelValue->setText(QStringLiteral("<b>markup</b> {NAME}"));
  // Markup and braces must arrive in the parameters unchanged.
  EXPECT_EQ(scene.Edited().Labels()->Value(), QStringLiteral("<b>markup</b> {NAME}"));
  const QStringList withValue = EnabledControlsOf(scene.Form.tabLabel);
  EXPECT_FALSE(withValue.contains(QStringLiteral("cmbLabelField")));
  EXPECT_FALSE(withValue.contains(QStringLiteral("lblLabelField")));
  for (const char *name : {"btnLabelFont", "chkLabelAllocator", "chkLabelPosition1", "chkLabelPositionFLOW",
                           "rdbLabelAlignmentCenter", "spnLabelRotate", "chkLabelVisible", "cmbLabelPattern"})
    EXPECT_TRUE(withValue.contains(QLatin1String(name))) << name;
  // The order matters: the value is cleared first, as the field combo stays off while there is a
  // value.
  scene.Form.edtLabelValue->clear();
  scene.Form.cmbLabelField->setEditText(QStringLiteral("NAME"));
  const QStringList withField = EnabledControlsOf(scene.Form.tabLabel);
  EXPECT_TRUE(withField.contains(QStringLiteral("cmbLabelField")));
  EXPECT_TRUE(withField.contains(QStringLiteral("btnLabelFont")));
  EXPECT_EQ(scene.Edited().Labels()->Field(), QStringLiteral("NAME"));
}

// Follow runs a label along a line, so it is offered only for layers with arcs. Once chosen, it
// leaves only the middle box and the flow box enabled.
TEST(LabelPage, FollowDisablesTheOuterPositionsAndNeedsArcs)
{
  TextPageScene lines;
  lines.Stored().Labels()->SetValue(QStringLiteral("x"));
  ASSERT_TRUE(lines.Open(&TvoxGISControlLegendForm::tabLabel));
  TvoxGISControlLegendForm &form = lines.Form;
  for (QCheckBox *box : form.chkLabelPosition)
    EXPECT_TRUE(box->isEnabled());
  ASSERT_TRUE(form.rdbLabelAlignment[4]->isEnabled());
  form.rdbLabelAlignment[4]->setChecked(true);
  EXPECT_EQ(lines.Edited().Labels()->Alignment(), gisLabelAlignmentFollow);
  // Index 4 is the middle centre box, the only one of the nine that stays on.
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(form.chkLabelPosition[i]->isEnabled(), i == 4) << "box " << i + 1;
  EXPECT_TRUE(form.chkLabelPositionFLOW->isEnabled());
  // Looked up by object name. findChild returns null for an unknown name, so renaming the button
  // on the page would crash this line.
  EXPECT_FALSE(form.findChild<QWidget *>(QStringLiteral("fbLabelPosition"))->isEnabled());

  TextPageScene points(TextPageShapes({gisShapeTypePoint, gisShapeTypePolygon}));
  points.Stored().Labels()->SetValue(QStringLiteral("x"));
  ASSERT_TRUE(points.Open(&TvoxGISControlLegendForm::tabLabel));
  EXPECT_FALSE(points.Form.rdbLabelAlignment[4]->isEnabled());
  EXPECT_TRUE(points.Form.rdbLabelAlignment[2]->isEnabled());

  // The sample countries have no arcs; the disputed borders have.
  RegisterBuiltinLayerKinds();
  for (const auto &[file, follow] : {std::pair{"countries", false}, std::pair{"disputed_borders", true}}) {
    TLegendFixtureViewer viewer;
    TGIS_LayerAbstract *layer = viewer.Add(CreateLayerForPath(
        QLatin1String(file), QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/%1.shp").arg(QLatin1String(file))));
    ASSERT_NE(layer, nullptr) << file;
    auto *section = dynamic_cast<TGIS_ParamsSectionVector *>(layer->ParamsList()->GetItem(0));
    // The field turns the label on. Without it the alignments would be disabled for both files,
    // and the countries would pass for the wrong reason.
    section->Labels()->SetField(QStringLiteral("NAME"));
    // Declared after the viewer, so the dialog is destroyed before the viewer its layer was added
    // to.
    TvoxGISControlLegendForm dialog;
    ASSERT_TRUE(dialog.Prepare(layer, nullptr)) << file;
    EXPECT_EQ(dialog.rdbLabelAlignment[4]->isEnabled(), follow) << file;
  }
}

// Box i stands for bit i of the position and the flow box for bit 9. The value 0x1FF has the nine
// low bits set, which ticks the nine boxes and leaves flow off.
TEST(LabelPage, PositionBitsAndAlignmentsRoundTrip)
{
  struct Case
  {
    TGIS_LabelPositions Positions;
    TGIS_LabelAlignment Alignment;
  };
  const Case cases[] = {
      {gisLabelPositionUpLeft, gisLabelAlignmentSingle},
      {gisLabelPositionUpCenter | gisLabelPositionDownRight, gisLabelAlignmentLeftJustify},
      {TGIS_LabelPositions::fromInt(0x1FF), gisLabelAlignmentCenter},
      {gisLabelPositionMiddleCenter | gisLabelPositionFlow, gisLabelAlignmentRightJustify},
      {gisLabelPositionMiddleLeft | gisLabelPositionMiddleRight | gisLabelPositionDownLeft, gisLabelAlignmentFollow},
  };
  for (const Case &c : cases) {
    TextPageScene scene;
    scene.Stored().Labels()->SetValue(QStringLiteral("x"));
    scene.Stored().Labels()->SetPosition(c.Positions);
    scene.Stored().Labels()->SetAlignment(c.Alignment);
    ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabLabel));
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(scene.Form.chkLabelPosition[i]->isChecked(), (uint32_t(c.Positions.toInt()) >> i & 1) != 0) << i;
    EXPECT_EQ(scene.Form.chkLabelPositionFLOW->isChecked(), c.Positions.testFlag(gisLabelPositionFlow));
    EXPECT_TRUE(scene.Form.rdbLabelAlignment[c.Alignment]->isChecked());
    // Writes the page back without any edit, so what was read has to come out the same. In the
    // last case Follow disables the outer boxes, yet their bits must survive: a disabled box still
    // counts if it is ticked.
    scene.Form.actLabelUpdate();
    EXPECT_EQ(uint32_t(scene.Edited().Labels()->Position().toInt()), uint32_t(c.Positions.toInt()));
    EXPECT_EQ(scene.Edited().Labels()->Alignment(), c.Alignment);
  }
  // Boxes ticked by the reader become the bits of their positions.
  TextPageScene scene;
  scene.Stored().Labels()->SetValue(QStringLiteral("x"));
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabLabel));
  // Clears the boxes first, so that positions the new section starts with do not mix into the sum
  // below.
  for (QCheckBox *box : scene.Form.chkLabelPosition)
    box->setChecked(false);
  scene.Form.chkLabelPosition[7]->setChecked(true);
  scene.Form.chkLabelPositionFLOW->setChecked(true);
  // The box at index 7 gives 1 << 7 = 128 and flow gives 1 << 9 = 512.
  EXPECT_EQ(uint32_t(scene.Edited().Labels()->Position().toInt()), 128u | 512u);
}

TEST(LabelPage, LongValuesAndMissingFontsAreKeptAsTyped)
{
  TextPageScene scene;
  // Starts from the stored font, so only the name and the size differ from it.
  TFont font;
  font.Assign(scene.Stored().Labels()->Font());
  font.SetName(QStringLiteral("No Such Face 4711"));
  font.SetSize(17);
  scene.Stored().Labels()->SetFont(font);
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabLabel));
  // The button shows the stored name and not the face the system would put in its place.
  EXPECT_EQ(scene.Form.btnLabelFont->text(), QStringLiteral("No Such Face 4711"));
  // A QLineEdit cuts its text at 32767 characters unless its limit is raised, so a value of this
  // length shows whether the page does so.
  const QString longValue(100000, QLatin1Char('w'));
  scene.Form.edtLabelValue->setText(longValue);
  EXPECT_EQ(scene.Edited().Labels()->Value(), longValue);
  EXPECT_EQ(scene.Edited().Labels()->Font().Name(), QStringLiteral("No Such Face 4711"));
  EXPECT_EQ(scene.Edited().Labels()->Font().Size(), 17);
  // The dialog is shown so that the preview has something to draw on.
  scene.Form.show();
  SettledPreview(scene.Form);
  ASSERT_NE(scene.Sample(), nullptr);
  // The sample has a fixed text of its own and must not take over the long value.
  EXPECT_EQ(scene.Sample()->Labels()->Value(), QStringLiteral("1234<BR>456790"));
}

// A chart text has ten parts, each ended by a colon: the minimum, the maximum and eight values.
// The legend text has the same layout with its first two parts empty, so a value and its legend
// share an index.
TEST(ChartPage, ValueAndLegendTextsHoldTenColonEndedParts)
{
  const struct
  {
    const char *Text;
    int Index;
    const char *Part;
  } parts[] = {{"a:b:c", 1, "b"}, {"a", 3, ""}, {"", 0, ""}, {"::x:", 2, "x"}, {"0:100:a", -1, ""}};
  // The text ::x: has two empty parts before x, so x is at index 2. An index past the end or below
  // 0 gives an empty text.
  for (const auto &p : parts)
    EXPECT_EQ(TvoxGISControlLegendForm::ChartTextPart(QLatin1String(p.Text), p.Index), QLatin1String(p.Part)) << p.Text;

  TextPageScene scene;
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabChart));
  TvoxGISControlLegendForm &form = scene.Form;
  // The style comes first, because the limits are enabled for bars but not for pies.
  form.cmbChartStyle->setCurrentIndex(gisChartStyleBar);
  form.edtChartMinVal->setText(QStringLiteral("0"));
  form.edtChartMaxVal->setText(QStringLiteral("100"));
  form.cmbChartValue[0]->setEditText(QStringLiteral("a"));
  form.cmbChartValue[1]->setEditText(QStringLiteral("b"));
  // Four filled parts and six empty ones make the ten.
  EXPECT_EQ(scene.Edited().Render()->Chart(), QStringLiteral("0:100:a:b:::::::"));
  // The legends followed their values so far; typed ones replace them.
  EXPECT_EQ(form.edtChartLegend[0]->text(), QStringLiteral("a"));
  form.edtChartLegend[0]->clear();
  // Typed with keys because QLineEdit reports textEdited only for input by the user, not for
  // setText.
  QTest::keyClicks(form.edtChartLegend[0], QStringLiteral("A"));
  form.edtChartLegend[1]->clear();
  QTest::keyClicks(form.edtChartLegend[1], QStringLiteral("B"));
  EXPECT_EQ(scene.Edited().Chart()->Legend(), QStringLiteral("::A:B:::::::"));
  form.cmbChartValue[0]->setEditText(QStringLiteral("c"));
  EXPECT_EQ(form.edtChartLegend[0]->text(), QStringLiteral("A")) << "a typed legend stays";
  form.cmbChartValue[2]->setEditText(QStringLiteral("d"));
  EXPECT_EQ(form.edtChartLegend[2]->text(), QStringLiteral("d")) << "an untouched legend follows";

  // Read shows the stored parts again, the typed legends as typed.
  form.lstParamsClick();
  EXPECT_EQ(form.edtChartMaxVal->text(), QStringLiteral("100"));
  EXPECT_EQ(form.cmbChartValue[1]->currentText(), QStringLiteral("b"));
  EXPECT_EQ(form.edtChartLegend[1]->text(), QStringLiteral("B"));
  // The typed legend keeps its independence after the page is read again: its value changes from b
  // to e and B stays.
  form.cmbChartValue[1]->setEditText(QStringLiteral("e"));
  EXPECT_EQ(form.edtChartLegend[1]->text(), QStringLiteral("B"));
}

// A colon inside a part would shift the parts after it. With minimum 10, a maximum of 5:6 would
// make 10:5:6:POP, so POP would move from index 2 to 3 and 6 would be read as the first value.
TEST(ChartPage, TheSeparatorNeverEntersALegendOrALimit)
{
  TextPageScene scene;
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabChart));
  TvoxGISControlLegendForm &form = scene.Form;
  form.cmbChartStyle->setCurrentIndex(gisChartStyleBar);
  form.cmbChartValue[0]->setEditText(QStringLiteral("POP"));
  form.edtChartLegend[0]->clear();
  // The colon key is dropped and the other keys are taken, so Po:p becomes Pop.
  QTest::keyClicks(form.edtChartLegend[0], QStringLiteral("Po:p"));
  EXPECT_EQ(form.edtChartLegend[0]->text(), QStringLiteral("Pop"));
  QTest::keyClicks(form.edtChartMinVal, QStringLiteral("1:0"));
  EXPECT_EQ(form.edtChartMinVal->text(), QStringLiteral("10"));
  // Taken after the valid edits and before the refused ones, so that equality below means nothing
  // was written.
  const QString legendBefore = scene.Edited().Chart()->Legend();
  const QString valuesBefore = scene.Edited().Render()->Chart();
  // Pasted: shown red and not written.
  form.edtChartLegend[0]->setText(QStringLiteral("x:y"));
  EXPECT_EQ(form.edtChartLegend[0]->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(scene.Edited().Chart()->Legend(), legendBefore);
  form.edtChartMaxVal->setText(QStringLiteral("5:6"));
  EXPECT_EQ(scene.Edited().Render()->Chart(), valuesBefore);
  // A valid text clears the red and is written again, as part 1, the maximum.
  form.edtChartMaxVal->setText(QStringLiteral("56"));
  EXPECT_NE(form.edtChartMaxVal->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(TvoxGISControlLegendForm::ChartTextPart(scene.Edited().Render()->Chart(), 1), QStringLiteral("56"));
}

// A pie shows shares and has no use for limits, while bars are scaled between them.
TEST(ChartPage, SizeAndLimitsFollowTheRendererBoxAndTheStyle)
{
  TextPageScene scene;
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabChart));
  TvoxGISControlLegendForm &form = scene.Form;
  form.cmbChartStyle->setCurrentIndex(gisChartStylePie);
  EXPECT_FALSE(form.edtChartMinVal->isEnabled());
  EXPECT_FALSE(form.edtChartMaxVal->isEnabled());
  form.cmbChartStyle->setCurrentIndex(gisChartStyleBar);
  EXPECT_TRUE(form.edtChartMinVal->isEnabled());
  EXPECT_EQ(scene.Edited().Chart()->Style(), gisChartStyleBar);
  // The box hands the size to the renderer: the parameter becomes GIS_RENDER_SIZE and the size
  // field is switched off until the box is cleared.
  form.chkChartSize->setChecked(true);
  EXPECT_FALSE(form.spnChartSize->isEnabled());
  EXPECT_EQ(scene.Edited().Chart()->Size(), GIS_RENDER_SIZE);
  form.chkChartSize->setChecked(false);
  EXPECT_TRUE(form.spnChartSize->isEnabled());
}

// Runs once without and once with a field. The sample text is expected only for the section with a
// field.
TEST(LabelChartSamples, TheLabelSampleShowsTwoLinesOnlyForALabelledSection)
{
  for (const bool labelled : {false, true}) {
    TextPageScene scene;
    scene.Stored().Labels()->SetField(labelled ? QStringLiteral("NAME") : QString());
    scene.Stored().Labels()->SetValue(QString());
    scene.Stored().Labels()->SetColor(0xFFFFFF);
    ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabLabel));
    scene.Form.show();
    // Waits for ink only when a label is expected. The other picture is meant to stay blank, so
    // waiting for ink there would only run into the timeout.
    const QImage picture = SettledPreview(scene.Form, labelled ? PreviewHasInk : std::function<bool(const QImage &)>());
    ASSERT_NE(scene.Sample(), nullptr);
    EXPECT_EQ(scene.Sample()->Labels()->Value(), labelled ? QStringLiteral("1234<BR>456790") : QString());
    // A marker of size 0 leaves nothing but the label to draw, so the ink counted below belongs to
    // the text.
    EXPECT_EQ(scene.Sample()->Marker()->Size(), 0);
    EXPECT_EQ(uint32_t(scene.Sample()->Labels()->Position().toInt()), uint32_t(gisLabelPositionMiddleCenter));
    const int ink = PreviewInkPixels(picture, picture.pixel(0, 0));
    if (labelled)
      EXPECT_GT(ink, 20) << "the two lines are drawn";
    else
      EXPECT_EQ(ink, 0) << "nothing is drawn";
  }
}

TEST(LabelChartSamples, TheChartSampleDrawsEqualPartsForTheDefinedValues)
{
  TextPageScene scene;
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabChart));
  scene.Form.show();
  scene.Form.cmbChartStyle->setCurrentIndex(gisChartStylePie);
  // Fills the first and the third value and leaves the second undefined, to show that a gap keeps
  // its place.
  scene.Form.cmbChartValue[0]->setEditText(QStringLiteral("POP"));
  scene.Form.cmbChartValue[2]->setEditText(QStringLiteral("POP * 2"));
  scene.Form.chkChartSize->setChecked(true);
  const QImage picture = SettledPreview(scene.Form, PreviewHasInk);
  TGIS_ParamsSectionVector *sample = scene.Sample();
  ASSERT_NE(sample, nullptr);
  const std::vector<double> &values = sample->Chart()->ValuesInternal;
  // The elements up to index 4 are read below, so a shorter list has to stop the test here.
  ASSERT_GE(values.size(), 5u);
  // The first two entries are the limits, both 0. The defined values at index 2 and 4 get 1 each,
  // whatever their expressions say, and so draw as equal parts. The gap at index 3 is marked as
  // having no value.
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 0);
  EXPECT_EQ(values[2], 1);
  EXPECT_EQ(values[3], GIS_PARAMS_NO_VALUE);
  EXPECT_EQ(values[4], 1);
  // The sample gets its numbers directly, so it must not carry the field expressions as well.
  EXPECT_TRUE(sample->Render()->Chart().isEmpty());
  // RENDER size: half the preview's width across.
  ASSERT_EQ(scene.Form.gisPreview->width(), 120);
  EXPECT_EQ(sample->Chart()->Size(), -60);
  // A disc is widest at its centre, so the middle row gives the diameter.
  const int row = picture.height() / 2;
  const QRgb background = picture.pixel(0, 0);
  int left = -1;
  int right = -1;
  for (int x = 0; x < picture.width(); ++x)
    if (picture.pixel(x, row) != background) {
      // Keeps the first inked pixel as left and moves right along to the last, so background
      // pixels inside the chart do not shorten the width.
      left = left < 0 ? x : left;
      right = x;
    }
  // If nothing was drawn both ends stay at -1, which would count as a width of 1.
  ASSERT_GE(left, 0);
  // Both ends are included, so pixels 30 to 89 make 89 - 30 + 1 = 60. The margin of 3 leaves room
  // for the outline and for rounding.
  EXPECT_NEAR(right - left + 1, 60, 3);
}
