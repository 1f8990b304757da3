#pragma once

#include "services/voxSQLProjectDialog.h"
#include "services/voxSQLStoreNameDialogs.h"

// Picks the stored project to open from the SQL project store: the name comes from the list alone.
// The store's table is never made here; without it the list stays closed.
class TvoxOpenProjectFromSQLDialog : public TvoxSQLOpenDialog<TvoxSQLProjectDialog>
{
public:
  explicit TvoxOpenProjectFromSQLDialog(QWidget *AOwner);

protected:
  QString ListQuery() const override;
  bool CreatesMissingTable() const override { return false; }
  QString MissingNameWarning() const override;
  void ShowMissingServer() override;
};
