#pragma once

#include "services/voxSQLProjectDialog.h"
#include "services/voxSQLStoreNameDialogs.h"

// Picks the name under which a GIS project is stored in the SQL project store: an editable name (at
// most 260 characters) proposed by the caller or taken from the list. The store's table is made
// when missing.
class TvoxSaveProjectToSQLDialog : public TvoxSQLSaveDialog<TvoxSQLProjectDialog>
{
public:
  explicit TvoxSaveProjectToSQLDialog(QWidget *AOwner);

  // Sets the name field and adds the name to the field's list when it is not there yet.
  void SetDenomination(const QString &AValue);

protected:
  void SetNameFieldText(const QString &AValue) override;
  QString ListQuery() const override;
  bool CreatesMissingTable() const override { return true; }
  void NameTextChanged(const QString &AText) override;

private:
  // A name with a control character (a line break, a tab), typed or pasted, is refused: "Invalid
  // input!" and the text as it was before, selected.
  void cbxvoxDenominationPropertiesValidate(const QString &ATyped);

  QString FAcceptedText;
};
