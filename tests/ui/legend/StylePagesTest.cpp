// The Renderer, Line, Area and Marker pages of the layer-properties dialog: their enabling tables,
// the conversion of their controls to the section's style keys, the bitmaps a section keeps, and
// the samples drawn beside them.

#include "tests/ui/legend/LegendTestSupport.h"

#include "gis/core/GisBitmap.h"
#include "gis/core/GisMetafile.h"
#include "gis/core/GisColors.h"
#include "gis/core/GisTypesUI.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsRender.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisSymbols.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewerBmp.h"
#include "platform/vcl/Bitmap.h"
#include "platform/rtl/StringList.h"
#include "ui/legend/GisControlLegendBMP.h"
#include "ui/legend/GisFieldButton.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxGISControlLegendForm.h"
#include "ui/legend/voxLegendStyleControls.h"
#include "ui/legend/voxLegendValueItem.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPicture>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <numbers>

namespace {

// A vector layer of points, arcs and polygons in a fixture viewer, its dialog filled on the page.
struct StylePageScene : LegendStylePageScene
{
  StylePageScene()
      : LegendStylePageScene(QStringLiteral("styled"), (TGIS_ShapeSet(1) << unsigned(gisShapeTypePoint)) |
                                                           (TGIS_ShapeSet(1) << unsigned(gisShapeTypeArc)) |
                                                           (TGIS_ShapeSet(1) << unsigned(gisShapeTypePolygon)))
  {
  }
  QString IniText()
  {
    TStringList text;
    Form.WorkingCopy()->SaveToStrings(text);
    return text.Text();
  }
};

bool StyleControlIsOn(const TvoxGISControlLegendForm &_form, const char *_name)
{
  const QWidget *widget = _form.findChild<QWidget *>(QLatin1String(_name));
  EXPECT_NE(widget, nullptr) << _name;
  return widget && widget->isEnabled();
}

// Symbols and bitmaps in a temporary folder: a picture, and a small fill bitmap.
struct StyleFiles
{
  StyleFiles()
  {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.save(Dir.filePath(QStringLiteral("pin.png")));
    QImage fill(4, 4, QImage::Format_RGB32);
    fill.fill(Qt::red);
    fill.save(Dir.filePath(QStringLiteral("fill.png")));
  }
  QString Path(const char *_name) const { return Dir.filePath(QLatin1String(_name)); }
  TGIS_Bitmap Bitmap(const char *_name) const
  {
    TGIS_Bitmap bitmap;
    bitmap.LoadFromFile(Path(_name));
    return bitmap;
  }

  QTemporaryDir Dir;
};

// Answers the next colour dialog with the colour.
void AnswerColorDialog(TvoxGISControlLegendForm &_form, QColor _color)
{
  QTimer::singleShot(0, &_form, [&_form, _color] {
    _form.dlgColor->setCurrentColor(_color);
    _form.dlgColor->accept();
  });
}

// The preview's picture once the pending redraw is done and the picture shows what _drawn asks
// for (the map control renders its surface after the redraw request).
QImage PreviewPicture(TvoxGISControlLegendForm &_form, const std::function<bool(const QImage &)> &_drawn)
{
  _form.WaitForPreview();
  (void)QTest::qWaitFor([&] { return !_form.gisPreview->Surface().isNull() && _drawn(_form.gisPreview->Surface()); }, 3000);
  return _form.gisPreview->Surface().copy();
}

int CountInRow(const QImage &_picture, int _row, QColor _color)
{
  int found = 0;
  for (int x = 0; x < _picture.width(); ++x)
    found += _picture.pixelColor(x, _row) == _color ? 1 : 0;
  return found;
}

} // namespace

TEST(StylePages, TheEnablingTablesHoldTheEdgeCasesOfTheirClasses)
{
  StyleFiles files;
  TGIS_SymbolAbstract *picture = GlobalSymbolList()->Prepare(files.Path("pin.png"));
  TGIS_SymbolAbstract *drawn = GlobalSymbolList()->Prepare(QStringLiteral(CARTEVA_TEST_FIXTURES "/legend/star.svg"));
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(LegendStyleClassOf(picture, nullptr), lscPicture);
  EXPECT_EQ(LegendStyleClassOf(drawn, nullptr), lscDrawn);
  const TGIS_Bitmap bitmap = files.Bitmap("fill.png");
  EXPECT_EQ(LegendStyleClassOf(nullptr, &bitmap), lscBitmap);
  EXPECT_EQ(LegendStyleClassOf(nullptr, nullptr), lscNone);

  // A line with a picture symbol: colour, bitmap, pattern and every outline control are off, the
  // symbol gap and rotation stay on.
  {
    StylePageScene scene;
    scene.Stored().Line()->SetSymbol(picture);
    ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabLine));
    for (const char *off : {"btnLineColor", "chkLineColor", "btnLineBitmap", "cmbLinePattern", "cmbLineOutlineStyle",
                            "spnLineOutlineWidth", "chkLineOutlineWidth", "btnLineOutlineColor", "chkLineOutlineColor",
                            "btnLineOutlineBitmap", "cmbLineOutlinePattern"})
      EXPECT_FALSE(StyleControlIsOn(scene.Form, off)) << off;
    for (const char *on : {"spnLineSymbolGap", "spnLineSymbolRotate", "fbLineSymbolRotate", "btnLineSymbol"})
      EXPECT_TRUE(StyleControlIsOn(scene.Form, on)) << on;
  }
  // A fill bitmap without a symbol turns the marker style off, but not the line style.
  {
    StylePageScene scene;
    scene.Stored().Marker()->SetBitmap(&bitmap);
    scene.Stored().Line()->SetBitmap(&bitmap);
    ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabMarker));
    EXPECT_FALSE(StyleControlIsOn(scene.Form, "cmbMarkerStyle"));
    EXPECT_TRUE(StyleControlIsOn(scene.Form, "btnMarkerBitmap"));
    EXPECT_FALSE(StyleControlIsOn(scene.Form, "cmbMarkerPattern"));
    EXPECT_TRUE(StyleControlIsOn(scene.Form, "cmbLineStyle"));
    EXPECT_FALSE(StyleControlIsOn(scene.Form, "btnLineColor"));
  }
  // The outline-bitmap rules: with an outline bitmap the outline colour and pattern of a bitmap
  // line are off.
  {
    StylePageScene scene;
    scene.Stored().Line()->SetOutlineBitmap(&bitmap);
    ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabLine));
    EXPECT_FALSE(StyleControlIsOn(scene.Form, "btnLineOutlineColor"));
    EXPECT_FALSE(StyleControlIsOn(scene.Form, "cmbLineOutlinePattern"));
    EXPECT_TRUE(StyleControlIsOn(scene.Form, "chkLineOutlineColor")) << "class N keeps the box on";
  }
  // Every row of every table names controls the dialog has, and its rule decides each of them.
  StylePageScene scene;
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabArea));
  for (TLegendEnablingTable table : {LegendLineEnabling, LegendAreaFillEnabling, LegendAreaOutlineEnabling, LegendMarkerEnabling})
    for (const TLegendEnablingRow &row : table)
      for (const QString &name : QString::fromLatin1(row.Controls).split(QLatin1Char(' ')))
        EXPECT_NE(scene.Form.findChild<QWidget *>(name), nullptr) << name.toStdString();
  struct RuleCase
  {
    TLegendStyleRule Rule;
    bool Ticked, OutlineBitmap, Enabled;
  };
  const RuleCase rules[] = {{lsrOff, false, false, false},
                            {lsrOn, true, true, true},
                            {lsrUnlessTicked, true, false, false},
                            {lsrUnlessTicked, false, true, true},
                            {lsrNoOutlineBitmap, true, false, true},
                            {lsrNoOutlineBitmap, false, true, false},
                            {lsrNoOutlineBitmapUnlessTicked, false, false, true},
                            {lsrNoOutlineBitmapUnlessTicked, true, false, false},
                            {lsrNoOutlineBitmapUnlessTicked, false, true, false}};
  for (const RuleCase &c : rules)
    EXPECT_EQ(LegendRuleEnables(c.Rule, c.Ticked, c.OutlineBitmap), c.Enabled) << int(c.Rule) << c.Ticked << c.OutlineBitmap;
}

TEST(StylePages, AnglesSizesAndUseRendererBoxes)
{
  StylePageScene scene;
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabLine));
  TvoxGISControlLegendForm &form = scene.Form;
  // 90 degrees is stored as pi/2 and shown again as 90.
  form.spnLineSymbolRotate->setText(QStringLiteral("90"));
  EXPECT_DOUBLE_EQ(scene.Edited().Line()->SymbolRotate(), std::numbers::pi / 2);
  form.actLineRead();
  EXPECT_EQ(form.spnLineSymbolRotate->text(), QStringLiteral("90"));
  // Angles outside -180..360, negative sizes and texts that do not read turn red and write nothing.
  const double rotate = scene.Edited().Line()->SymbolRotate();
  for (const char *text : {"361", "-181", "x"}) {
    form.spnLineSymbolRotate->setText(QLatin1String(text));
    EXPECT_FALSE(form.spnLineSymbolRotate->Valid()) << text;
    EXPECT_DOUBLE_EQ(scene.Edited().Line()->SymbolRotate(), rotate) << text;
  }
  const int32_t gap = scene.Edited().Line()->SymbolGap();
  for (const char *text : {"-5pt", "6000000000pt", "5q"}) {
    form.spnLineSymbolGap->setText(QLatin1String(text));
    EXPECT_EQ(scene.Edited().Line()->SymbolGap(), gap) << text;
  }
  // Sizes are written rounded half to even (at 64 pixels per inch 1 and 3 pixels are 22.5 and 67.5
  // twips).
  GisSetScreenPixelsPerInch(64);
  form.spnLineSymbolGap->setText(QStringLiteral("1px"));
  EXPECT_EQ(scene.Edited().Line()->SymbolGap(), 22);
  form.spnLineSymbolGap->setText(QStringLiteral("3px"));
  EXPECT_EQ(scene.Edited().Line()->SymbolGap(), 68);
  form.spnLineSymbolGap->setText(QStringLiteral("12pt"));
  EXPECT_EQ(scene.Edited().Line()->SymbolGap(), 240);
  GisSetScreenPixelsPerInch(0);
  // Ticking "Use renderer" for the width stores RENDER and turns its field button off.
  EXPECT_TRUE(form.fbLineWidth->isEnabled());
  form.chkLineWidth->setChecked(true);
  EXPECT_EQ(scene.Edited().Line()->Width(), GIS_RENDER_SIZE);
  EXPECT_FALSE(form.fbLineWidth->isEnabled());
  EXPECT_FALSE(form.spnLineWidth->isEnabled());
  form.chkLineColor->setChecked(true);
  EXPECT_EQ(scene.Edited().Line()->Color(), GIS_RENDER_COLOR);
  EXPECT_FALSE(form.fbLineColor->isEnabled());
  form.chkLineWidth->setChecked(false);
  EXPECT_NE(scene.Edited().Line()->Width(), GIS_RENDER_SIZE);
  // A stored RENDER value ticks the box when read.
  scene.Edited().Marker()->SetSize(GIS_RENDER_SIZE);
  form.actMarkerRead();
  EXPECT_TRUE(form.chkMarkerSize->isChecked());
}

TEST(StylePages, FieldButtonsBindTheirValuesAndShowMissingFieldsAsRead)
{
  StylePageScene scene;
  scene.Stored().Marker()->SizeEx()->SetField(QStringLiteral("GONE"));
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabMarker));
  TvoxGISControlLegendForm &form = scene.Form;
  form.show();
  // A binding to a field the layer lacks shows as read, and hides the size's spin edit.
  ASSERT_NE(form.fbMarkerSize->Panel(), nullptr);
  EXPECT_EQ(form.fbMarkerSize->Panel()->text(), QStringLiteral("fld:GONE"));
  EXPECT_FALSE(form.spnMarkerSize->isVisible());
  // A commit copies the button's field into the binding and updates the page.
  form.fbMarkerColor->Field()->SetField(QStringLiteral("COLOR"));
  form.fbMarkerColor->OnCommitClick(form.fbMarkerColor);
  EXPECT_EQ(scene.Edited().Marker()->ColorEx()->Field(), QStringLiteral("COLOR"));
  EXPECT_FALSE(form.btnMarkerColor->isVisible());
  form.fbMarkerColor->Field()->SetField(QString());
  form.fbMarkerColor->OnCommitClick(form.fbMarkerColor);
  EXPECT_EQ(scene.Edited().Marker()->ColorEx()->Field(), QString());
  EXPECT_TRUE(form.btnMarkerColor->isVisible());
}

TEST(StylePages, ReadThenUpdateKeepsEveryKeyAndEachControlChangesOnlyItsOwn)
{
  StyleFiles files;
  StylePageScene scene;
  // A section away from the defaults: pixel sizes, an angle of no whole degree, RENDER values,
  // a field binding, a bitmap read from a stream and a symbol.
  TGIS_ParamsSectionVector &stored = scene.Stored();
  stored.Line()->SetWidth(-3);
  stored.Line()->SetSymbolRotate(0.5);
  stored.Line()->SetColor(GIS_RENDER_COLOR);
  stored.Line()->SetOutlineStyle(psDash);
  stored.Area()->SetOutlineWidth(GIS_RENDER_SIZE);
  stored.Area()->SetSymbolRotate(-1.1);
  stored.Area()->SetOutlineSymbol(GlobalSymbolList()->Prepare(QStringLiteral(CARTEVA_TEST_FIXTURES "/legend/dashes.sym")));
  stored.Marker()->SetStyle(gisMarkerStyleTriangleLeft);
  stored.Marker()->SizeEx()->SetField(QStringLiteral("POP"));
  stored.Marker()->SetSmartSize(-1);
  stored.Render()->SetMinVal(0.125);
  stored.Render()->SetZones(3);
  stored.Render()->SetExpression(QStringLiteral("GIS_AREA"));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
  TGIS_Bitmap streamed;
  streamed.Assign(QImage::fromData(png));
  stored.Area()->SetBitmap(&streamed);
  ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
  const QString before = scene.IniText();
  for (void (TvoxGISControlLegendForm::*update)() :
       {&TvoxGISControlLegendForm::actRendererUpdate, &TvoxGISControlLegendForm::actLineUpdate,
        &TvoxGISControlLegendForm::actAreaUpdate, &TvoxGISControlLegendForm::actMarkerUpdate})
    (scene.Form.*update)();
  EXPECT_EQ(scene.IniText(), before);
  EXPECT_NE(scene.Edited().Area()->Bitmap(), nullptr);

  // One control at a time, each against a fresh dialog: its key alone changes.
  struct ControlCase
  {
    const char *Control;
    const char *Text; // typed into a spin edit or combo; empty: a check box is toggled
    int Index;        // for a drop-down list
    const char *Key;
    const char *Written;
  };
  const ControlCase cases[] = {
      {"cmbLineStyle", "", 3, "Line.Style", "DASHDOT"},
      {"spnLineWidth", "2pt", -1, "Line.Width", "40"},
      {"cmbLinePattern", "", 1, "Line.Pattern", "TRANSPARENT"},
      {"spnLineSymbolGap", "1pt", -1, "Line.SymbolGap", "20"},
      {"cmbLineOutlineStyle", "", 5, "Line.OutlineStyle", "CLEAR"},
      {"chkLineInLegend", "", -1, "Line.ShowLegend", nullptr},
      {"cmbLineSmartField", "POP", -1, "Line.SmartSizeEx.Field", "POP"},
      {"cmbAreaPattern", "", 7, "Area.Pattern", "DIAGCROSS"},
      {"spnAreaSymbolSize", "3pt", -1, "Area.SymbolSize", "60"},
      {"cmbAreaOutlinePattern", "", 2, "Area.OutlinePattern", "HORIZONTAL"},
      {"spnAreaOutlineSymbolGap", "1pt", -1, "Area.OutlineGap", "20"},
      {"chkAreaInLegend", "", -1, "Area.ShowLegend", nullptr},
      {"cmbMarkerStyle", "", 1, "Marker.Style", "CIRCLE"},
      {"spnMarkerSymbolRotate", "180", -1, "Marker.SymbolRotate", nullptr},
      {"cmbMarkerOutlinePattern", "", 4, "Marker.OutlinePattern", "FDIAGONAL"},
      {"spnMarkerSmartSize", "5pt", -1, "Marker.SmartSize", "100"},
      {"spnRendererRound", "2", -1, "Render.Round", "2"},
      {"spnRendererMaxVal", "7.5", -1, "Render.MaxVal", "7.5"},
      {"spnRendererExZones", "4", -1, "Render.ZonesEx", "4"},
      {"spnRendererEndSize", "10pt", -1, "Render.EndSize", "200"},
  };
  for (const ControlCase &c : cases) {
    SCOPED_TRACE(c.Control);
    StylePageScene fresh;
    ASSERT_TRUE(fresh.Form.Prepare(fresh.Layer, nullptr));
    const QStringList start = fresh.IniText().split(QStringLiteral("\r\n"));
    QWidget *control = fresh.Form.findChild<QWidget *>(QLatin1String(c.Control));
    ASSERT_NE(control, nullptr);
    if (auto *spin = dynamic_cast<TGIS_SpinEdit *>(control))
      spin->setText(QLatin1String(c.Text));
    else if (auto *box = dynamic_cast<QCheckBox *>(control))
      box->toggle();
    else if (auto *combo = dynamic_cast<QComboBox *>(control); combo && c.Index >= 0)
      combo->setCurrentIndex(c.Index);
    else if (combo)
      combo->setEditText(QLatin1String(c.Text));
    QStringList changed;
    const QStringList after = fresh.IniText().split(QStringLiteral("\r\n"));
    for (const QString &line : after)
      if (!start.contains(line))
        changed << line;
    ASSERT_EQ(changed.size(), 1) << changed.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(changed[0].startsWith(QLatin1String(c.Key) + QLatin1Char('='), Qt::CaseInsensitive))
        << changed[0].toStdString();
    if (c.Written) {
      EXPECT_EQ(changed[0].section(QLatin1Char('='), 1), QLatin1String(c.Written));
    }
  }
}

TEST(StylePages, TheRendererPageFollowsItsExpressionAndSharesItsDefaults)
{
  StylePageScene scene;
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabRenderer));
  TvoxGISControlLegendForm &form = scene.Form;
  form.show();
  // An expression of spaces counts as empty: the zone controls are off.
  form.cmbRendererExpression->setEditText(QStringLiteral("   "));
  EXPECT_FALSE(form.spnRendererZones->isEnabled());
  EXPECT_FALSE(form.spnRendererExZones->isEnabled());
  EXPECT_FALSE(form.spnRendererRound->isEnabled());
  form.cmbRendererExpression->setEditText(QStringLiteral("GIS_AREA"));
  EXPECT_TRUE(form.spnRendererZones->isEnabled());
  EXPECT_FALSE(form.spnRendererMinVal->isEnabled()) << "no zones yet";
  form.spnRendererZones->setText(QStringLiteral("5"));
  EXPECT_TRUE(form.spnRendererMinVal->isEnabled());
  EXPECT_FALSE(form.spnRendererExMinVal->isEnabled());
  EXPECT_EQ(scene.Edited().Render()->Expression(), QStringLiteral("GIS_AREA"));
  EXPECT_TRUE(form.lstParams->item(0)->text().contains(QStringLiteral("GIS_AREA"))) << "the section's row shows it";
  EXPECT_FALSE(form.gisPreview->isVisible());
  EXPECT_FALSE(form.PreviewPending()) << "no sample on the Renderer page";
  // A default colour picked on one tab shows on the other; a default size typed on one too.
  form.spnRendererExZones->setText(QStringLiteral("2"));
  AnswerColorDialog(form, QColor(0x11, 0x22, 0x33));
  form.btnRendererExDefaultColor->click();
  EXPECT_EQ(TvoxGISControlLegendForm::ColorOfButton(form.btnRendererDefaultColor), 0x332211u);
  EXPECT_EQ(scene.Edited().Render()->ColorDefault(), TColor(0x332211));
  form.spnRendererExDefaultSize->setText(QStringLiteral("7pt"));
  EXPECT_EQ(form.spnRendererDefaultSize->text(), QStringLiteral("7pt"));
  EXPECT_EQ(scene.Edited().Render()->SizeDefault(), 140);
  // An expression that does not prepare is red, and OK and Apply refuse it.
  form.cmbRendererExpression->setEditText(QStringLiteral("GIS_AREA = 'Fr"));
  EXPECT_FALSE(form.cmbRendererExpression->property("queryValid").toBool());
  form.btnApplyClick();
  form.btnOKClick();
  EXPECT_EQ(scene.Warnings.size(), 2);
  EXPECT_EQ(form.result(), 0);
  EXPECT_EQ(scene.Stored().Render()->Expression(), QString());
  form.cmbRendererExpression->setEditText(QStringLiteral("GIS_AREA * 2"));
  form.btnOKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(scene.Stored().Render()->Expression(), QStringLiteral("GIS_AREA * 2"));
  EXPECT_EQ(scene.Stored().Render()->Zones(), 5);
}

TEST(StylePages, ABitmapReadFromAStreamStaysUntilTheReaderReplacesIt)
{
  StyleFiles files;
  StylePageScene scene;
  QImage hatch(6, 6, QImage::Format_RGB32);
  hatch.fill(Qt::green);
  TGIS_Bitmap streamed;
  streamed.Assign(hatch);
  ASSERT_TRUE(streamed.Path().isEmpty());
  scene.Stored().Area()->SetBitmap(&streamed);
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabArea));
  TvoxGISControlLegendForm &form = scene.Form;
  AnswerColorDialog(form, Qt::yellow);
  form.btnAreaOutlineColor->click();
  EXPECT_EQ(scene.Edited().Area()->OutlineColor(), TColor(0x00FFFF));
  ASSERT_NE(scene.Edited().Area()->Bitmap(), nullptr) << "the outline edit keeps the fill bitmap";
  EXPECT_EQ(scene.Edited().Area()->Bitmap()->pixel(0, 0), hatch.pixel(0, 0));
  // The bitmap picker confirmed without a change keeps the bitmap; Reset there drops it.
  auto answerPicker = [](TvoxGISControlLegendForm &_form, bool _reset) {
    QTimer::singleShot(0, &_form, [_reset] {
      auto *picker = dynamic_cast<TGIS_ControlLegendBMP *>(QApplication::activeModalWidget());
      ASSERT_NE(picker, nullptr);
      if (_reset)
        picker->btnReset->click();
      picker->btnOK->click();
    });
    _form.btnAreaBitmap->click();
  };
  answerPicker(form, false);
  ASSERT_NE(scene.Edited().Area()->Bitmap(), nullptr);
  EXPECT_EQ(scene.Edited().Area()->Bitmap()->pixel(0, 0), hatch.pixel(0, 0));
  form.btnOKClick();
  ASSERT_NE(scene.Stored().Area()->Bitmap(), nullptr);
  StylePageScene reset;
  reset.Stored().Area()->SetBitmap(&streamed);
  ASSERT_TRUE(reset.Open(&TvoxGISControlLegendForm::tabArea));
  answerPicker(reset.Form, true);
  EXPECT_EQ(reset.Edited().Area()->Bitmap(), nullptr);

  // A file picked and then gone when Update loads it gives no bitmap; one that loads replaces it.
  StylePageScene picked;
  picked.Stored().Area()->SetBitmap(&streamed);
  ASSERT_TRUE(picked.Open(&TvoxGISControlLegendForm::tabArea));
  auto pickFile = [&](const QString &_path) {
    picked.Form.btnAreaBitmap->setToolTip(_path);
    picked.Form.btnAreaBitmap->setProperty("bitmapChanged", true);
    picked.Form.actAreaUpdate();
  };
  pickFile(files.Path("fill.png"));
  ASSERT_NE(picked.Edited().Area()->Bitmap(), nullptr);
  EXPECT_EQ(picked.Edited().Area()->Bitmap()->pixelColor(0, 0), QColor(Qt::red));
  EXPECT_FALSE(TvoxGISControlLegendForm::BitmapButtonChanged(picked.Form.btnAreaBitmap));
  pickFile(files.Path("vanished.png"));
  EXPECT_EQ(picked.Edited().Area()->Bitmap(), nullptr);
  pickFile(QString());
  EXPECT_EQ(picked.Edited().Area()->Bitmap(), nullptr) << "Reset";
}

TEST(StylePages, SymbolButtonsOfFilesThatGiveNoSymbolShowNone)
{
  StyleFiles files;
  QFile damaged(files.Path("damaged.svg"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("<svg");
  damaged.close();
  StylePageScene scene;
  ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabMarker));
  for (const QString &name : {files.Path("missing.svg"), files.Path("damaged.svg"), files.Path("notes.txt")}) {
    scene.Form.btnMarkerSymbol->setToolTip(name);
    scene.Form.actMarkerUpdate();
    EXPECT_EQ(scene.Edited().Marker()->Symbol(), nullptr) << name.toStdString();
    EXPECT_TRUE(scene.Warnings.isEmpty());
  }
  scene.Form.btnMarkerSymbol->setToolTip(QStringLiteral(CARTEVA_TEST_FIXTURES "/legend/star.svg"));
  scene.Form.actMarkerUpdate();
  EXPECT_NE(scene.Edited().Marker()->Symbol(), nullptr);
  EXPECT_FALSE(scene.Form.cmbMarkerStyle->isEnabled());
}

TEST(StylePages, TheSamplesDrawTheEditedStyle)
{
  // A line whose width uses the renderer is drawn 3 pixels wide across the diagonal.
  {
    StylePageScene scene;
    scene.Stored().Line()->SetWidth(GIS_RENDER_SIZE);
    scene.Stored().Line()->SetColor(0x0000FF);
    scene.Stored().Line()->SetOutlineWidth(0);
    ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabLine));
    scene.Form.show();
    const QImage picture = PreviewPicture(scene.Form, [](const QImage &_p) { return CountInRow(_p, _p.height() / 2, Qt::red) > 0; });
    EXPECT_TRUE(scene.Form.gisPreview->isVisible());
    auto *sampleLayer = dynamic_cast<TGIS_LayerVector *>(scene.Form.gisPreview->Items().front().get());
    ASSERT_NE(sampleLayer, nullptr);
    EXPECT_EQ(sampleLayer->Params()->Line()->Width(), -3);
    EXPECT_EQ(scene.Edited().Line()->Width(), GIS_RENDER_SIZE) << "the section keeps RENDER";
    // A row crosses the diagonal over the width times the square root of 2 (3 pixels: 4 or 5; the
    // default 1 pixel would give 1 or 2, the renderer's own size fills the preview).
    EXPECT_NEAR(CountInRow(picture, picture.height() / 2, Qt::red), 3 * std::numbers::sqrt2, 1);
  }
  // A section visible only below 1:10000 is drawn whatever the map's scale; the diamond takes the
  // fill colour, and the frame square stays hidden.
  {
    StylePageScene scene;
    scene.Stored().SetMaxScale(1.0 / 10000);
    scene.Stored().Area()->SetColor(0x00FF00);
    ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabArea));
    scene.Form.show();
    auto centre = [](const QImage &_p) { return _p.pixelColor(_p.width() / 2, _p.height() / 2); };
    QImage picture = PreviewPicture(scene.Form, [&](const QImage &_p) { return centre(_p) == QColor(0, 255, 0); });
    EXPECT_EQ(centre(picture), QColor(0, 255, 0));
    EXPECT_NE(picture.pixelColor(3, 3), QColor(0, 255, 0)) << "the frame square is hidden";
    AnswerColorDialog(scene.Form, QColor(200, 10, 30));
    scene.Form.btnAreaColor->click();
    picture = PreviewPicture(scene.Form, [&](const QImage &_p) { return centre(_p) == QColor(200, 10, 30); });
    EXPECT_EQ(centre(picture), QColor(200, 10, 30));
    // The Renderer page hides the preview.
    scene.Form.pagMain->setCurrentWidget(scene.Form.tabRenderer);
    EXPECT_FALSE(scene.Form.gisPreview->isVisible());
  }
  // A marker whose size uses the renderer is drawn 5 pixels wide.
  {
    StylePageScene scene;
    scene.Stored().Marker()->SetSize(GIS_RENDER_SIZE);
    scene.Stored().Marker()->SetColor(0xFF0000);
    scene.Stored().Marker()->SetOutlineWidth(0);
    ASSERT_TRUE(scene.Open(&TvoxGISControlLegendForm::tabMarker));
    scene.Form.show();
    const QImage picture = PreviewPicture(scene.Form, [](const QImage &_p) { return CountInRow(_p, _p.height() / 2, Qt::blue) > 0; });
    EXPECT_NEAR(CountInRow(picture, picture.height() / 2, Qt::blue), 5, 1);
  }
}

// The sample countries restyled through the legend: a fill colour chosen on the Area page and
// confirmed with OK shows inside Brazil on the map and is the layer's Area.Color key.
TEST(StylePages, ANewFillColourOfTheCountriesShowsOnTheMapAfterOk)
{
  RegisterBuiltinLayerKinds();
  TGIS_ViewerBmp viewer(800, 500);
  viewer.Add(CreateLayerForPath(QStringLiteral("countries"),
                                QStringLiteral(CARTEVA_TEST_FIXTURES "/../../data/naturalearth/countries.shp")));
  ASSERT_EQ(viewer.Items().size(), 1u);
  viewer.RecalcExtent();
  viewer.FullExtent();
  TGIS_LayerAbstract *countries = viewer.Items().front().get();
  QObject owner;
  auto *legend = new TvoxGISControlLegend(&owner);
  legend->CreateWnd();
  legend->SetGIS_Viewer(&viewer);
  const QColor chosen(250, 120, 10);
  bool onAreaPage = false;
  QTimer driver;
  driver.setInterval(10);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto *form = dynamic_cast<TvoxGISControlLegendForm *>(QApplication::activeModalWidget());
    if (!form)
      return;
    driver.stop();
    onAreaPage = form->pagMain->currentWidget() == form->tabArea;
    AnswerColorDialog(*form, chosen);
    form->btnAreaColor->click();
    form->chkAreaInLegend->setChecked(true);
    form->btnOK->click();
  });
  driver.start();
  legend->ShowLayerPropertiesDialog(countries);
  driver.stop();
  EXPECT_TRUE(onAreaPage) << "the countries open on the Area page";

  auto *section = dynamic_cast<TGIS_ParamsSectionVector *>(countries->ParamsList()->GetItem(0));
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->Area()->Color(), TColor(10 << 16 | 120 << 8 | 250));
  TStringList text;
  countries->ParamsList()->SaveToStrings(text);
  EXPECT_TRUE(text.Text().contains(QStringLiteral("Area.Color=$A78FA"), Qt::CaseInsensitive)) << text.Text().toStdString();
  viewer.Draw();
  const TPoint inBrazil = viewer.MapToScreen(TGIS_Point{-52, -10});
  const QImage &map = viewer.Bitmap()->Image();
  ASSERT_TRUE(map.rect().contains(inBrazil.X, inBrazil.Y));
  EXPECT_EQ(map.pixelColor(inBrazil.X, inBrazil.Y).rgb() & 0xFFFFFF, chosen.rgb() & 0xFFFFFF);
  // The legend's value row of the countries shows the colour in its sample.
  QCoreApplication::processEvents();
  ASSERT_GE(legend->topLevelItemCount(), 1);
  auto *layerItem = dynamic_cast<TLayerItem *>(static_cast<TvoxLegendNode *>(legend->topLevelItem(0))->Data());
  ASSERT_NE(layerItem, nullptr);
  TvoxLegendNode *layerNode = layerItem->LegendNode();
  TValueItem *valueRow = nullptr;
  for (int i = 0; layerNode && i < layerNode->childCount() && !valueRow; ++i)
    valueRow = dynamic_cast<TValueItem *>(layerNode->ChildNode(i)->Data());
  ASSERT_NE(valueRow, nullptr);
  ASSERT_NE(valueRow->GISMetafile(), nullptr);
  QImage sample(16, 16, QImage::Format_ARGB32);
  sample.fill(Qt::transparent);
  QPainter painter(&sample);
  valueRow->GISMetafile()->Metafile()->play(&painter);
  painter.end();
  int filled = 0;
  for (int y = 0; y < sample.height(); ++y)
    for (int x = 0; x < sample.width(); ++x)
      filled += (sample.pixel(x, y) & 0xFFFFFF) == (chosen.rgb() & 0xFFFFFF) ? 1 : 0;
  EXPECT_GT(filled, 40);
  delete legend;
}
