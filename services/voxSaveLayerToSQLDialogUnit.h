#pragma once

#include "services/voxSQLLayerDialog.h"
#include "services/voxSQLStoreNameDialogs.h"

// Picks the name under which a layer is exported into the SQL layer stores: a name of letters,
// digits and "_" that does not begin with a digit, proposed by the caller or taken from the list
// of stored layers of the offered kinds (the filter never offers "all"). Any name read back is
// the safe form (GisSqlSafeNameEx with the prefix "LAYER") of the field's text. Execute does not
// demand a kind: a store that holds no layer of the offered kinds is still a target.
class TvoxSaveLayerToSQLDialog : public TvoxSQLSaveDialog<TvoxSQLLayerDialog>
{
public:
  explicit TvoxSaveLayerToSQLDialog(QWidget *AOwner);

  // The safe form of the name field's text.
  QString Denomination() const override;
  // The safe form of the value into the name field, and into its list when not there yet.
  void SetDenomination(const QString &AValue);

protected:
  void SetNameFieldText(const QString &AValue) override;
  // The list's first name; without one, no kind.
  void PrepareNameField() override;

private:
  // A typed or pasted text the name mask refuses: "Invalid input!", and its safe form in its place,
  // selected.
  void cbxvoxDenominationPropertiesValidate(const QString &ARejected);

  bool FSettingName = false;
};
