/*
 * Sets up the shared SQL open dialog for picking a stored layer of whatever type, with its own
 * messages for a missing choice or server.
 */
#include "services/voxOpenLayerFromSQLDialogUnit.h"

#include "app/voxAppHelper.h"

#include <QComboBox>

TvoxOpenLayerFromSQLDialog::TvoxOpenLayerFromSQLDialog(QWidget *AOwner) : TvoxSQLOpenDialog(AOwner, sltLayerTypeAll)
{
  BuildOpenForm(edtFilter);
}

QString TvoxOpenLayerFromSQLDialog::MissingNameWarning() const
{
  return QStringLiteral("Layer not selected!");
}

void TvoxOpenLayerFromSQLDialog::ShowMissingServer()
{
  voxAppHelper().ShowErrorMessage(QStringLiteral("Missing DB server!"));
}

void TvoxOpenLayerFromSQLDialog::PrepareNameField()
{
  TvoxSQLOpenDialog::PrepareNameField();
  // Set after the base call, so that nothing the base prepares can replace it.
  FSQLLayerType = sltLayerTypeUnknown;
}
