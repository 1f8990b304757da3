/*
 * Builds and runs a small modal form that asks for one line of text. TextInputLayout computes the
 * places from the font's character size, CreateTextInputDialog makes the widgets and stores that
 * layout in the form, and the form's resizeEvent is what actually puts the widgets there.
 * ShowTextInputDialog hands the form over to the message dialog code and takes the text out
 * through the accepted signal.
 */
#include "app/voxTextInputDialog.h"

#include "app/voxMessageDialog.h"
#include "platform/rtl/Math.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

namespace {

// Object names by which resizeEvent and ShowTextInputDialog find the widgets again, so they must
// match those set at creation.
const char *const EditName = "edtValue";
const char *const PromptName = "lblPrompt";
const char *const OkName = "btnOK";
const char *const CancelName = "btnCancel";

// The input form keeps the prompt and the edit stretched to its width, and the buttons at its
// right edge, when it is resized.
class TvoxTextInputForm : public QDialog
{
public:
  TvoxTextInputForm() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}

  TvoxTextInputLayout Layout;

protected:
  void resizeEvent(QResizeEvent *event) override
  {
    QDialog::resizeEvent(event);
    // Measured against the stored layout, not the previous size, so repeated resizing adds up no
    // error. It is negative when the form is narrower than the layout: 360 laid out and 300 now
    // gives -60, and the buttons move 60 pixels left.
    const int grow = width() - Layout.ClientWidth;
    const auto place = [this](const char *name, QRect rect) {
      if (QWidget *child = findChild<QWidget *>(QLatin1String(name)))
        child->setGeometry(rect);
    };
    place(PromptName, Layout.Prompt.adjusted(0, 0, grow, 0));
    place(EditName, Layout.Edit.adjusted(0, 0, grow, 0));
    place(OkName, Layout.OkButton.translated(grow, 0));
    place(CancelName, Layout.CancelButton.translated(grow, 0));
  }
};

} // namespace

QSize GetAverageCharSize(const QFontMetrics &metrics)
{
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Integer division drops the rest: 400 pixels for the 52 letters give 7.
  return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

TvoxTextInputLayout TextInputLayout(QSize averageChar, int promptHeight, int editHeight, int minWidth)
{
  const auto h = [&](int n) { return MulDiv(n, averageChar.width(), 4); };
  const auto v = [&](int n) { return MulDiv(n, averageChar.height(), 8); };
  const int margin = h(5);
  const int buttonWidth = h(50);
  const int buttonHeight = v(14);

  TvoxTextInputLayout layout;
  // Two margins at each side, one between the buttons, and both buttons. For an 8 by 16 character
  // the margin is 10 and a button 100 wide, so the minimum is 250, where OK starts exactly at the
  // left margin of 20.
  layout.MinClientWidth = 5 * margin + 2 * buttonWidth;
  // For the same character h(180) is 360, so a minWidth of 300 changes nothing and one of 500
  // gives 500.
  layout.ClientWidth = std::max(layout.MinClientWidth, std::max(h(180), minWidth));
  const int left = 2 * margin;
  const int inner = layout.ClientWidth - 2 * left;
  layout.Prompt = QRect(left, v(8), inner, promptHeight);
  // QRect::bottom is the last row inside the rectangle, hence the 1 before the gap of 5. A prompt
  // at 16 with height 16 has bottom 31, so the edit starts at 37.
  layout.Edit = QRect(left, layout.Prompt.bottom() + 1 + 5, inner, editHeight);
  const int row = layout.Edit.bottom() + 1 + 2 * margin;
  layout.ClientHeight = row + buttonHeight + 2 * margin;
  layout.OkButton = QRect(layout.ClientWidth - 2 * buttonWidth - 3 * margin, row, buttonWidth, buttonHeight);
  layout.CancelButton = QRect(layout.ClientWidth - 2 * margin - buttonWidth, row, buttonWidth, buttonHeight);
  return layout;
}

std::unique_ptr<QDialog> CreateTextInputDialog(const QString &caption, const QString &prompt, int maxLength,
                                               const QString &value, int minWidth)
{
  auto form = std::make_unique<TvoxTextInputForm>();
  form->setWindowTitle(caption);
  form->setSizeGripEnabled(false);

  auto *label = new QLabel(prompt, form.get());
  label->setObjectName(QLatin1String(PromptName));
  label->setWordWrap(false);
  auto *edit = new QLineEdit(form.get());
  edit->setObjectName(QLatin1String(EditName));
  // Set before the text, so a longer starting value is cut to the limit as well.
  if (maxLength > 0)
    edit->setMaxLength(maxLength);
  edit->setText(value);
  edit->selectAll();
  auto *ok = new QPushButton(QStringLiteral("OK"), form.get());
  ok->setObjectName(QLatin1String(OkName));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, form.get(), &QDialog::accept);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"), form.get());
  cancel->setObjectName(QLatin1String(CancelName));
  QObject::connect(cancel, &QPushButton::clicked, form.get(), &QDialog::reject);

  const QFontMetrics metrics(form->font());
  // The layout has to be stored before the resizing below, because resizeEvent places the widgets
  // from it.
  form->Layout = TextInputLayout(GetAverageCharSize(metrics), metrics.height(), edit->sizeHint().height(), minWidth);
  form->setMinimumWidth(form->Layout.MinClientWidth);
  form->setFixedHeight(form->Layout.ClientHeight);
  form->resize(form->Layout.ClientWidth, form->Layout.ClientHeight);
  edit->setFocus();
  return form;
}

bool ShowTextInputDialog(const QString &caption, const QString &prompt, int maxLength, QString &value,
                         int minWidth)
{
  std::unique_ptr<QDialog> form = CreateTextInputDialog(caption, prompt, maxLength, value, minWidth);
  auto *edit = form->findChild<QLineEdit *>(QLatin1String(EditName));
  // The form outlives the modal loop only as long as its result is read.
  QString edited;
  // The form is moved away in the next call, so the text is copied while the dialog is being
  // accepted and the edit still exists. The captured local outlives the modal call.
  QObject::connect(form.get(), &QDialog::accepted, [&edited, edit] { edited = edit->text(); });
  if (ShowMessageDialogForm(std::move(form), 0, -1, -1, QString()) != mrOk)
    return false;
  // Reached only with mrOk; on other results the caller's value stays untouched.
  value = edited;
  return true;
}
