// Every control of the Line, Area, Marker and Label pages of the layer-properties dialog writes its
// own style key and nothing else, and the page shows again, when read, what the control wrote.

#include "tests/ui/legend/LegendTestSupport.h"

#include "gis/render/GisParamsList.h"
#include "gis/vector/GisLayerVector.h"
#include "platform/rtl/StringList.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/voxGISControlLegendForm.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <vector>

namespace {

// A layer of points, arcs and polygons whose dialog shows every style page.
struct BindingScene : LegendStylePageScene
{
  // The shape type numbers are bit positions in the set, so the three shifted ones are joined with
  // or.
  BindingScene()
      : LegendStylePageScene(QStringLiteral("bound"), (TGIS_ShapeSet(1) << unsigned(gisShapeTypePoint)) |
                                                          (TGIS_ShapeSet(1) << unsigned(gisShapeTypeArc)) |
                                                          (TGIS_ShapeSet(1) << unsigned(gisShapeTypePolygon)))
  {
  }
  // Saves the form's working copy, not the layer's own parameters, so an edit shows here before OK
  // or Apply. Each key stands on a line of its own, which lets the test compare two states line by
  // line.
  QStringList IniLines()
  {
    TStringList text;
    Form.WorkingCopy()->SaveToStrings(text);
    return text.Text().split(QStringLiteral("\r\n"));
  }
};

// What a control is set to: a spin edit's or an editable combo's text, a drop-down list's index, a
// line edit's text, "toggle" for a check box, "#rrggbb" for a colour button, a file for a bitmap
// (.png, from the temporary folder) or a symbol (.svg, from the fixtures) button.
void SetControl(QWidget *_control, const QString &_value, const QTemporaryDir &_files)
{
  // The kinds are tried from special to general: a spin edit must be caught here before the
  // QLineEdit branch can see it. An editable combo takes text, any other combo takes the value as
  // an index.
  if (auto *spin = dynamic_cast<TGIS_SpinEdit *>(_control))
    spin->setText(_value);
  else if (auto *box = dynamic_cast<QCheckBox *>(_control))
    box->toggle();
  else if (auto *combo = dynamic_cast<QComboBox *>(_control); combo && combo->isEditable())
    combo->setEditText(_value);
  else if (combo)
    combo->setCurrentIndex(_value.toInt());
  else if (auto *edit = dynamic_cast<QLineEdit *>(_control))
    edit->setText(_value);
  else if (auto *button = dynamic_cast<QPushButton *>(_control); button && _value.startsWith(QLatin1Char('#'))) {
    const QColor color(_value);
    // Packs red into the lowest byte and blue into the third, the order of a TColor: "#123456"
    // becomes 0x563412.
    TvoxGISControlLegendForm::SetColorButton(button, uint32_t(color.red() | color.green() << 8 | color.blue() << 16));
  } else if (button && _value.endsWith(QLatin1String(".png"))) {
    // A bitmap button carries its file as the tool tip. The property marks that path as a new
    // choice for the page's Update to load; a symbol button, in the last branch, needs the path
    // alone.
    button->setToolTip(_files.filePath(_value));
    button->setProperty("bitmapChanged", true);
  } else if (button)
    button->setToolTip(QStringLiteral(CARTEVA_TEST_FIXTURES "/legend/") + _value);
}

// What a control shows, in one text for every kind.
QString ShownBy(const QWidget *_control)
{
  // Compares the number, not the text, because reading the page rewrites the text in the edit's
  // own format: "7pt" comes back as "7.0pt", and both are 140 twips. The six significant digits of
  // QString::number also absorb the rounding of an angle that goes to radians and back.
  if (auto *spin = dynamic_cast<const TGIS_SpinEdit *>(_control))
    return QString::number(spin->Value());
  if (auto *box = dynamic_cast<const QCheckBox *>(_control))
    return box->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
  if (auto *combo = dynamic_cast<const QComboBox *>(_control))
    return combo->isEditable() ? combo->currentText() : QString::number(combo->currentIndex());
  if (auto *edit = dynamic_cast<const QLineEdit *>(_control))
    return edit->text();
  // Joins the file and the colour, so one text covers colour, bitmap and symbol buttons alike.
  if (auto *button = dynamic_cast<const QPushButton *>(_control))
    return button->toolTip() + QLatin1Char('|') + QString::number(TvoxGISControlLegendForm::ColorOfButton(button));
  // Two null strings compare equal, so a new kind of control needs its own branch here as well as
  // in SetControl.
  return {};
}

// One row of the table. The value must differ from what the control holds after Prepare; otherwise
// no line changes and the test fails for that row.
struct ControlBinding
{
  const char *Control;
  // Read according to the control's kind: "2" is an index for a drop-down list, but would be typed
  // text for a spin edit.
  const char *Value;
  const char *Key;
};

// The page's two methods are kept as member pointers, so the table can be static while each row
// runs them on a dialog of its own.
struct PageBindings
{
  void (TvoxGISControlLegendForm::*Read)();
  void (TvoxGISControlLegendForm::*Update)();
  std::vector<ControlBinding> Controls;
};

// A check box shares its key with the edit or button beside it, since ticking it stores the
// renderer's value in the same place: spnLineWidth and chkLineWidth both write Line.Width. Key
// names do not always follow control names, as spnAreaOutlineSymbolGap writes Area.OutlineGap. A
// control added to one of these pages needs a row here.
const PageBindings BoundPages[] = {
    {&TvoxGISControlLegendForm::actLineRead,
     &TvoxGISControlLegendForm::actLineUpdate,
     {{"cmbLineStyle", "2", "Line.Style"},
      {"spnLineWidth", "7pt", "Line.Width"},
      {"chkLineWidth", "toggle", "Line.Width"},
      {"btnLineColor", "#123456", "Line.Color"},
      {"chkLineColor", "toggle", "Line.Color"},
      {"btnLineBitmap", "fill.png", "Line.Bitmap"},
      {"cmbLinePattern", "3", "Line.Pattern"},
      {"btnLineSymbol", "star.svg", "Line.Symbol"},
      {"spnLineSymbolGap", "3pt", "Line.SymbolGap"},
      {"spnLineSymbolRotate", "45", "Line.SymbolRotate"},
      {"cmbLineOutlineStyle", "2", "Line.OutlineStyle"},
      {"spnLineOutlineWidth", "9pt", "Line.OutlineWidth"},
      {"chkLineOutlineWidth", "toggle", "Line.OutlineWidth"},
      {"btnLineOutlineColor", "#654321", "Line.OutlineColor"},
      {"chkLineOutlineColor", "toggle", "Line.OutlineColor"},
      {"btnLineOutlineBitmap", "fill.png", "Line.OutlineBitmap"},
      {"cmbLineOutlinePattern", "4", "Line.OutlinePattern"},
      {"spnLineSmartSize", "11pt", "Line.SmartSize"},
      {"cmbLineSmartField", "POP", "Line.SmartSizeEx.Field"},
      {"chkLineInLegend", "toggle", "Line.ShowLegend"}}},
    {&TvoxGISControlLegendForm::actAreaRead,
     &TvoxGISControlLegendForm::actAreaUpdate,
     {{"btnAreaColor", "#123456", "Area.Color"},
      {"chkAreaColor", "toggle", "Area.Color"},
      {"btnAreaBitmap", "fill.png", "Area.Bitmap"},
      {"cmbAreaPattern", "3", "Area.Pattern"},
      {"btnAreaSymbol", "star.svg", "Area.Symbol"},
      {"spnAreaSymbolGap", "3pt", "Area.SymbolGap"},
      {"spnAreaSymbolRotate", "45", "Area.SymbolRotate"},
      {"spnAreaSymbolSize", "5pt", "Area.SymbolSize"},
      {"cmbAreaOutlineStyle", "2", "Area.OutlineStyle"},
      {"spnAreaOutlineWidth", "9pt", "Area.OutlineWidth"},
      {"chkAreaOutlineWidth", "toggle", "Area.OutlineWidth"},
      {"btnAreaOutlineColor", "#654321", "Area.OutlineColor"},
      {"chkAreaOutlineColor", "toggle", "Area.OutlineColor"},
      {"btnAreaOutlineBitmap", "fill.png", "Area.OutlineBitmap"},
      {"cmbAreaOutlinePattern", "4", "Area.OutlinePattern"},
      {"btnAreaOutlineSymbol", "star.svg", "Area.OutlineSymbol"},
      {"spnAreaOutlineSymbolGap", "4pt", "Area.OutlineGap"},
      {"spnAreaOutlineSymbolRotate", "30", "Area.OutlineRotate"},
      {"spnAreaSmartSize", "11pt", "Area.SmartSize"},
      {"cmbAreaSmartField", "POP", "Area.SmartSizeEx.Field"},
      {"chkAreaInLegend", "toggle", "Area.ShowLegend"}}},
    {&TvoxGISControlLegendForm::actMarkerRead,
     &TvoxGISControlLegendForm::actMarkerUpdate,
     {{"cmbMarkerStyle", "3", "Marker.Style"},
      {"spnMarkerSize", "7pt", "Marker.Size"},
      {"chkMarkerSize", "toggle", "Marker.Size"},
      {"btnMarkerColor", "#123456", "Marker.Color"},
      {"chkMarkerColor", "toggle", "Marker.Color"},
      {"btnMarkerBitmap", "fill.png", "Marker.Bitmap"},
      {"cmbMarkerPattern", "3", "Marker.Pattern"},
      {"btnMarkerSymbol", "star.svg", "Marker.Symbol"},
      {"spnMarkerSymbolRotate", "45", "Marker.SymbolRotate"},
      {"cmbMarkerOutlineStyle", "2", "Marker.OutlineStyle"},
      {"spnMarkerOutlineWidth", "9pt", "Marker.OutlineWidth"},
      {"chkMarkerOutlineWidth", "toggle", "Marker.OutlineWidth"},
      {"btnMarkerOutlineColor", "#654321", "Marker.OutlineColor"},
      {"chkMarkerOutlineColor", "toggle", "Marker.OutlineColor"},
      {"btnMarkerOutlineBitmap", "fill.png", "Marker.OutlineBitmap"},
      {"cmbMarkerOutlinePattern", "4", "Marker.OutlinePattern"},
      {"spnMarkerSmartSize", "11pt", "Marker.SmartSize"},
      {"cmbMarkerSmartField", "POP", "Marker.SmartSizeEx.Field"},
      {"chkMarkerInLegend", "toggle", "Marker.ShowLegend"}}},
    {&TvoxGISControlLegendForm::actLabelRead,
     &TvoxGISControlLegendForm::actLabelUpdate,
     {{"cmbLabelField", "NAME", "Label.Field"},
      {"edtLabelValue", "fixed", "Label.Value"},
      {"spnLabelWidth", "7pt", "Label.Width"},
      {"spnLabelHeight", "8pt", "Label.Height"},
      {"btnLabelColor", "#123456", "Label.Color"},
      {"chkLabelColor", "toggle", "Label.Color"},
      {"btnLabelBitmap", "fill.png", "Label.Bitmap"},
      {"cmbLabelPattern", "3", "Label.Pattern"},
      {"spnLabelRotate", "45", "Label.Rotate"},
      {"chkLabelAllocator", "toggle", "Label.Allocator"},
      {"chkLabelDuplicates", "toggle", "Label.Duplicates"},
      {"chkLabelInLegend", "toggle", "Label.ShowLegend"},
      {"chkLabelVisible", "toggle", "Label.Visible"},
      {"cmbLabelOutlineStyle", "2", "Label.OutlineStyle"},
      {"spnLabelOutlineWidth", "9pt", "Label.OutlineWidth"},
      {"chkLabelOutlineWidth", "toggle", "Label.OutlineWidth"},
      {"btnLabelOutlineColor", "#654321", "Label.OutlineColor"},
      {"chkLabelOutlineColor", "toggle", "Label.OutlineColor"},
      {"btnLabelOutlineBitmap", "fill.png", "Label.OutlineBitmap"},
      {"cmbLabelOutlinePattern", "4", "Label.OutlinePattern"},
      {"spnLabelSmartSize", "11pt", "Label.SmartSize"},
      {"cmbLabelSmartField", "POP", "Label.SmartSizeEx.Field"}}},
};

} // namespace

// Each row runs the same round: save the keys, set the control, Update, compare the keys, Read,
// compare again. The assertions sit in the test body, so the first one that fails ends the run for
// the remaining rows too.
TEST(StyleBindings, EveryControlWritesItsOwnKeyAndShowsItAgainWhenRead)
{
  QTemporaryDir files;
  QImage fill(4, 4, QImage::Format_RGB32);
  fill.fill(Qt::red);
  // The file has to exist before the rows run, because Update loads the bitmap from its path and a
  // missing file gives none.
  ASSERT_TRUE(fill.save(files.filePath(QStringLiteral("fill.png"))));
  for (const PageBindings &page : BoundPages)
    for (const ControlBinding &binding : page.Controls) {
      SCOPED_TRACE(binding.Control);
      // A fresh layer and dialog for each row keep one change from hiding the next, above all
      // where two rows write the same key.
      BindingScene scene;
      ASSERT_TRUE(scene.Form.Prepare(scene.Layer, nullptr));
      QWidget *control = scene.Form.findChild<QWidget *>(QLatin1String(binding.Control));
      ASSERT_NE(control, nullptr);
      const QStringList before = scene.IniLines();
      // Setting a tool tip or a property does not press the button, so the explicit Update after
      // this line carries such choices into the section.
      SetControl(control, QLatin1String(binding.Value), files);
      (scene.Form.*page.Update)();
      // Taken after Update and before Read, as Read overwrites the control from the section.
      const QString shown = ShownBy(control);
      const QStringList after = scene.IniLines();
      // Collects the lines that are new or have a new value; "7pt" in spnLineWidth gives the
      // single line Line.Width=140.
      QStringList changed;
      for (const QString &line : after)
        if (!before.contains(line))
          changed << line;
      // None means the control wrote nothing new, two or more that it also touched another key.
      // The assertion also guards the access to changed[0] below.
      ASSERT_EQ(changed.size(), 1) << changed.join(QLatin1Char('|')).toStdString();
      // The equals sign ends the name, so a change of Line.SymbolGap cannot pass for Line.Symbol.
      EXPECT_TRUE(changed[0].startsWith(QLatin1String(binding.Key) + QLatin1Char('='), Qt::CaseInsensitive))
          << changed[0].toStdString();
      (scene.Form.*page.Read)();
      EXPECT_EQ(ShownBy(control), shown);
      // Filling the controls can raise the same change events as typing, so this checks that Read
      // does not send values back into the section.
      EXPECT_EQ(scene.IniLines(), after) << "reading writes nothing";
    }
}
