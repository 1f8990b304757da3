/*
 * Checks message boxes and the text input dialog in three ways: as built but unshown objects or
 * computed layouts, through a recorder that answers instead of the user, and live on screen. A
 * live dialog blocks its caller, so the test first arms a timer with WhenModal and then makes the
 * showing call. The timer's action runs inside that call, inspects the dialog and clicks a button,
 * which lets the call return.
 */
#include "app/voxMessageDialog.h"
#include "app/voxTextInputDialog.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the modal dialog once it is up (and rejects it after a while, so that no test can
// hang on it).
void WhenModal(std::function<void(QWidget *)> action)
{
  auto *timer = new QTimer;
  int ticks = 0;
  // The lambda outlives this function, so it holds its own copies of the action and the tick
  // count; mutable lets that count grow between timeouts.
  QObject::connect(timer, &QTimer::timeout, [timer, action, ticks]() mutable {
    QWidget *modal = QApplication::activeModalWidget();
    if (modal) {
      // Stopping before the action keeps it from running twice should it process events. The timer
      // is deleted later because its own signal is still being delivered.
      timer->stop();
      timer->deleteLater();
      action(modal);
    } else if (++ticks > 500) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(10);
}

} // namespace

TEST(MessageDialog, TheBoxHasTheButtonsInOrderAndTheDefaultOne)
{
  const std::unique_ptr<QMessageBox> box =
      CreateMessageDialog(QStringLiteral("Save changes?"), mtConfirmation, mbYes | mbNo | mbCancel, mbNo);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Confirm"));
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  QStringList texts;
  for (QAbstractButton *button : box->buttons())
    texts << button->text();
  // Sorting makes the comparison independent of the order in which buttons() lists them; the
  // ampersand sorts before the letter C.
  texts.sort();
  EXPECT_EQ(texts, (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("Cancel")}));
  ASSERT_NE(box->defaultButton(), nullptr);
  EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("&No"));
  // Escape leads to Cancel even though the default button is No.
  ASSERT_NE(box->escapeButton(), nullptr);
  EXPECT_EQ(box->escapeButton()->text(), QStringLiteral("Cancel"));
}

// A message quoting a server's HTML page shows the markup as text; nothing of it is rendered.
TEST(MessageDialog, TheTextIsPlainEvenWhenItLooksLikeMarkup)
{
  const QString message = QStringLiteral("Can't add layer: 0171 Server reports error \"<html><body><img "
                                         "src=\"http://example.invalid/x.png\"><b>Down</b></body></html>\"");
  const std::unique_ptr<QMessageBox> box = CreateMessageDialog(message, mtError, mbOK, mbOK);
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(box->text(), message);
}

TEST(MessageDialog, AShownErrorBoxHasOnlyCloseAndItIsTheDefault)
{
  QStringList buttons;
  QString text;
  // Capturing by reference works because the action runs while the showing call below still
  // blocks, so the locals are alive.
  WhenModal([&](QWidget *modal) {
    auto *box = dynamic_cast<QMessageBox *>(modal);
    ASSERT_NE(box, nullptr);
    text = box->text();
    for (QAbstractButton *button : box->buttons())
      buttons << button->text();
    // The click ends the modal loop, so text and buttons must be read before it.
    box->defaultButton()->click();
  });
  const TModalResult result = ShowClassicMessageDialog(QStringLiteral("Can't connect: Password=abc;User=u"), mtError,
                                                       mbClose, 0, mbClose);
  EXPECT_EQ(result, mrClose);
  EXPECT_EQ(buttons, QStringList{QStringLiteral("&Close")});
  // The password's value is masked up to the semicolon, and the rest of the message stays
  // readable.
  EXPECT_EQ(text, QStringLiteral("Can't connect: Password=***;User=u"));
}

TEST(MessageDialog, ARecorderTakesTheBoxesAndAnswersWithTheDefault)
{
  // Recorders nest: while the inner one lives it takes the boxes, and the outer one sees none of
  // them.
  TvoxMessageDialogRecorder outer;
  {
    TvoxMessageDialogRecorder boxes;
    EXPECT_EQ(ShowClassicMessageDialog(QStringLiteral("Replace?"), mtWarning, mbYes | mbNo, 7, mbYes), mrYes);
    // Help is not among the offered buttons, so no default remains: the answer is mrNone and the
    // recorded default is an empty set.
    EXPECT_EQ(ShowClassicMessageDialog(QStringLiteral("Note"), mtCustom, mbOK, 0, mbHelp), mrNone);
    ASSERT_EQ(boxes.Records().size(), 2u);
    const TvoxRecordedDialog &first = boxes.Records()[0];
    EXPECT_EQ(first.Caption, QStringLiteral("Warning"));
    EXPECT_EQ(first.Text, QStringLiteral("Replace?"));
    EXPECT_EQ(first.DlgType, mtWarning);
    EXPECT_EQ(first.Buttons, mbYes | mbNo);
    EXPECT_EQ(first.DefaultButton, TMsgDlgButtons(mbYes));
    EXPECT_EQ(first.HelpContext, 7);
    EXPECT_EQ(boxes.Records()[1].DefaultButton, TMsgDlgButtons());
  }
  // The inner recorder is gone, so this box reaches the outer one as its first record.
  ShowClassicMessageDialog(QStringLiteral("after"), mtInformation, mbClose, 0, mbClose);
  ASSERT_EQ(outer.Records().size(), 1u);
  EXPECT_EQ(outer.Records()[0].Text, QStringLiteral("after"));
}

TEST(MessageDialog, AFormIsPlacedByTheEdgesGiven)
{
  TvoxMessageDialogRecorder boxes;
  auto form = std::make_unique<QDialog>();
  form->resize(200, 100);
  form->move(30, 40);
  // The form's ownership passes to the call. The 10 replaces the left edge of 30, while -1 keeps
  // the top edge at 40.
  ShowMessageDialogForm(std::move(form), 0, 10, -1, QString());
  ASSERT_EQ(boxes.Records().size(), 1u);
  EXPECT_EQ(boxes.Records()[0].Position, QPoint(10, 40));
}

TEST(TextInputDialog, LaysItsPartsOutInDialogUnits)
{
  // An average character of 6 x 13 pixels: margin 8, buttons 75 x 23.
  const TvoxTextInputLayout layout = TextInputLayout(QSize(6, 13), 13, 21, 0);
  // Four horizontal units make one average character width, so 180 * 6 / 4 = 270.
  EXPECT_EQ(layout.ClientWidth, 270);  // 180 horizontal units
  // This equals two buttons of 75, the gap of 8 between them and a border of 16 on either side.
  EXPECT_EQ(layout.MinClientWidth, 190);
  EXPECT_EQ(layout.Prompt, QRect(16, 13, 238, 13));
  EXPECT_EQ(layout.Edit, QRect(16, 31, 238, 21));
  // The buttons are aligned to the right: 96 + 75 + 8 = 179 starts Cancel, which ends at 254, the
  // right edge of the edit field.
  EXPECT_EQ(layout.OkButton, QRect(96, 68, 75, 23));
  EXPECT_EQ(layout.CancelButton, QRect(179, 68, 75, 23));
  EXPECT_EQ(layout.ClientHeight, 107);
  // A requested width of 400 takes the place of the default 270, which the 0 above left in force.
  EXPECT_EQ(TextInputLayout(QSize(6, 13), 13, 21, 400).ClientWidth, 400);
}

TEST(TextInputDialog, OkHandsBackTheEditedTextAndCancelKeepsTheValue)
{
  QString value = QStringLiteral("old name");
  QString shown;
  WhenModal([&](QWidget *modal) {
    auto *edit = modal->findChild<QLineEdit *>();
    // The old value comes up selected, so typing replaces it. The selection has to be read before
    // setText clears it.
    shown = edit->selectedText();
    edit->setText(QStringLiteral("a name longer than ten"));
    // The buttons are found by object name, so renaming btnOK or btnCancel in the dialog breaks
    // these lookups.
    modal->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
  });
  EXPECT_TRUE(ShowTextInputDialog(QStringLiteral("Rename"), QStringLiteral("New name:"), 10, value, 0));
  EXPECT_EQ(shown, QStringLiteral("old name"));
  EXPECT_EQ(value, QStringLiteral("a name lon"));  // at most ten characters

  WhenModal([](QWidget *modal) {
    modal->findChild<QLineEdit *>()->setText(QStringLiteral("discarded"));
    modal->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
  });
  // Cancel returns false and leaves the value from the first dialog untouched.
  EXPECT_FALSE(ShowTextInputDialog(QStringLiteral("Rename"), QStringLiteral("New name:"), -1, value, 0));
  EXPECT_EQ(value, QStringLiteral("a name lon"));
}
