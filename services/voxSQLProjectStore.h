#pragma once

#include <QString>

#include <cstdint>

class TCustomConnection;
class TvoxSQLStoreDialog;

// The SQL project store: table zazGISProject, one row per GIS project, with its name
// (SzazDenomination, unique), a description (SzazDescription, may be NULL) and the whole project
// text (SzazProjectFile). It is reached through the caller's ADO or dbExpress connection; the store
// owns no connection and keeps no state. The statements are plain SQL with named parameters, every
// value bound as text; the save dialog makes the table.

// The statements, as the store runs them on every database.
inline const QString voxProjectStoreSelectStatement =
    QStringLiteral("SELECT SzazProjectFile FROM zazGISProject WHERE SzazDenomination = :prmSzazDenomination");
inline const QString voxProjectStoreUpdateStatement =
    QStringLiteral("UPDATE zazGISProject SET SzazDescription = :prmSzazDescription, SzazProjectFile = "
                   ":prmSzazProjectFile WHERE SzazDenomination = :prmSzazDenomination");
inline const QString voxProjectStoreInsertStatement =
    QStringLiteral("INSERT INTO zazGISProject (SzazDenomination, SzazDescription, SzazProjectFile) VALUES "
                   "(:prmSzazDenomination, :prmSzazDescription, :prmSzazProjectFile)");

// An ADO or a dbExpress connection: the kinds the store serves.
bool voxIsProjectStoreConnection(const TCustomConnection *AConnection);

// Probes the connection without the please-wait window: true when it answers. A connection that
// fails is shown as "Can't connect to database! " and its error (passwords masked); a probe the
// person aborted shows nothing.
bool voxProbeProjectStoreConnection(TCustomConnection *AConnection);

// The stored text of the project of that name into AProjectText (emptied first): true when a row
// was found. No connection or an empty name gives false without touching the connection; a
// failing connection is shown (voxProbeProjectStoreConnection); a failing read (no table) is a
// silent false.
bool ReadProjectTextFromSQLStore(TCustomConnection *AConnection, const QString &AName, QString &AProjectText);
// Whether ReadProjectTextFromSQLStore finds the name.
bool ProjectExistsInSQLStore(TCustomConnection *AConnection, const QString &AName);

// Replaces the row of the name (AReplace) or adds one: the rows the statement changed (-1 when the
// driver does not tell). On an ADO connection inside a transaction the transaction is committed
// afterwards. A failing statement raises EDatabaseError with the database's message, passwords
// masked; nothing is committed then.
int64_t voxWriteProjectStoreRow(TCustomConnection *AConnection, bool AReplace, const QString &AName,
                                const QString &ADescription, const QString &AProjectText);

// Sets a store dialog (of projects or layers) up for the caller's connection: the title, the ADO chain for an ADO connection
// (starting from LastADOConnectionString), the dbExpress chain with the caller's settings for a
// dbExpress one.
void voxPrepareSQLStoreDialog(TvoxSQLStoreDialog &ADialog, TCustomConnection *AConnection, const QString &ATitle);
// Points the caller's connection at the database the person chose in the dialog: an ADO connection
// takes the dialog's connection string when it names another database (its own password kept for
// the same database, else the one kept for the server), a dbExpress connection the dialog's
// settings; a connection that was open is opened again, and a failure to open is shown (passwords
// masked) and left for the caller to meet. False for a connection of another kind.
bool voxPointConnectionAtDialog(TCustomConnection *AConnection, TvoxSQLStoreDialog &ADialog);
