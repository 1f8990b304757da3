// The Label page of the layer-properties dialog: the text a section writes at its shapes (from a
// field or a fixed value), its font, box, position, alignment, outline and smart size.
#include "ui/legend/voxGISControlLegendForm.h"

#include "gis/core/GisResource.h"
#include "gis/core/GisTypesUI.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "ui/legend/GisFieldButton.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxLegendStyleControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace {

// The alignment radio buttons in the order of the stored alignments, with their captions.
struct TLabelAlignmentRadio
{
  const char *Name;
  TGIS_MessageId Caption;
};
// The index in this table is the stored alignment number: actLabelRead checks the button with that
// index and actLabelUpdate casts the index back. Reordering the lines would change what is stored,
// and a new line also needs the loops' limit of 5 raised.
const TLabelAlignmentRadio LabelAlignmentRadios[] = {
    {"rdbLabelAlignmentSingleLine", GIS_RS_LEGEND_PRM_SINGLELINE},
    {"rdbLabelAlignmentLeftJustify", GIS_RS_LEGEND_PRM_LEFTJUSTIFY},
    {"rdbLabelAlignmentCenter", GIS_RS_LEGEND_PRM_CENTER},
    {"rdbLabelAlignmentRightJustify", GIS_RS_LEGEND_PRM_RIGHTJUSTIFY},
    {"rdbLabelAlignmentFollow", GIS_RS_LEGEND_PRM_FOLLOW},
};
// Must stay the place of the Follow line in the table above.
const int LabelFollowIndex = 4;
// Counted from 0 like chkLabelPosition: 4 / 3 is row 1 and 4 % 3 is column 1, the middle of the
// square, whose caption is 5.
const int LabelMiddleCentreIndex = 4;
const TGIS_LabelPosition LabelFlowBit = gisLabelPositionFlow;

// The font's face, size and style as the toolkit's font; the colour travels beside it.
QFont LabelQFontOf(const TFont &_font)
{
  QFont font(_font.Name());
  // A point size must be positive, so for zero or less the toolkit's default size stays.
  if (_font.Size() > 0)
    font.setPointSize(_font.Size());
  font.setBold(_font.Style().testFlag(fsBold));
  font.setItalic(_font.Style().testFlag(fsItalic));
  font.setUnderline(_font.Style().testFlag(fsUnderline));
  font.setStrikeOut(_font.Style().testFlag(fsStrikeOut));
  return font;
}

// The stored font with the face, size and style of the button's font and the button's colour;
// what the toolkit's font does not hold (resolution, character set, pitch) stays as stored.
TFont LabelTFontOf(const QFont &_shown, TColor _color, const TFont &_stored)
{
  TFont font;
  font.Assign(_stored);
  font.SetName(_shown.family());
  // pointSize is -1 for a font sized in pixels, and such a font leaves the stored size alone.
  if (_shown.pointSize() > 0 && _shown.pointSize() != _stored.Size())
    font.SetSize(_shown.pointSize());
  // The style set starts empty, so a style switched off in the button's font is removed from the
  // stored one too.
  TFontStyles style;
  style.setFlag(fsBold, _shown.bold());
  style.setFlag(fsItalic, _shown.italic());
  style.setFlag(fsUnderline, _shown.underline());
  style.setFlag(fsStrikeOut, _shown.strikeOut());
  font.SetStyle(style);
  font.SetColor(_color);
  return font;
}

// Colour 0 cannot be told from "no colour" by the style model.
const TColor LabelFontBlack = 0x010101;

} // namespace

// Creates the controls of the four tabs without captions for the groups and check boxes made here,
// which actLabelSetup supplies. The fill, outline and smart size controls come from the groups in
// LabelControls(), which also read and write their own part of the labels.
QWidget *TvoxGISControlLegendForm::BuildLabelPage()
{
  auto *page = new QWidget;
  // The tab order is relied on: the tabs are fetched by index below, and actLabelSetup lists their
  // captions in the same order.
  pagLabel = MakeLegendPageTabs(page, "Label", {"Label", "Position", "Outline", "Smart"});
  QWidget *label = pagLabel->widget(0);
  QWidget *position = pagLabel->widget(1);

  // The label itself.
  cmbLabelField = MakeLegendFieldCombo(label, "cmbLabelField");
  edtLabelValue = new QLineEdit(label);
  edtLabelValue->setObjectName(QStringLiteral("edtLabelValue"));
  // A value is kept as long as it comes (the edit's own limit would cut it).
  edtLabelValue->setMaxLength(std::numeric_limits<int>::max());
  btnLabelFont = MakeLegendStyleButton(label, "btnLabelFont");
  fbLabelFontColor = MakeLegendFieldButton(label, "fbLabelFontColor");
  spnLabelWidth = MakeLegendSizeSpin(label, "spnLabelWidth");
  spnLabelHeight = MakeLegendSizeSpin(label, "spnLabelHeight");
  LabelControls().Paint.Make(label, "Label");
  spnLabelRotate = MakeLegendAngleSpin(label, "spnLabelRotate");
  fbLabelRotate = MakeLegendFieldButton(label, "fbLabelRotate");
  chkLabelAllocator = new QCheckBox(label);
  chkLabelAllocator->setObjectName(QStringLiteral("chkLabelAllocator"));
  chkLabelDuplicates = new QCheckBox(label);
  chkLabelDuplicates->setObjectName(QStringLiteral("chkLabelDuplicates"));
  chkLabelInLegend = MakeLegendInLegendBox(label, "chkLabelInLegend");
  chkLabelVisible = new QCheckBox(label);
  chkLabelVisible->setObjectName(QStringLiteral("chkLabelVisible"));
  TLegendStyleGrid labelGrid(label);
  labelGrid.Row("lblLabelField", GIS_RS_LEGEND_PRM_FIELD, cmbLabelField);
  labelGrid.Row("lblLabelValue", GIS_RS_LEGEND_PRM_VALUE, edtLabelValue);
  labelGrid.Row("lblLabelFont", GIS_RS_LEGEND_PRM_FONT, btnLabelFont, nullptr, fbLabelFontColor);
  labelGrid.Row("lblLabelWidth", GIS_RS_LEGEND_PRM_WIDTH, spnLabelWidth);
  labelGrid.Row("lblLabelHeight", GIS_RS_LEGEND_PRM_HEIGHT, spnLabelHeight);
  LabelControls().Paint.AddRows(labelGrid, "Label");
  labelGrid.Row("lblLabelRotate", GIS_RS_LEGEND_PRM_LABELROTATE, spnLabelRotate, nullptr, fbLabelRotate);
  labelGrid.Wide(chkLabelAllocator);
  labelGrid.Wide(chkLabelDuplicates);
  labelGrid.Wide(chkLabelInLegend);
  labelGrid.Wide(chkLabelVisible);
  labelGrid.Finish();

  // Position boxes in a square, the flow box and the field button beside; alignments below.
  auto *positionGroup = new QGroupBox(position);
  positionGroup->setObjectName(QStringLiteral("grpLabelPosition"));
  grpLabelPosition = positionGroup;
  auto *positionGrid = new QGridLayout(positionGroup);
  for (int i = 0; i < 9; ++i) {
    // The ampersand makes the digit a keyboard shortcut. Box i stands at row i / 3 and column i %
    // 3, so i = 5 is captioned 6 and ends the middle row.
    chkLabelPosition[i] = new QCheckBox(QStringLiteral("&%1").arg(i + 1), positionGroup);
    chkLabelPosition[i]->setObjectName(QStringLiteral("chkLabelPosition%1").arg(i + 1));
    positionGrid->addWidget(chkLabelPosition[i], i / 3, i % 3);
  }
  chkLabelPositionFLOW = new QCheckBox(positionGroup);
  chkLabelPositionFLOW->setObjectName(QStringLiteral("chkLabelPositionFLOW"));
  positionGrid->addWidget(chkLabelPositionFLOW, 3, 0, 1, 3);
  fbLabelPosition = MakeLegendFieldButton(position, "fbLabelPosition");
  auto *alignmentGroup = new QGroupBox(position);
  alignmentGroup->setObjectName(QStringLiteral("grpLabelAlignment"));
  grpLabelAlignment = alignmentGroup;
  auto *alignmentColumn = new QVBoxLayout(alignmentGroup);
  for (int i = 0; i < 5; ++i) {
    // The common parent makes the five buttons exclude one another, so checking one clears the
    // last choice.
    rdbLabelAlignment[i] = new QRadioButton(alignmentGroup);
    rdbLabelAlignment[i]->setObjectName(QLatin1String(LabelAlignmentRadios[i].Name));
    alignmentColumn->addWidget(rdbLabelAlignment[i]);
  }
  auto *positionLayout = new QGridLayout(position);
  positionLayout->addWidget(positionGroup, 0, 0);
  positionLayout->addWidget(fbLabelPosition, 0, 1, Qt::AlignTop);
  positionLayout->addWidget(alignmentGroup, 1, 0);
  positionLayout->setRowStretch(2, 1);
  positionLayout->setColumnStretch(2, 1);

  LabelControls().Outline.Build(pagLabel->widget(2), "Label");
  LabelControls().SmartSize.Make(pagLabel->widget(3), "Label");

  ConnectStylePage(page, &TvoxGISControlLegendForm::actLabelUpdate);
  // The section is fetched by a lambda at the time of use, so a later change of pParamsVec is
  // picked up. The second lambda runs the page's normal update.
  ConnectLegendFieldButtons(page, LegendLabelFieldButtons, [this] { return pParamsVec; }, [this] { actLabelUpdate(); });
  return page;
}

void TvoxGISControlLegendForm::actLabelSetup()
{
  SetLegendTabTexts(pagLabel, {GIS_RS_LEGEND_TAB_LABEL, GIS_RS_LEGEND_TAB_POSITION, GIS_RS_LEGEND_TAB_OUTLINE,
                               GIS_RS_LEGEND_TAB_SMART});
  // Both members were created as QGroupBox in BuildLabelPage, which must have run before this; the
  // cast only gives access to the title.
  static_cast<QGroupBox *>(grpLabelPosition)->setTitle(GisLocalizedText(GIS_RS_LEGEND_PRM_POSITION));
  static_cast<QGroupBox *>(grpLabelAlignment)->setTitle(GisLocalizedText(GIS_RS_LEGEND_PRM_ALIGNMENT));
  chkLabelPositionFLOW->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_FLOW));
  for (int i = 0; i < 5; ++i)
    rdbLabelAlignment[i]->setText(GisLocalizedText(LabelAlignmentRadios[i].Caption));
  chkLabelAllocator->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_AVOIDOVERLAP));
  chkLabelDuplicates->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_AVOIDDUPLICATES));
  chkLabelVisible->setText(GisLocalizedText(GIS_RS_LEGEND_PRM_VISIBLE));
}

// The loader mirrors the writer in actLabelUpdate. A setting added to one has to be added to the
// other, or an update would store a control that was never loaded.
void TvoxGISControlLegendForm::actLabelRead()
{
  ReadStylePage(
      [this](TGIS_ParamsSectionVector &_section) {
        TGIS_ParamsLabel &labels = *_section.Labels();
        ShowLegendSize(spnLabelWidth, labels.Width());
        ShowLegendSize(spnLabelHeight, labels.Height());
        LabelControls().Read(labels);
        const TFont &font = labels.Font();
        SetFontButton(btnLabelFont, LabelQFontOf(font));
        // The toolkit's font carries no colour, so the colour is kept as a property of the button,
        // where actLabelUpdate picks it up. A stored 0 becomes 0x010101 here, and the next update
        // writes that value back.
        btnLabelFont->setProperty("styleFontColor", qulonglong(font.Color() == 0 ? LabelFontBlack : font.Color()));
        cmbLabelField->setEditText(labels.Field());
        edtLabelValue->setText(labels.Value());
        ShowLegendAngle(spnLabelRotate, labels.Rotate());
        // Bit i belongs to box i + 1: a stored 0x11 has bits 0 and 4 set and checks boxes 1 and 5.
        // Each box is set on or off, so nothing remains from the section shown before.
        const TGIS_LabelPositions positions = labels.Position();
        for (int i = 0; i < 9; ++i)
          chkLabelPosition[i]->setChecked(positions.testFlag(TGIS_LabelPosition(1u << i)));
        chkLabelPositionFLOW->setChecked(positions.testFlag(LabelFlowBit));
        const int alignment = int(labels.Alignment());
        // Only the values 0 to 4 have a button; the test keeps any other value from indexing past
        // the array.
        if (alignment >= 0 && alignment < 5)
          rdbLabelAlignment[alignment]->setChecked(true);
        chkLabelAllocator->setChecked(labels.Allocator());
        // The box asks to avoid duplicates while the section stores whether they are allowed, so
        // the value is inverted here and inverted back in actLabelUpdate.
        chkLabelDuplicates->setChecked(!labels.Duplicates());
        chkLabelVisible->setChecked(labels.Visible());
      },
      &TvoxGISControlLegendForm::actLabelUpdate);
}

// The first callback moves the controls into the section; the second brings the field buttons and
// the enabled states in line with it.
void TvoxGISControlLegendForm::actLabelUpdate()
{
  UpdateStylePage(
      [this](TGIS_ParamsSectionVector &_section) {
        TGIS_ParamsLabel &labels = *_section.Labels();
        // An editor that yields no value leaves the stored width as it is. The height and the
        // rotation follow the same rule.
        if (const auto width = LegendSizeOf(spnLabelWidth))
          labels.SetWidth(*width);
        if (const auto height = LegendSizeOf(spnLabelHeight))
          labels.SetHeight(*height);
        LabelControls().Update(labels);
        // Until a colour has been put on the button the property is invalid, and LabelFontBlack is
        // used instead.
        const QVariant fontColor = btnLabelFont->property("styleFontColor");
        labels.SetFont(LabelTFontOf(FontOfButton(btnLabelFont),
                                    fontColor.isValid() ? TColor(fontColor.toULongLong()) : LabelFontBlack, labels.Font()));
        labels.SetField(cmbLabelField->currentText());
        labels.SetValue(edtLabelValue->text());
        if (const auto rotate = LegendAngleOf(spnLabelRotate))
          labels.SetRotate(*rotate);
        // The set is built from nothing, so clearing a box removes its bit. Boxes 1 and 5 give
        // 0x01 | 0x10 = 0x11, and with no box checked an empty set is stored.
        TGIS_LabelPositions positions;
        for (int i = 0; i < 9; ++i)
          if (chkLabelPosition[i]->isChecked())
            positions |= TGIS_LabelPosition(1u << i);
        if (chkLabelPositionFLOW->isChecked())
          positions |= LabelFlowBit;
        labels.SetPosition(positions);
        // The index of the checked button is the alignment number. If no button is checked, the
        // stored alignment stays.
        for (int i = 0; i < 5; ++i)
          if (rdbLabelAlignment[i]->isChecked()) {
            labels.SetAlignment(TGIS_LabelAlignment(i));
            break;
          }
        labels.SetAllocator(chkLabelAllocator->isChecked());
        labels.SetDuplicates(!chkLabelDuplicates->isChecked());
        labels.SetVisible(chkLabelVisible->isChecked());
      },
      [this](TGIS_ParamsSectionVector &_section) {
        CheckLegendFieldButtons(tabLabel, LegendLabelFieldButtons, _section);
        EnableLabelControls();
      });
}

// Needs pParamsVec to be set. Field, value, alignment and bitmaps are read from the section and
// not from the controls, so a change counts only once it has been written there.
void TvoxGISControlLegendForm::EnableLabelControls()
{
  TGIS_ParamsLabel &labels = *pParamsVec->Labels();
  // Either a field or a fixed value gives the label its text. Without both, everything handled
  // below is disabled except the field and value rows.
  const bool text = !labels.Field().isEmpty() || !labels.Value().isEmpty();
  const bool notFollow = labels.Alignment() != gisLabelAlignmentFollow;
  auto *vector = dynamic_cast<TGIS_LayerVector *>(objLayer);
  // The supported shapes are a set with one bit for each shape type, so 1 shifted by the arc type
  // tests for arcs. If objLayer is null or not a vector layer, the cast gives null and arcs is
  // false.
  const bool arcs = vector && (vector->SupportedShapes() & (TGIS_ShapeSet(1) << unsigned(gisShapeTypeArc))) != 0;
  const bool noBitmap = labels.Bitmap() == nullptr;
  const bool noOutlineBitmap = labels.OutlineBitmap() == nullptr;
  // Takes object names separated by spaces and finds them at any depth below tabLabel. A name
  // without a control is skipped silently, so a misspelt name leaves its control in its former
  // state.
  auto enable = [this](const char *_names, bool _enabled) {
    for (const QString &name : QString::fromLatin1(_names).split(QLatin1Char(' '), Qt::SkipEmptyParts))
      if (auto *control = tabLabel->findChild<QWidget *>(name))
        control->setEnabled(_enabled);
  };
  // With Follow chosen, the middle box is the only one of the nine that stays usable; with another
  // alignment all nine need only a text.
  for (int i = 0; i < 9; ++i)
    chkLabelPosition[i]->setEnabled(i == LabelMiddleCentreIndex ? text : text && notFollow);
  chkLabelPositionFLOW->setEnabled(text);
  enable("fbLabelPosition fbLabelFontColor", text && notFollow);
  // A field button is usable only while the check box of the same setting is clear. The outline
  // colour and outline width repeat the rule.
  fbLabelColor->setEnabled(text && notFollow && !chkLabelColor->isChecked());
  fbLabelOutlineColor->setEnabled(text && notFollow && !chkLabelOutlineColor->isChecked());
  fbLabelOutlineWidth->setEnabled(text && notFollow && !chkLabelOutlineWidth->isChecked());
  // Follow also needs a layer that can hold arcs; the other four need only a text.
  for (int i = 0; i < 5; ++i)
    rdbLabelAlignment[i]->setEnabled(i == LabelFollowIndex ? text && arcs : text);
  // These depend on the text alone. chkLabelOutlineWidth must be among them: it locks the width
  // row further down and has to stay usable to unlock it.
  enable("chkLabelAllocator chkLabelDuplicates lblLabelWidth spnLabelWidth lblLabelHeight spnLabelHeight "
         "lblLabelBitmap btnLabelBitmap lblLabelFont btnLabelFont lblLabelOutlineStyle cmbLabelOutlineStyle "
         "lblLabelOutlineBitmap btnLabelOutlineBitmap chkLabelOutlineWidth lblLabelSmartField cmbLabelSmartField "
         "chkLabelInLegend chkLabelVisible lblLabelRotate spnLabelRotate fbLabelRotate",
         text);
  // A bitmap shuts off both the colour and the pattern. chkLabelColor is handled in the next call,
  // without a test on itself, because ticking it would otherwise disable it and it could not be
  // cleared again.
  enable("lblLabelColor btnLabelColor", text && noBitmap && !chkLabelColor->isChecked());
  enable("chkLabelColor lblLabelPattern cmbLabelPattern", text && noBitmap);
  // A typed value closes the field row. The value row stays open in every case, so the value can
  // be cleared to get the field back.
  enable("lblLabelField cmbLabelField", edtLabelValue->text().isEmpty());
  enable("lblLabelValue edtLabelValue", true);
  enable("lblLabelOutlineWidth spnLabelOutlineWidth", text && !chkLabelOutlineWidth->isChecked());
  // With a text, no outline bitmap and chkLabelOutlineColor ticked, the colour row is disabled
  // while the check box and the pattern in the next call stay enabled.
  enable("lblLabelOutlineColor btnLabelOutlineColor", text && noOutlineBitmap && !chkLabelOutlineColor->isChecked());
  enable("chkLabelOutlineColor lblLabelOutlinePattern cmbLabelOutlinePattern", text && noOutlineBitmap);
  // Besides a text, the size row needs the smart size group to report that a size applies.
  enable("lblLabelSmartSize spnLabelSmartSize", text && LabelControls().SmartSize.SizeApplies());
}
