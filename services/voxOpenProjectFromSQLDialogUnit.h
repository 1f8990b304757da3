#pragma once

#include "services/voxSQLProjectDialog.h"

class QLineEdit;

// Picks the stored project to open from the SQL project store: the name comes from the list alone.
// The store's table is never made here; without it the list stays closed.
class TvoxOpenProjectFromSQLDialog : public TvoxSQLProjectDialog
{
public:
  explicit TvoxOpenProjectFromSQLDialog(QWidget *AOwner);

  QLineEdit *edtvoxDenomination;

protected:
  QString NameFieldText() const override;
  void SetNameFieldText(const QString &AValue) override;
  QString ListQuery() const override;
  bool CreatesMissingTable() const override { return false; }
  QString MissingNameWarning() const override;
  void ShowMissingServer() override;
  void PrepareNameField() override;
  void NoFocusedRow() override;
};
