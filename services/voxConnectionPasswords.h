#pragma once

#include <QString>

class TADOConnection;

// Passwords of ADO connection strings are kept out of the strings the dialogs hold, show, remember
// and write: the connection editor moves a password it meets into GisPasswordCache() under the
// string's server and user for the program's run, and the dialogs' connections take it back only
// while they connect.

// The server a connection string names (Data Source, Server, Servername, Address...), else its
// database (Initial Catalog, Database); the user (User ID, UID, User). Empty when none.
QString ConnectionStringServer(const QString &AText);
QString ConnectionStringUser(const QString &AText);
// The string without its password items (Password, PWD); the password in APassword when given.
// A string without one comes back as it is.
QString WithoutConnectionPassword(const QString &AText, QString *APassword = nullptr);
// Moves the string's password into the cache under its server and user; the string without it. The
// mask "***" stands for the password kept already and is only dropped.
QString voxKeepConnectionPassword(const QString &AText);
// The string with the cached password of its server and user, when it holds none and one is kept.
QString voxWithCachedConnectionPassword(const QString &AText);
// The string as the editor shows it: with "***" for a password that is kept, never the password.
QString voxShownConnectionString(const QString &AText);
// Lets the connection take the cached password as it connects (its OnWillConnect).
void voxUseCachedConnectionPasswords(TADOConnection &AConnection);
// The message with the password, wherever it stands, and every Password=/PWD= value masked.
QString voxMaskedConnectionMessage(const QString &AMessage, const QString &APassword);
