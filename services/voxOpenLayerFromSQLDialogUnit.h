#pragma once

#include "services/voxSQLLayerDialog.h"

class QLineEdit;

// Picks the stored layer to add to the map from the SQL layer stores: the name and kind come from
// the list alone (the filter may offer "all").
class TvoxOpenLayerFromSQLDialog : public TvoxSQLLayerDialog
{
public:
  explicit TvoxOpenLayerFromSQLDialog(QWidget *AOwner);

  QLineEdit *edtvoxDenomination;

protected:
  QString NameFieldText() const override;
  void SetNameFieldText(const QString &AValue) override;
  QString MissingNameWarning() const override;
  void ShowMissingServer() override;
  void PrepareNameField() override;
  void NoFocusedRow() override;
};
