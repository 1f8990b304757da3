// The store's dialogs set up for the caller's connection, and the caller's connection pointed at
// the database the person chose in them.

#include "services/voxSQLProjectStore.h"

#include "app/voxAppHelper.h"
#include "platform/db/AdoConnection.h"
#include "platform/db/SqlConnection.h"
#include "services/voxConnectionPasswords.h"
#include "services/voxConnectionUtils.h"
#include "services/voxSQLStoreDialog.h"

#include <functional>

namespace {

// Changes the connection's settings while it is closed, and opens it again when it was open; a
// failure to open is shown and the connection left closed.
void ReconnectProjectStoreConnection(TCustomConnection &AConnection, const QString &APassword,
                                     const std::function<void()> &AChange)
{
  const bool wasConnected = AConnection.Connected();
  if (wasConnected)
    AConnection.Close();
  AChange();
  if (!wasConnected)
    return;
  try {
    AConnection.Open();
  } catch (const std::exception &error) {
    voxAppHelper().ShowErrorMessage(voxMaskedConnectionMessage(ExceptionMessage(error), APassword));
  }
}

} // namespace

void voxPrepareSQLStoreDialog(TvoxSQLStoreDialog &ADialog, TCustomConnection *AConnection, const QString &ATitle)
{
  ADialog.SetTitle(ATitle);
  if (dynamic_cast<TADOConnection *>(AConnection)) {
    ADialog.SetUseADOConnection(true);
    ADialog.SetADOConnectionString(LastADOConnectionString());
  } else {
    ADialog.SetUseADOConnection(false);
    if (auto *dbx = dynamic_cast<TSQLConnection *>(AConnection))
      ADialog.SetCallerSQLConnection(*dbx);
  }
}

bool voxPointConnectionAtDialog(TCustomConnection *AConnection, TvoxSQLStoreDialog &ADialog)
{
  if (auto *ado = dynamic_cast<TADOConnection *>(AConnection)) {
    const QString chosen = ADialog.ADOConnectionString();
    const QString current = ado->ConnectionString();
    if (SameADOConnectionString(chosen, current))
      return true;
    // The dialogs hold no passwords: a choice of the database the connection already reaches
    // keeps the connection's own credentials.
    QString chosenPassword;
    const QString chosenWithoutPassword = WithoutConnectionPassword(chosen, &chosenPassword);
    if (chosenPassword.isEmpty() && SameADOConnectionString(chosenWithoutPassword, WithoutConnectionPassword(current)))
      return true;
    const QString target = voxWithCachedConnectionPassword(chosen);
    QString password;
    WithoutConnectionPassword(target, &password);
    ReconnectProjectStoreConnection(*ado, password, [&] { ado->SetConnectionString(target); });
    return true;
  }
  if (auto *dbx = dynamic_cast<TSQLConnection *>(AConnection)) {
    const TSQLConnection &chosen = ADialog.scoSQLConnection();
    ReconnectProjectStoreConnection(*dbx, chosen.Params().Values(QStringLiteral("Password")),
                                    [&] { dbx->Assign(chosen); });
    return true;
  }
  return false;
}
