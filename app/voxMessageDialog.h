#pragma once

#include "platform/vcl/Dialogs.h"

#include <QPoint>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QMessageBox;

// The message box every own message goes through: a modal box of the given type with the
// given buttons, the button of the default kind being the default one. Secrets in connection
// texts are masked. Returns the modal result of the button that closed it (mrCancel when the
// box was closed otherwise).
TModalResult ShowClassicMessageDialog(const QString &message, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                      int helpContext, TMsgDlgBtn defaultButton);

// Builds the box that ShowClassicMessageDialog shows: caption after the type ("Warning",
// "Error", "Information", "Confirm", the application's name for custom boxes), the text, and
// one button per kind in the set, in the kinds' order.
std::unique_ptr<QMessageBox> CreateMessageDialog(const QString &message, TMsgDlgType dlgType,
                                                 TMsgDlgButtons buttons, TMsgDlgBtn defaultButton);

// Shows a dialog modally and frees it. Its left edge is set when left is 0 or more, its top edge
// when top is 0 or more; when both are negative it is centred on the screen. A message box
// returns the modal result of its button; another dialog its result code (mrCancel when
// rejected).
TModalResult ShowMessageDialogForm(std::unique_ptr<QDialog> form, int helpContext, int left, int top,
                                   const QString &helpFileName);

// A dialog as it would have been shown.
struct TvoxRecordedDialog
{
  QString Caption;
  QString Text;
  TMsgDlgType DlgType = mtCustom;
  TMsgDlgButtons Buttons;
  // The default button's kind; 0 when the dialog has none.
  TMsgDlgButtons DefaultButton;
  int HelpContext = 0;
  QPoint Position;
};

// While a recorder exists, ShowMessageDialogForm records dialogs here instead of showing them
// and answers as if the default button had been pressed (mrNone without one), so that nothing
// waits for a person. Recorders nest; the newest one records.
class TvoxMessageDialogRecorder
{
public:
  TvoxMessageDialogRecorder();
  ~TvoxMessageDialogRecorder();
  TvoxMessageDialogRecorder(const TvoxMessageDialogRecorder &) = delete;
  TvoxMessageDialogRecorder &operator=(const TvoxMessageDialogRecorder &) = delete;

  const std::vector<TvoxRecordedDialog> &Records() const { return FRecords; }
  void Clear() { FRecords.clear(); }

  // Called with each dialog as it is recorded, at the moment it would have been shown.
  std::function<void(const TvoxRecordedDialog &)> OnRecord;
  // Scripted answers: each recorded dialog takes the next one, as if that button had been
  // pressed; once they are used up the default button answers again.
  std::deque<TModalResult> Answers;

private:
  friend TModalResult ShowMessageDialogForm(std::unique_ptr<QDialog>, int, int, int, const QString &);

  TvoxMessageDialogRecorder *FPrevious;
  std::vector<TvoxRecordedDialog> FRecords;
};
