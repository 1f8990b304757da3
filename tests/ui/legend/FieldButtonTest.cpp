/*
 * Drives the field button and its field-and-factor dialog through clicks and key presses on a
 * small form. The button tests bind a field with CheckField, register a handler with OnModalDialog
 * under the dialog's name, then click. The click returns only once the handler has closed the
 * dialog, so the button's Field() can be read straight after it. Most of the FieldFactorDialog
 * tests skip the button and fill a dialog directly, where UnitsType has to be set before
 * FillUnits.
 */
#include "gis/render/GisParamsBase.h"
#include "tests/ui/legend/PickerTestSupport.h"
#include "ui/legend/GisControlFieldFactor.h"
#include "ui/legend/GisFieldButton.h"
#include "ui/legend/GisSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A form with a value control and its field button, as the style pages place them.
struct FieldButtonForm
{
  // Shows the form last: Qt reports a child as visible only while its parents are shown, and the
  // tests read isVisible(). The control's numbers matter as well, since the placement test works
  // out the button's position from left 10, top 20, width 80 and height 21.
  FieldButtonForm()
  {
    form.resize(300, 120);
    control = new TGIS_SpinEdit(&form);
    control->setGeometry(10, 20, 80, 21);
    button = new TGIS_FieldButton(&form);
    button->SetFieldControl(control);
    button->FieldsList = {QStringLiteral("POP"), QStringLiteral("AREA"), QStringLiteral("NAME")};
    form.show();
  }

  // Passes the name on as given, brackets included. The caller holds the result in a local that
  // outlives the clicks.
  static std::unique_ptr<TGIS_ParamsField> Bound(const QString &_name, double _factor = 1, bool _scalable = false)
  {
    auto field = std::make_unique<TGIS_ParamsField>(nullptr);
    field->SetField(_name);
    field->SetFactor(_factor);
    field->SetScalable(_scalable);
    return field;
  }

  // Owns the control and the button as their Qt parent, so the raw pointers below are not deleted
  // here.
  QWidget form;
  TGIS_SpinEdit *control = nullptr;
  TGIS_FieldButton *button = nullptr;
};

// Reads the code stored with the selected unit. The empty entry, or no selection, has no such data
// and gives 0.
int FieldFactorUnitEpsg(const TGIS_ControlFieldFactor &_dialog)
{
  return _dialog.cmbUnits->currentData(Qt::UserRole).toInt();
}

} // namespace

// The button starts at 10 + 80 + 2 = 92, two pixels right of the control, and both its sides equal
// the control's height of 21. With no field bound the panel stays hidden.
TEST(FieldButton, SitsBesideItsControl)
{
  FieldButtonForm f;
  EXPECT_EQ(f.button->text(), QStringLiteral("..."));
  EXPECT_EQ(f.button->size(), QSize(21, 21));
  EXPECT_EQ(f.button->x(), 10 + 80 + 2);
  EXPECT_EQ(f.button->y(), 20);
  EXPECT_FALSE(f.button->Panel()->isVisible());
}

// Binding strips the brackets from [POP], hides the control and shows a panel with the same
// geometry in its place. Binding an empty name has to undo this.
TEST(FieldButton, BoundFieldTakesTheControlsPlace)
{
  FieldButtonForm f;
  const auto bound = f.Bound(QStringLiteral("[POP]"), 2.5, true);
  f.button->CheckField(bound.get());
  EXPECT_FALSE(f.control->isVisible());
  QLabel *panel = f.button->Panel();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->text(), QStringLiteral("fld:POP"));
  // Equal geometries mean the same place only if panel and control share a parent, as Qt measures
  // them from the parent's corner.
  EXPECT_EQ(panel->parentWidget(), &f.form);
  EXPECT_EQ(panel->geometry(), f.control->geometry());
  EXPECT_EQ(f.button->Field()->Field(), QStringLiteral("POP"));
  EXPECT_DOUBLE_EQ(f.button->Field()->Factor(), 2.5);
  EXPECT_TRUE(f.button->Field()->Scalable());

  const auto cleared = f.Bound(QString());
  f.button->CheckField(cleared.get());
  EXPECT_TRUE(f.control->isVisible());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(f.button->Field()->Field(), QString());
}

// color() without a group reads the panel's current colour group, so the comparison is with the
// colour in use. Both directions are checked because enabling again has to bring the normal colour
// back.
TEST(FieldButton, DisabledPanelTextTakesTheDisabledColour)
{
  FieldButtonForm f;
  const auto bound = f.Bound(QStringLiteral("POP"));
  f.button->CheckField(bound.get());
  f.button->setEnabled(false);
  EXPECT_EQ(f.button->Panel()->palette().color(QPalette::WindowText),
            f.button->palette().color(QPalette::Disabled, QPalette::Text));
  f.button->setEnabled(true);
  EXPECT_EQ(f.button->Panel()->palette().color(QPalette::WindowText),
            f.button->palette().color(QPalette::Active, QPalette::ButtonText));
}

TEST(FieldButton, DropsAControlThatIsFreed)
{
  FieldButtonForm f;
  // A deleted child leaves its parent's list, so the form does not free it a second time. The
  // button has to forget the pointer too, because the CheckField below would otherwise hide a
  // freed widget.
  delete f.control;
  EXPECT_EQ(f.button->FieldControl(), nullptr);
  const auto bound = f.Bound(QStringLiteral("POP"));
  f.button->CheckField(bound.get());
  EXPECT_EQ(f.button->Field()->Field(), QStringLiteral("POP"));
}

// OK writes field, factor and scalable and reports the commit; the dialog opened on the bound
// field with its factor's unit.
TEST(FieldButton, DialogOkWritesTheChoice)
{
  FieldButtonForm f;
  // 0.3048 is the length of the international foot in metres, EPSG code 9002, which is the unit
  // the dialog must preselect below.
  const auto bound = f.Bound(QStringLiteral("AREA"), 0.3048);
  f.button->CheckField(bound.get());
  int commits = 0;
  f.button->OnCommitClick = [&commits](TGIS_FieldButton *) { ++commits; };
  OnModalDialog(QStringLiteral("GIS_ControlFieldFactor"), [](QDialog *d) {
    // The cast is unchecked: it relies on the name given to OnModalDialog belonging to this dialog
    // class.
    auto *dialog = static_cast<TGIS_ControlFieldFactor *>(d);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Use field values"));
    EXPECT_EQ(dialog->cmbFields->currentText(), QStringLiteral("AREA"));
    EXPECT_EQ(dialog->cmbFields->itemText(0), QString());
    EXPECT_EQ(FieldFactorUnitEpsg(*dialog), 9002);
    // No OnHelp handler is set on the button here, so there is no help to offer.
    EXPECT_FALSE(dialog->btnHelp->isVisible());
    dialog->cmbFields->setCurrentText(QStringLiteral("POP"));
    dialog->spnFactor->setText(QStringLiteral("1000"));
    dialog->chkScalable->setChecked(true);
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
  });
  QTest::mouseClick(f.button, Qt::LeftButton);
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(f.button->Field()->Field(), QStringLiteral("POP"));
  EXPECT_DOUBLE_EQ(f.button->Field()->Factor(), 1000);
  EXPECT_TRUE(f.button->Field()->Scalable());
}

// Both the field and the factor are changed before Escape, so a dialog that wrote its edits at
// once would fail here. A cancelled dialog must not call OnCommitClick either.
TEST(FieldButton, DialogCancelChangesNothing)
{
  FieldButtonForm f;
  const auto bound = f.Bound(QStringLiteral("AREA"), 2);
  f.button->CheckField(bound.get());
  int commits = 0;
  f.button->OnCommitClick = [&commits](TGIS_FieldButton *) { ++commits; };
  OnModalDialog(QStringLiteral("GIS_ControlFieldFactor"), [](QDialog *d) {
    auto *dialog = static_cast<TGIS_ControlFieldFactor *>(d);
    dialog->cmbFields->setCurrentIndex(0);
    dialog->spnFactor->setText(QStringLiteral("9"));
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  QTest::mouseClick(f.button, Qt::LeftButton);
  EXPECT_EQ(commits, 0);
  EXPECT_EQ(f.button->Field()->Field(), QStringLiteral("AREA"));
  EXPECT_DOUBLE_EQ(f.button->Field()->Factor(), 2);
}

// The empty entry stands for "no field": chosen for an empty list and for a field the list lost.
TEST(FieldButton, DialogSelectsTheEmptyEntryForAMissingField)
{
  // An empty list gives a combo of 1 entry and the list with POP gives 2. GONE is in neither, so
  // index 0 is selected both times.
  for (const QStringList &fields : {QStringList(), QStringList{QStringLiteral("POP")}}) {
    FieldButtonForm f;
    f.button->FieldsList = fields;
    const auto bound = f.Bound(QStringLiteral("GONE"));
    f.button->CheckField(bound.get());
    OnModalDialog(QStringLiteral("GIS_ControlFieldFactor"), [&fields](QDialog *d) {
      auto *dialog = static_cast<TGIS_ControlFieldFactor *>(d);
      EXPECT_EQ(dialog->cmbFields->count(), fields.size() + 1);
      EXPECT_EQ(dialog->cmbFields->currentIndex(), 0);
      // Return confirms the untouched dialog, so the empty entry is written and replaces GONE.
      QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::mouseClick(f.button, Qt::LeftButton);
    EXPECT_EQ(f.button->Field()->Field(), QString());
  }
}

// With both flags set only the field can be chosen. The handler rejects the dialog, so nothing is
// written.
TEST(FieldButton, NativeValuesDisableFactorUnitsAndScalable)
{
  FieldButtonForm f;
  const auto bound = f.Bound(QStringLiteral("POP"));
  f.button->CheckField(bound.get(), true, true);
  OnModalDialog(QStringLiteral("GIS_ControlFieldFactor"), [](QDialog *d) {
    auto *dialog = static_cast<TGIS_ControlFieldFactor *>(d);
    EXPECT_FALSE(dialog->spnFactor->isEnabled());
    EXPECT_FALSE(dialog->cmbUnits->isEnabled());
    EXPECT_FALSE(dialog->chkScalable->isEnabled());
    EXPECT_TRUE(dialog->cmbFields->isEnabled());
    dialog->reject();
  });
  QTest::mouseClick(f.button, Qt::LeftButton);
}

// A colour's field is read as the colour it holds: the dialog offers no unit (no "Radian"), as
// the colour pages bind it (angular and native).
TEST(FieldButton, AColourOffersNoUnits)
{
  FieldButtonForm f;
  const auto bound = f.Bound(QStringLiteral("NAME"));
  f.button->CheckField(bound.get(), false, true);
  // Expectations inside a handler that never runs would pass unnoticed, so the flag proves that
  // the dialog opened.
  bool shown = false;
  OnModalDialog(QStringLiteral("GIS_ControlFieldFactor"), [&](QDialog *d) {
    shown = true;
    auto *dialog = static_cast<TGIS_ControlFieldFactor *>(d);
    // The single entry is the empty one.
    EXPECT_EQ(dialog->cmbUnits->count(), 1);
    EXPECT_EQ(dialog->cmbUnits->currentText(), QString());
    EXPECT_FALSE(dialog->cmbUnits->isEnabled());
    dialog->reject();
  });
  QTest::mouseClick(f.button, Qt::LeftButton);
  EXPECT_TRUE(shown);

  // An angle keeps the angular units.
  f.button->CheckField(bound.get(), false);
  OnModalDialog(QStringLiteral("GIS_ControlFieldFactor"), [](QDialog *d) {
    auto *dialog = static_cast<TGIS_ControlFieldFactor *>(d);
    // findText returns -1 when no entry has the text.
    EXPECT_NE(dialog->cmbUnits->findText(QStringLiteral("Radian")), -1);
    dialog->reject();
  });
  QTest::mouseClick(f.button, Qt::LeftButton);
}

// Entry 0 is the empty one, so the loops start at 1. The names must be free of underscores and
// sorted without regard to case.
TEST(FieldFactorDialog, ListsUnitsOfItsKindWithoutAliases)
{
  TGIS_ControlFieldFactor dialog;
  dialog.UnitsType = gisCSUnitsTypeAngular;
  dialog.FillUnits();
  EXPECT_EQ(dialog.cmbUnits->itemText(0), QString());
  QStringList names;
  QList<int> codes;
  for (int i = 1; i < dialog.cmbUnits->count(); ++i) {
    names << dialog.cmbUnits->itemText(i);
    codes << dialog.cmbUnits->itemData(i, Qt::UserRole).toInt();
  }
  EXPECT_TRUE(codes.contains(9122));
  EXPECT_FALSE(codes.contains(9102)); // an alias of 9122
  EXPECT_FALSE(codes.contains(9001)); // linear
  EXPECT_TRUE(names.contains(QStringLiteral("Grad")));
  for (const QString &name : names)
    EXPECT_FALSE(name.contains(QLatin1Char('_'))) << name.toStdString();
  QStringList sorted = names;
  sorted.sort(Qt::CaseInsensitive);
  EXPECT_EQ(names, sorted);
  EXPECT_TRUE(dialog.chkScalable->isEnabled());

  // Fills the same dialog a second time, now for the other kind of unit.
  dialog.UnitsType = gisCSUnitsTypeLinear;
  dialog.FillUnits();
  bool spaced = false;
  for (int i = 1; i < dialog.cmbUnits->count(); ++i)
    spaced = spaced || dialog.cmbUnits->itemText(i) == QStringLiteral("Foot International");
  EXPECT_TRUE(spaced);
}

// The factor is pi / 200 = 0.01570796326..., so the typed text is rounded and the match has to
// allow for that. Of the two units that fit, 9105 wins over 9106. A factor of 0.5 fits none and
// selects the empty entry.
TEST(FieldFactorDialog, FactorSelectsTheUnitWithTheSmallestCode)
{
  TGIS_ControlFieldFactor dialog;
  dialog.UnitsType = gisCSUnitsTypeAngular;
  dialog.FillUnits();
  // Grad (9105) and Gon (9106) share the factor; typed to the ten decimals shown.
  dialog.spnFactor->setText(QStringLiteral("0.0157079633"));
  EXPECT_EQ(FieldFactorUnitEpsg(dialog), 9105);
  dialog.spnFactor->setText(QStringLiteral("0.5"));
  EXPECT_EQ(dialog.cmbUnits->currentIndex(), 0);
}

TEST(FieldFactorDialog, ChoosingAUnitWritesItsFactor)
{
  TGIS_ControlFieldFactor dialog;
  dialog.FillUnits();
  const int foot = dialog.cmbUnits->findText(QStringLiteral("Foot International"));
  // Rules out both -1 for a missing name and 0 for the empty entry.
  ASSERT_GT(foot, 0);
  dialog.show();
  dialog.cmbUnits->setCurrentIndex(foot);
  // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so it
  // is sent by hand.
  emit dialog.cmbUnits->activated(foot);
  EXPECT_DOUBLE_EQ(dialog.spnFactor->Value(), 0.3048);
  // Writing the factor may select a unit in turn, and that has to be the same one.
  EXPECT_EQ(dialog.cmbUnits->currentIndex(), foot);
}

TEST(FieldFactorDialog, HelpShowsOnlyWithAHandlerAndF1AsksForIt)
{
  FieldButtonForm f;
  QStringList asked;
  f.button->OnHelp = [&asked](QObject *, const QString &name) { asked << name; };
  OnModalDialog(QStringLiteral("GIS_ControlFieldFactor"), [](QDialog *d) {
    auto *dialog = static_cast<TGIS_ControlFieldFactor *>(d);
    EXPECT_TRUE(dialog->btnHelp->isVisible());
    // The key goes to a child control, so F1 has to work wherever the focus is in the dialog.
    QTest::keyClick(dialog->cmbFields, Qt::Key_F1);
    QTest::mouseClick(dialog->btnHelp, Qt::LeftButton);
    dialog->reject();
  });
  QTest::mouseClick(f.button, Qt::LeftButton);
  // One request comes from F1 and one from the button, both with the dialog's name. The extra
  // parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(asked, (QStringList{QStringLiteral("GIS_ControlFieldFactor"), QStringLiteral("GIS_ControlFieldFactor")}));
}
