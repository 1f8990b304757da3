// The attribute control of the information window and its field dialog, over a layer made in
// memory: validation, applying, the field menu, the dialog's limits and unique names, copying.
#include "app/voxMessageDialog.h"
#include "gis/core/GisException.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "platform/vcl/Dialogs.h"
#include "ui/legend/GisSpinEdit.h"
#include "ui/legend/GisStringGrid.h"
#include "ui/projectwindow/GisControlAttributes.h"
#include "ui/projectwindow/GisControlAttributesFrm.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A layer with one field of each type (and NAME_0 beside NAME) and one square holding values.
struct TAttributesFixture
{
  // The order of the AddField calls is the order of the rows. With nothing hidden, NAME is row 1
  // and DAY row 6, with the internal rows at 7 and 8, and tests that use fixed row numbers count
  // on this.
  TAttributesFixture()
  {
    Layer = std::make_unique<TGIS_LayerVector>();
    Layer->SetName(QStringLiteral("fixture"));
    Layer->AddField(QStringLiteral("NAME"), gisFieldTypeString, 25, 0);
    Layer->AddField(QStringLiteral("NAME_0"), gisFieldTypeString, 25, 0);
    Layer->AddField(QStringLiteral("CODE"), gisFieldTypeNumber, 5, 0);
    Layer->AddField(QStringLiteral("RATIO"), gisFieldTypeFloat, 8, 0);
    Layer->AddField(QStringLiteral("FLAG"), gisFieldTypeBoolean, 1, 0);
    Layer->AddField(QStringLiteral("DAY"), gisFieldTypeDate, 8, 0);
    // One closed square from 0,0 to 10,10, so the area must be 100 and the length 40. FLAG, DAY
    // and RATIO get no value here, which lets a later test read FLAG as false when it was not
    // written.
    Shape = Layer->CreateShape(gisShapeTypePolygon);
    Shape->AddPart();
    for (const TGIS_Point p : {TGIS_Point{0, 0}, TGIS_Point{10, 0}, TGIS_Point{10, 10}, TGIS_Point{0, 10}})
      Shape->AddPoint(p);
    Shape->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("Square")));
    Shape->SetField(QStringLiteral("CODE"), Variant(QStringLiteral("42")));
    Control.resize(300, 260);
    Control.SetUnitsEPSG(904201);
  }

  // Searches the name column from the header down for an exact match and gives -1 when there is
  // none. The internal rows carry a leading blank, so they are found as " GIS_AREA" and not as
  // "GIS_AREA".
  int RowOf(const QString &AName) const
  {
    for (int row = 0; row < Control.Grid()->rowCount(); ++row)
      if (Control.Grid()->Cells(0, row) == AName)
        return row;
    return -1;
  }

  // Puts a value in through GridSetEditText, the control's own edit path, so that the validity
  // check and the buttons react as they do to typing. SetCells on the grid is used where a test
  // wants to go round that.
  void Type(const QString &AName, const QString &AValue)
  {
    const int row = RowOf(AName);
    // Row 0 is refused as well as -1, since the header is not a field. A fatal failure here leaves
    // this helper only; the calling test runs on with the value untyped.
    ASSERT_GT(row, 0) << AName.toStdString();
    Control.GridSetEditText(1, row, AValue);
  }

  // Members are destroyed in reverse order, so Control goes before the layer whose shape it shows.
  // Keep Layer declared above Control.
  std::unique_ptr<TGIS_LayerVector> Layer;
  TGIS_Shape *Shape = nullptr;
  TGIS_ControlAttributes Control;
};

// Answers the next modal dialog once the event loop runs it.
void AnswerNextFieldDialog(const std::function<void(TGIS_ControlAttributesFrm &)> &AAnswer)
{
  // Call this before the dialog is opened. Opening it blocks the test, and the zero timer then
  // fires inside the dialog's own event loop. The answer is captured by value because this
  // function has returned by then, and it must close the dialog or the blocked call never comes
  // back.
  QTimer::singleShot(0, [AAnswer] {
    auto *dialog = dynamic_cast<TGIS_ControlAttributesFrm *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "no field dialog open";
    AAnswer(*dialog);
  });
}

} // namespace

TEST(AttributesControl, ShowsTheHeaderTheVisibleFieldsAndTheInternalRows)
{
  TAttributesFixture f;
  // Hidden before ShowShape, so the rows are built without this field.
  f.Layer->FieldInfo(f.Layer->FindField(QStringLiteral("NAME_0")))->SetHidden(true);
  f.Control.ShowShape(f.Shape);
  TGIS_StringGrid *grid = f.Control.Grid();
  // The control itself is never shown in this test, so isVisible would be false in any case.
  // isVisibleTo asks whether the grid would appear if its parent did.
  EXPECT_TRUE(grid->isVisibleTo(&f.Control));
  // The header, five visible fields of the six, and two internal rows make 8, which puts the
  // internal rows at 6 and 7.
  ASSERT_EQ(grid->rowCount(), 1 + 5 + 2);
  EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("UID"));
  EXPECT_EQ(grid->Cells(1, 0), QString::number(f.Shape->Uid()));
  EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("NAME"));
  EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("Square"));
  EXPECT_EQ(grid->Cells(1, f.RowOf(QStringLiteral("CODE"))), QStringLiteral("42"));
  EXPECT_EQ(f.RowOf(QStringLiteral("NAME_0")), -1) << "a hidden field has no row";
  EXPECT_EQ(grid->Cells(0, 6), QStringLiteral(" GIS_AREA"));
  EXPECT_EQ(grid->Cells(0, 7), QStringLiteral(" GIS_LENGTH"));
  // The layer has no known system: the plain values, not unit texts.
  EXPECT_EQ(grid->Cells(1, 6), QStringLiteral("100"));
  EXPECT_EQ(grid->Cells(1, 7), QStringLiteral("40"));
  // The selection starts on the value cell of the first field, ready for typing.
  EXPECT_EQ(grid->currentRow(), 1);
  EXPECT_EQ(grid->currentColumn(), 1);
  EXPECT_FALSE(f.Control.BtnOk()->isEnabled());
  EXPECT_FALSE(f.Control.BtnCancel()->isEnabled());

  // Turning the internal rows off also empties the header: the UID caption and number belong to
  // them. The header row itself stays, so fields still start at row 1.
  f.Control.SetShowInternalFields(false);
  f.Control.ReloadValues();
  EXPECT_EQ(grid->rowCount(), 1 + 5);
  EXPECT_EQ(grid->Cells(0, 0), QString());
  EXPECT_EQ(grid->Cells(1, 0), QString());

  f.Control.Clear();
  EXPECT_EQ(f.Control.Shape(), nullptr);
  EXPECT_FALSE(grid->isVisibleTo(&f.Control));
  EXPECT_FALSE(f.Control.IsRowValueValid(1)) << "nothing is valid without a shape";
}

// A layer whose fields are all hidden: the header and the two internal rows.
TEST(AttributesControl, ALayerWithoutVisibleFieldsShowsTheHeaderAndInternalRowsOnly)
{
  TAttributesFixture f;
  for (const auto &field : f.Layer->Fields())
    field->SetHidden(true);
  f.Control.ShowShape(f.Shape);
  // One header, no fields and two internal rows. The area moves up to row 1, the place a first
  // field would have.
  EXPECT_EQ(f.Control.Grid()->rowCount(), 3);
  EXPECT_EQ(f.Control.Grid()->Cells(0, 1), QStringLiteral(" GIS_AREA"));
}

TEST(AttributesControl, ValuesAreCheckedByTheirFieldType)
{
  struct Case
  {
    const char *Field;
    const char *Value;
    bool Valid;
  };
  // CODE has no decimals, so "12,5" fails while "12,0" passes: the comma counts as a decimal
  // separator and the value is whole. Blanks alone pass for a number. "2024-02-30" has the form of
  // a date but names a day that does not exist.
  const Case cases[] = {
      {"FLAG", "yes", true},  {"FLAG", "maybe", false}, {"FLAG", "0", true},     {"FLAG", "true", true},
      {"FLAG", "nope", true}, {"FLAG", "x", false},     {"CODE", "12.5", false}, {"CODE", "12,5", false},
      {"CODE", "12,0", true}, {"CODE", "12", true},     {"CODE", "abc", false},  {"RATIO", "12,5", true},
      {"RATIO", "1e3", true}, {"RATIO", "x1", false},   {"DAY", "2024-02-30", false},
      {"DAY", "not a date", false}, {"NAME", "anything", true}, {"CODE", "   ", true},
  };
  TAttributesFixture f;
  f.Control.ShowShape(f.Shape);
  for (const Case &c : cases) {
    // Brings back the stored values, so a bad entry from the case before cannot decide whether OK
    // is enabled in this one.
    f.Control.ReloadValues();
    f.Type(QString::fromLatin1(c.Field), QString::fromLatin1(c.Value));
    const int row = f.RowOf(QString::fromLatin1(c.Field));
    EXPECT_EQ(f.Control.IsRowValueValid(row), c.Valid) << c.Field << " " << c.Value;
    EXPECT_EQ(f.Control.BtnOk()->isEnabled(), c.Valid) << c.Field << " " << c.Value;
    // Cancel follows the edit and not its validity: a wrong value must still be possible to drop.
    EXPECT_TRUE(f.Control.BtnCancel()->isEnabled());
  }
  // Internal rows never fail, whatever they hold.
  f.Control.ReloadValues();
  // Written straight into the grid, so the cell really holds text that is no number when the row
  // is checked.
  f.Control.Grid()->SetCells(1, f.RowOf(QStringLiteral(" GIS_AREA")), QStringLiteral("x"));
  EXPECT_TRUE(f.Control.IsRowValueValid(f.RowOf(QStringLiteral(" GIS_AREA"))));
}

// A value too long for any cell, and a date that does not convert: shown, red, never a crash.
TEST(AttributesControl, AnInvalidValueIsPaintedRed)
{
  TAttributesFixture f;
  // Far beyond the field's width of 25. The grid must still hold all 100000 characters, and the
  // row must count as valid when painted.
  f.Shape->SetField(QStringLiteral("NAME"), Variant(QString(100000, QLatin1Char('x'))));
  f.Control.ShowShape(f.Shape);
  EXPECT_EQ(f.Control.Grid()->Cells(1, 1).size(), 100000);
  f.Type(QStringLiteral("FLAG"), QStringLiteral("maybe"));
  f.Control.show();
  const int row = f.RowOf(QStringLiteral("FLAG"));
  // The upper 20 lines take the invalid FLAG cell and the lower 20 the valid NAME cell, so one
  // image serves both counts. Drawing into an image keeps the result free of what the screen
  // shows.
  QImage image(200, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the image before the pixels
    // are read.
    QPainter painter(&image);
    f.Control.GridDrawCell(painter, 1, row, QRect(0, 0, 200, 20), false);
    f.Control.GridDrawCell(painter, 1, 1, QRect(0, 20, 200, 20), false);
  }
  int red = 0;
  int redInValid = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      const QColor c = image.pixelColor(x, y);
      // A range and not pure red, because smoothed text edges blend with the white background.
      // Such blended pixels may fall outside it, which is why a handful of hits is enough below.
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
        ++(y < 20 ? red : redInValid);
    }
  EXPECT_GT(red, 5) << "the invalid value's text is red";
  EXPECT_EQ(redInValid, 0);
}

TEST(AttributesControl, OkWritesTheValuesAndDisablesBothButtons)
{
  TAttributesFixture f;
  f.Control.ShowShape(f.Shape);
  f.Type(QStringLiteral("NAME"), QStringLiteral("Renamed"));
  // Typed with a comma and read back as the number 12, so applying understands the same notation
  // as the validity check.
  f.Type(QStringLiteral("CODE"), QStringLiteral("12,0"));
  f.Type(QStringLiteral("FLAG"), QStringLiteral("yes"));
  ASSERT_TRUE(f.Control.BtnOk()->isEnabled());
  f.Control.OkClick();
  // Read through the control's Shape() and not the fixture's pointer, so the check looks at the
  // shape the control has written to.
  TGIS_Shape *edited = f.Control.Shape();
  EXPECT_EQ(edited->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("Renamed"));
  EXPECT_EQ(edited->GetField(QStringLiteral("CODE")).AsDouble(), 12.0);
  EXPECT_TRUE(edited->GetField(QStringLiteral("FLAG")).AsBoolean());
  EXPECT_FALSE(f.Control.BtnOk()->isEnabled());
  EXPECT_FALSE(f.Control.BtnCancel()->isEnabled());
}

// Enter applies, Esc reloads what the shape holds.
TEST(AttributesControl, EnterAppliesAndEscReloads)
{
  TAttributesFixture f;
  f.Control.ShowShape(f.Shape);
  f.Type(QStringLiteral("NAME"), QStringLiteral("Typed"));
  // The key goes to the grid, which has the focus while a reader edits, so the control has to act
  // on keys that arrive there. After Esc the typed text is gone and there is nothing left to
  // cancel.
  QTest::keyClick(f.Control.Grid(), Qt::Key_Escape);
  EXPECT_EQ(f.Control.Grid()->Cells(1, 1), QStringLiteral("Square"));
  EXPECT_FALSE(f.Control.BtnCancel()->isEnabled());

  f.Type(QStringLiteral("NAME"), QStringLiteral("Entered"));
  QTest::keyClick(f.Control.Grid(), Qt::Key_Return);
  EXPECT_EQ(f.Control.Shape()->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("Entered"));
  EXPECT_FALSE(f.Control.BtnOk()->isEnabled());

  // F1 on the grid reaches OnHelp with the control's name, once for one key press.
  int helped = 0;
  f.Control.OnHelp = [&](QObject *, const QString &AName) {
    ++helped;
    EXPECT_EQ(AName, QStringLiteral("GIS_ControlAttributes"));
  };
  QTest::keyClick(f.Control.Grid(), Qt::Key_F1);
  EXPECT_EQ(helped, 1);
}

// A value the shape refuses stops the applying where it is: the rows before it are written, it
// and the rows after it are not, the reader is told, and the buttons wait for a correction.
TEST(AttributesControl, ARefusedValueIsReportedAndStopsTheApplying)
{
  TAttributesFixture f;
  // The rows run NAME, NAME_0, CODE, RATIO, FLAG, DAY. Refusing CODE therefore leaves one edited
  // row before the stop and one after it.
  f.Layer->FieldInfo(f.Layer->FindField(QStringLiteral("CODE")))->SetReadOnly(true);
  f.Control.ShowShape(f.Shape);
  // In place before OkClick so that the message lands in its records, where the text can be
  // checked.
  TvoxMessageDialogRecorder boxes;
  f.Type(QStringLiteral("NAME"), QStringLiteral("Before"));
  f.Type(QStringLiteral("CODE"), QStringLiteral("7"));
  f.Type(QStringLiteral("FLAG"), QStringLiteral("yes"));
  // OK is enabled although CODE is read-only: the check looks at whether "7" suits the field type,
  // and the refusal comes only when the value is written.
  ASSERT_TRUE(f.Control.BtnOk()->isEnabled());
  f.Control.OkClick();
  TGIS_Shape *edited = f.Control.Shape();
  EXPECT_EQ(edited->GetField(QStringLiteral("NAME")).AsString(), QStringLiteral("Before"));
  EXPECT_EQ(edited->GetField(QStringLiteral("CODE")).AsDouble(), 42.0);
  EXPECT_FALSE(edited->GetField(QStringLiteral("FLAG")).AsBoolean()) << "rows after the refused one wait";
  ASSERT_EQ(boxes.Records().size(), 1u);
  const QString text = boxes.Records()[0].Text;
  EXPECT_TRUE(text.contains(QStringLiteral("\"CODE\""))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\"7\""))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("read-only"))) << text.toStdString();
  // Unlike after a full success, both buttons stay enabled, so the reader can correct the value
  // and apply again or give up.
  EXPECT_TRUE(f.Control.BtnOk()->isEnabled());
  EXPECT_TRUE(f.Control.BtnCancel()->isEnabled());
}

TEST(AttributesControl, TheFieldMenuOffersModifyAndDeleteOnLayerFieldsOnly)
{
  struct Case
  {
    const char *Row;
    bool FieldItems;
  };
  const Case cases[] = {{"NAME", true}, {" GIS_AREA", false}, {" GIS_LENGTH", false}};
  TAttributesFixture f;
  f.Control.show();
  f.Control.ShowShape(f.Shape);
  TGIS_StringGrid *grid = f.Control.Grid();
  for (const Case &c : cases) {
    const int row = f.RowOf(QString::fromLatin1(c.Row));
    // The control is only 260 high, so a lower row may be out of view. visualItemRect gives the
    // place in the visible area, and the click has to fall inside it.
    grid->scrollToItem(grid->item(row, 0));
    f.Control.GridMouseDown(Qt::RightButton, grid->visualItemRect(grid->item(row, 0)).center());
    EXPECT_TRUE(f.Control.Popup()->isVisible()) << c.Row;
    // Hidden again so that the visibility check of the next round cannot pass on a menu left open.
    // The chosen field outlives the menu, as the next line shows.
    f.Control.Popup()->hide();
    EXPECT_EQ(f.Control.PopupField(), QString::fromLatin1(c.Row));
    // Items are addressed by position: 0 adds, 1 modifies, 2 deletes, 3 is the separator and 4
    // copies. Adding and copying need no layer field under the mouse, so they stay enabled on
    // internal rows.
    EXPECT_EQ(f.Control.MenuItem(1)->isEnabled(), c.FieldItems) << c.Row;
    EXPECT_EQ(f.Control.MenuItem(2)->isEnabled(), c.FieldItems) << c.Row;
    EXPECT_TRUE(f.Control.MenuItem(0)->isEnabled());
    EXPECT_TRUE(f.Control.MenuItem(4)->isEnabled());
  }
  QStringList captions;
  for (QAction *item : f.Control.Popup()->actions())
    captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
  EXPECT_EQ(captions, QStringList({"&Add field ...", "&Modify field ...", "&Delete field ...", "-",
                                   "&Copy to clipboard"}));

  // The value column, the header and a read-only control open no menu.
  f.Control.GridMouseDown(Qt::RightButton, grid->visualItemRect(grid->item(1, 1)).center());
  EXPECT_FALSE(f.Control.Popup()->isVisible());
  f.Control.GridMouseDown(Qt::RightButton, grid->visualItemRect(grid->item(0, 0)).center());
  EXPECT_FALSE(f.Control.Popup()->isVisible());
  f.Control.SetReadOnly(true);
  f.Control.GridMouseDown(Qt::RightButton, grid->visualItemRect(grid->item(1, 0)).center());
  EXPECT_FALSE(f.Control.Popup()->isVisible());
  // The last accepted click had left " GIS_LENGTH" here. Clicks that open no menu must not leave
  // an old name behind for Modify or Delete to act on.
  EXPECT_TRUE(f.Control.PopupField().isEmpty());
}

// Adding NAME where NAME and NAME_0 exist gives NAME_1; renaming to a taken name is made unique;
// deleting removes the row; each change reaches the restructure handler.
TEST(AttributesControl, FieldsAreAddedRenamedAndDeletedThroughTheDialog)
{
  TAttributesFixture f;
  f.Control.show();
  f.Control.ShowShape(f.Shape);
  int restructured = 0;
  // Counts the calls, so that each step below can show that it caused exactly one, and the
  // cancelled dialog none.
  f.Control.OnRestructure = [&](TGIS_LayerVector *ALayer) {
    EXPECT_EQ(ALayer, f.Layer.get());
    ++restructured;
  };
  AnswerNextFieldDialog([](TGIS_ControlAttributesFrm &ADialog) {
    EXPECT_EQ(ADialog.windowTitle(), QStringLiteral("Add field"));
    EXPECT_EQ(ADialog.edtName->text(), QStringLiteral("NewField"));
    // The blanks around the name are dropped first. NAME is then taken, NAME_0 is taken too, and
    // NAME_1 is the first free one.
    ADialog.edtName->setText(QStringLiteral("  NAME "));
    ADialog.btnOK->click();
  });
  f.Control.AddFieldClick();
  EXPECT_GE(f.Layer->FindField(QStringLiteral("NAME_1")), 0);
  // The last two rows are internal, so the row count less 3 is the last layer field: with seven
  // fields there are 10 rows and NAME_1 is row 7.
  EXPECT_EQ(f.RowOf(QStringLiteral("NAME_1")), f.Control.Grid()->rowCount() - 3) << "before the internal rows";
  EXPECT_EQ(restructured, 1);

  // Renaming CODE to NAME_0 (taken) gives NAME_0_0.
  f.Control.GridMouseDown(Qt::RightButton,
                          f.Control.Grid()->visualItemRect(f.Control.Grid()->item(f.RowOf(QStringLiteral("CODE")), 0)).center());
  // The click has set the field that ModifyFieldClick works on. The menu is closed before the
  // dialog opens.
  f.Control.Popup()->hide();
  AnswerNextFieldDialog([](TGIS_ControlAttributesFrm &ADialog) {
    EXPECT_EQ(ADialog.windowTitle(), QStringLiteral("Modify field \"CODE\""));
    // A field keeps its type when modified; name, width and decimals are what can change.
    EXPECT_FALSE(ADialog.cmbType->isEnabled());
    ADialog.edtName->setText(QStringLiteral("NAME_0"));
    ADialog.btnOK->click();
  });
  f.Control.ModifyFieldClick();
  EXPECT_EQ(f.RowOf(QStringLiteral("CODE")), -1);
  EXPECT_GT(f.RowOf(QStringLiteral("NAME_0_0")), 0);
  EXPECT_EQ(restructured, 2);

  // A new click is needed, since the field chosen before was CODE and that name no longer exists.
  f.Control.GridMouseDown(Qt::RightButton,
                          f.Control.Grid()->visualItemRect(f.Control.Grid()->item(f.RowOf(QStringLiteral("FLAG")), 0)).center());
  f.Control.Popup()->hide();
  const int rows = f.Control.Grid()->rowCount();
  AnswerNextFieldDialog([](TGIS_ControlAttributesFrm &ADialog) {
    EXPECT_EQ(ADialog.windowTitle(), QStringLiteral("Delete field \"FLAG\""));
    // The dialog shows the field that is about to go, but its name cannot be edited.
    EXPECT_FALSE(ADialog.edtName->isEnabled());
    ADialog.btnOK->click();
  });
  f.Control.DeleteFieldClick();
  EXPECT_EQ(f.RowOf(QStringLiteral("FLAG")), -1);
  EXPECT_EQ(f.Control.Grid()->rowCount(), rows - 1);
  EXPECT_EQ(restructured, 3);

  // Cancel changes nothing.
  AnswerNextFieldDialog([](TGIS_ControlAttributesFrm &ADialog) { ADialog.btnCancel->click(); });
  f.Control.AddFieldClick();
  // Still the count reached after FLAG was deleted, so the cancelled dialog added no row.
  EXPECT_EQ(f.Control.Grid()->rowCount(), rows - 1);
  EXPECT_EQ(restructured, 3);
}

// Copying gives the cells tab-separated, the rows separated by a carriage return alone; tabs and
// line breaks inside a value become blanks.
TEST(AttributesControl, CopyingPutsTheGridOnTheClipboardWithCarriageReturnsBetweenRows)
{
  TAttributesFixture f;
  // Leaves NAME as the one visible field, which keeps the expected clipboard text short enough to
  // read.
  for (const char *hidden : {"NAME_0", "CODE", "RATIO", "FLAG", "DAY"})
    f.Layer->FieldInfo(f.Layer->FindField(QString::fromLatin1(hidden)))->SetHidden(true);
  f.Shape->SetField(QStringLiteral("NAME"), Variant(QStringLiteral("a\tb\r\nc\nd")));
  f.Control.SetShowInternalFields(false);
  f.Control.ShowShape(f.Shape);
  ASSERT_EQ(f.Control.Grid()->rowCount(), 2);
  // A row put straight into the grid, without a layer field behind it, shows that copying takes
  // what the cells hold.
  f.Control.Grid()->insertRow(2);
  f.Control.Grid()->SetCells(0, 2, QStringLiteral("X"));
  f.Control.Grid()->SetCells(1, 2, QStringLiteral("y"));
  f.Control.CopyToClipboard();
  const QMimeData *data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  // The empty header gives a lone tab. The value "a, tab, b, CR LF, c, LF, d" becomes "a b c d",
  // with CR LF counting as one break and giving one blank. No carriage return follows the last
  // row. Comparing raw bytes keeps the separators exactly as they were stored.
  EXPECT_EQ(data->data(QStringLiteral("text/plain")), QByteArray("\t\rNAME\ta b c d\rX\ty"));
  EXPECT_EQ(f.Control.Grid()->Cells(1, 1), QStringLiteral("a\tb\r\nc\nd")) << "the grid keeps the value";
}

TEST(AttributesControl, UnitsFallBackToTheMetre)
{
  TAttributesFixture f;
  // A code that matches no unit falls back to 9001, and so does a null unit. The known code 904202
  // is then kept as given, so the fallback does not stick.
  f.Control.SetUnitsEPSG(123456789);
  EXPECT_EQ(f.Control.UnitsEPSG(), 9001);
  f.Control.SetUnits(nullptr);
  EXPECT_EQ(f.Control.UnitsEPSG(), 9001);
  f.Control.SetUnitsEPSG(904202);
  EXPECT_EQ(f.Control.UnitsEPSG(), 904202);
}

// --- The field dialog -------------------------------------------------------------------------------

// A field shown in the dialog takes its type's limits: a Number wider than 19 is lowered to 19 and
// its decimals to the width less 2.
TEST(AttributesFieldDialog, LimitsFollowTheType)
{
  struct Case
  {
    TGIS_FieldType Type;
    int StoredWidth;
    int StoredDecimal;
    bool WidthEnabled;
    bool DecimalEnabled;
    double Width;
    double Decimal;
    double MinWidth;
    double MaxWidth;
    double MaxDecimal;
  };
  // For a Number the decimals may reach the width less 2, but not below 0. Stored 25 and 30 become
  // 19 and 17; width 10 allows 8, so 3 stays; width 1 would allow -1 and gives 0. Float, date and
  // boolean ignore what is stored and take a fixed width, with both boxes disabled.
  const Case cases[] = {
      {gisFieldTypeString, 64, 3, true, false, 64, 0, 1, 255, 0},
      {gisFieldTypeNumber, 25, 30, true, true, 19, 17, 1, 19, 17},
      {gisFieldTypeNumber, 10, 3, true, true, 10, 3, 1, 19, 8},
      {gisFieldTypeNumber, 1, 1, true, true, 1, 0, 1, 19, 0},
      {gisFieldTypeFloat, 30, 4, false, false, 8, 0, 8, 8, 0},
      {gisFieldTypeDate, 30, 4, false, false, 8, 0, 8, 8, 0},
      {gisFieldTypeBoolean, 30, 4, false, false, 1, 0, 1, 1, 0},
  };
  for (const Case &c : cases) {
    TGIS_LayerVector layer;
    layer.AddField(QStringLiteral("F"), c.Type, c.StoredWidth, c.StoredDecimal);
    TGIS_ControlAttributesFrm dialog;
    // The dialog is filled without being opened, so the test puts the name box into its editable
    // state itself.
    dialog.edtName->setEnabled(true);
    dialog.LoadField(&layer, QStringLiteral("F"));
    dialog.ShowField();
    const std::string label = std::to_string(int(c.Type)) + " " + std::to_string(c.StoredWidth);
    // The entries of the type box stand in the order of the field type values, so the index can be
    // compared with the type directly.
    EXPECT_EQ(dialog.cmbType->currentIndex(), int(c.Type)) << label;
    EXPECT_EQ(dialog.edtWidth->isEnabled(), c.WidthEnabled) << label;
    EXPECT_EQ(dialog.edtDecimal->isEnabled(), c.DecimalEnabled) << label;
    EXPECT_EQ(dialog.edtWidth->Value(), c.Width) << label;
    EXPECT_EQ(dialog.edtDecimal->Value(), c.Decimal) << label;
    EXPECT_EQ(dialog.edtWidth->MinVal(), c.MinWidth) << label;
    EXPECT_EQ(dialog.edtWidth->MaxVal(), c.MaxWidth) << label;
    EXPECT_EQ(dialog.edtDecimal->MaxVal(), c.MaxDecimal) << label;
  }
}

// A width of 0 or 300 typed, or a name of blanks: red or clamped, and OK stays disabled.
TEST(AttributesFieldDialog, BadWidthsAndEmptyNamesKeepOkDisabled)
{
  TAttributesFixture f;
  struct Case
  {
    int Type;
    const char *Name;
    const char *Width;
    bool Ok;
  };
  const Case cases[] = {
      {gisFieldTypeString, "F", "0", false},   {gisFieldTypeString, "F", "300", false},
      {gisFieldTypeString, "F", "255", true},  {gisFieldTypeNumber, "F", "0", false},
      {gisFieldTypeNumber, "F", "300", false}, {gisFieldTypeNumber, "F", "12", true},
      {gisFieldTypeString, "", "10", false},   {gisFieldTypeString, "   ", "10", false},
  };
  for (const Case &c : cases) {
    // Capturing the case by reference is fine here: ShowAdd blocks until the answer has run,
    // within the same round of the loop.
    AnswerNextFieldDialog([&c](TGIS_ControlAttributesFrm &ADialog) {
      // The type goes first because it sets the range the width is judged by: 255 fits a String,
      // while a Number ends at 19 and takes 12.
      ADialog.cmbType->setCurrentIndex(c.Type);
      ADialog.edtName->setText(QString::fromLatin1(c.Name));
      ADialog.edtWidth->setText(QString::fromLatin1(c.Width));
      EXPECT_EQ(ADialog.btnOK->isEnabled(), c.Ok) << c.Type << " '" << c.Name << "' " << c.Width;
      // Enter with OK disabled does not close the dialog.
      QTest::keyClick(&ADialog, Qt::Key_Return);
      // Enter has closed the dialog when OK was enabled. Otherwise it is still open and must be
      // cancelled, or ShowAdd would not return.
      if (ADialog.isVisible())
        ADialog.btnCancel->click();
    });
    const int result = TGIS_ControlAttributesFrm().ShowAdd(f.Layer.get());
    EXPECT_EQ(result, c.Ok ? mrOk : mrCancel) << c.Type << " '" << c.Name << "' " << c.Width;
  }
}

TEST(AttributesFieldDialog, FileFormatFieldsAreReadOnlyAndNoLayerGivesZero)
{
  TAttributesFixture f;
  f.Layer->AddFieldInternal(QStringLiteral("SHAPE_LEN"), gisFieldTypeFloat, 8, 0);
  f.Layer->FieldInfo(f.Layer->FindField(QStringLiteral("SHAPE_LEN")))->SetFileFormat(true);
  for (const bool modify : {true, false}) {
    TGIS_ControlAttributesFrm dialog;
    // No answer is prepared, so the error has to come before the dialog opens; an open dialog
    // would wait for a reader forever.
    try {
      if (modify)
        dialog.ShowModify(f.Layer.get(), QStringLiteral("SHAPE_LEN"));
      else
        dialog.ShowDelete(f.Layer.get(), QStringLiteral("SHAPE_LEN"));
      ADD_FAILURE() << "no error for a file-format field";
    } catch (const EGIS_Exception &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("0052 Field \"SHAPE_LEN\" is read-only"));
    }
  }
  TGIS_ControlAttributesFrm dialog;
  // Without a layer the calls return at once and open nothing, which again is why no answer is
  // prepared.
  EXPECT_EQ(dialog.ShowAdd(nullptr), 0);
  EXPECT_EQ(dialog.ShowModify(nullptr, QStringLiteral("NAME")), 0);
  EXPECT_EQ(dialog.ShowDelete(nullptr, QStringLiteral("NAME")), 0);
}

// Modify shows the field as it is; a help handler shows Help, which answers with the dialog's name.
TEST(AttributesFieldDialog, ModifyShowsTheFieldAndHelpAnswers)
{
  TAttributesFixture f;
  // The name stays the same; the call is used to store a width of 25 and 3 decimals, a width above
  // what the dialog allows.
  f.Layer->RenameField(QStringLiteral("CODE"), QStringLiteral("CODE"), 25, 3);
  QString helpedWith;
  AnswerNextFieldDialog([&](TGIS_ControlAttributesFrm &ADialog) {
    EXPECT_EQ(ADialog.edtName->text(), QStringLiteral("CODE"));
    EXPECT_EQ(ADialog.cmbType->currentIndex(), int(gisFieldTypeNumber));
    EXPECT_EQ(ADialog.edtWidth->Value(), 19) << "a width above 19 is lowered";
    EXPECT_EQ(ADialog.edtDecimal->Value(), 3);
    EXPECT_TRUE(ADialog.btnHelp->isVisible());
    // Sent while the dialog is open, so the handler passed to ShowModify has to run during that
    // call.
    QTest::keyClick(&ADialog, Qt::Key_F1);
    // Same name (another letter case): kept as typed, not made unique against itself.
    ADialog.edtName->setText(QStringLiteral("code"));
    QTest::keyClick(&ADialog, Qt::Key_Return);
  });
  TGIS_ControlAttributesFrm dialog;
  const int result = dialog.ShowModify(f.Layer.get(), QStringLiteral("CODE"),
                                       [&](QObject *, const QString &AName) { helpedWith = AName; });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(helpedWith, QStringLiteral("GIS_ControlAttributesFrm"));
  // The result is read from the dialog after it has closed. The lowered width of 19 is part of it
  // although nobody touched that box, so accepting the dialog also narrows the field.
  EXPECT_EQ(dialog.XField().NewName(), QStringLiteral("code"));
  EXPECT_EQ(dialog.XField().NewWidth(), 19);
  EXPECT_EQ(dialog.XField().NewDecimal(), 3);
}

// The last field of a layer deleted: the header and the two internal rows stay.
TEST(AttributesControl, DeletingTheLastFieldLeavesTheHeaderAndInternalRows)
{
  TAttributesFixture f;
  // Deleted on the layer before the shape is shown, so the grid starts with the header, NAME and
  // the two internal rows.
  for (const char *other : {"NAME_0", "CODE", "RATIO", "FLAG", "DAY"})
    f.Layer->DeleteField(QString::fromLatin1(other));
  f.Control.show();
  f.Control.ShowShape(f.Shape);
  ASSERT_EQ(f.Control.Grid()->rowCount(), 4);
  TGIS_StringGrid *grid = f.Control.Grid();
  f.Control.GridMouseDown(Qt::RightButton, grid->visualItemRect(grid->item(1, 0)).center());
  f.Control.Popup()->hide();
  ASSERT_EQ(f.Control.PopupField(), QStringLiteral("NAME"));
  AnswerNextFieldDialog([](TGIS_ControlAttributesFrm &ADialog) { ADialog.btnOK->click(); });
  f.Control.DeleteFieldClick();
  EXPECT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(grid->Cells(0, 1), QStringLiteral(" GIS_AREA"));
  EXPECT_EQ(grid->Cells(0, 2), QStringLiteral(" GIS_LENGTH"));
  // Building the rows anew must give the same three as removing the one row did.
  f.Control.ReloadValues();
  EXPECT_EQ(grid->rowCount(), 3);
  // Applying with no field left has nothing to write and must end quietly, with OK disabled.
  f.Control.OkClick();
  EXPECT_FALSE(f.Control.BtnOk()->isEnabled());
}
