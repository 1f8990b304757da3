#pragma once

#include "services/voxTargets.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

// Asks where something is read from or written to: a file, an SQL server or a web service. Only the
// offered targets show, one option a row, the first checked; the form's height follows their number.
// Double click on an option confirms it; any close but Ok gives taUnknown.
class TvoxChooseTargetDialog : public QDialog
{
public:
  // Offers file, SQL server and web service.
  explicit TvoxChooseTargetDialog(QWidget *AOwner);
  TvoxChooseTargetDialog(QWidget *AOwner, TTargets ATargets);

  QString Title() const;
  void setTitle(const QString &AValue);
  QString Message() const;
  void setMessage(const QString &AValue);
  QString FileOptionMessage() const;
  void setFileOptionMessage(const QString &AValue);
  QString SQLServerOptionMessage() const;
  void setSQLServerOptionMessage(const QString &AValue);
  QString WebServiceOptionMessage() const;
  void setWebServiceOptionMessage(const QString &AValue);

  TTargets Targets() const { return FTargets; }
  // Shows the offered options (taUnknown never shows), checks the first and lays the form out.
  void setTargets(TTargets AValue);
  TTarget Target() const;

  // True when Ok closed the form with an option chosen; the choice is in Target.
  bool Execute();

  void done(int AResult) override;

  QLabel *lblMessage;
  QRadioButton *rbtFile;
  QRadioButton *rbtSQLServer;
  QRadioButton *rbtWebService;
  QRadioButton *rbtUnknown;
  QPushButton *btnOk;
  QPushButton *btnCancel;

protected:
  bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
  void resizeEvent(QResizeEvent *AEvent) override;

private:
  // Places the parts for the client width: options below the label, the buttons in a row below them.
  void LayOut();
  // Five horizontal dialog units of the form's font.
  int SpacingUnit() const;

  TTargets FTargets;
};
