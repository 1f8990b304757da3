/*
 * Gives the shared SQL open dialog what is particular to projects: the query that fills the list
 * and the messages for a missing choice or server.
 */
#include "services/voxOpenProjectFromSQLDialogUnit.h"

#include "app/voxMessageDialog.h"

TvoxOpenProjectFromSQLDialog::TvoxOpenProjectFromSQLDialog(QWidget *AOwner) : TvoxSQLOpenDialog(AOwner)
{
  BuildOpenForm();
}

QString TvoxOpenProjectFromSQLDialog::ListQuery() const
{
  // The server does the sorting, so the order follows its collation.
  return QStringLiteral("SELECT SzazDenomination, SzazDescription FROM zazGISProject ORDER BY SzazDenomination");
}

QString TvoxOpenProjectFromSQLDialog::MissingNameWarning() const
{
  return QStringLiteral("Project not selected!");
}

void TvoxOpenProjectFromSQLDialog::ShowMissingServer()
{
  ShowClassicMessageDialog(QStringLiteral("Missing DB server!"), mtError, TMsgDlgButtons(mbClose), 0, mbClose);
}
