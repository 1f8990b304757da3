#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QDialogButtonBox;
class QPushButton;

// Asks for help on a dialog: the sender and the dialog's name.
using TGIS_HelpEvent = std::function<void(QObject *_sender, const QString &_name)>;

// The frame the kernel's small modal dialogs share: a fixed dialog border, centred on the screen,
// Esc cancels and Enter confirms (QDialog's own keys), F1 and the Help button call the help
// handler with the dialog's name. Help shows only while a handler is given.
class TGIS_ControlDialog : public QDialog
{
public:
  // _name is the dialog's name (its objectName), handed to the help handler.
  TGIS_ControlDialog(QWidget *_parent, const QString &_name);

  // Stores the handler and shows Help only with one.
  void SetHelpHandler(const TGIS_HelpEvent &_onhelp);
  const TGIS_HelpEvent &HelpHandler() const { return FOnHelp; }
  // Centres the dialog on the screen and shows it modally; the modal result.
  int ShowModal();

  // OK, Cancel and Help, as MakeStandardButtons makes them (a dialog that lays out its own buttons
  // may set Cancel and Help itself); Help shows only while a help handler is given.
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;
  QPushButton *btnHelp = nullptr;

protected:
  void keyPressEvent(QKeyEvent *_event) override;
  // Makes the buttons every such dialog has, btnOK (the default, accepting), btnCancel (rejecting)
  // and btnHelp, in a box laid out along _orientation; the box.
  QDialogButtonBox *MakeStandardButtons(Qt::Orientation _orientation = Qt::Horizontal);
  void DoHelp();

private:
  TGIS_HelpEvent FOnHelp;
};

// The name filters of an open dialog from a filter text "Description|*.a;*.b|...": one
// "Description (*.a *.b)" a pair.
QStringList GisDialogNameFilters(const QString &_filter);
