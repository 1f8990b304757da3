#pragma once

#include "services/voxSQLLayerDialog.h"
#include "services/voxSQLStoreNameDialogs.h"

// Picks the stored layer to add to the map from the SQL layer stores: the name and kind come from
// the list alone (the filter may offer "all").
class TvoxOpenLayerFromSQLDialog : public TvoxSQLOpenDialog<TvoxSQLLayerDialog>
{
public:
  explicit TvoxOpenLayerFromSQLDialog(QWidget *AOwner);

protected:
  QString MissingNameWarning() const override;
  void ShowMissingServer() override;
  // No name, and no kind until a row is taken.
  void PrepareNameField() override;
};
