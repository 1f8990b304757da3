#pragma once

#include <QString>

class TADOConnection;
class TSQLConnection;
class TStringList;

// Filling the connection placeholders of project text: the voxPath key of a layer section
// ("VarovEDE Layer<n>", n from 1 up to the first section without Name) holds the layer's path with
// "~SQLConnectionString~" (and, for dbExpress, "~DriverName~") in place of the connection; the
// filled path becomes the section's Path. A section with an empty voxPath keeps its Path.
//
// Only an embedded connector of an SQL layer or a pixel store receives the connection (which holds
// the deciphered password); any other voxPath becomes the Path with its placeholders as they are,
// so the layer cannot be reached and is reported as such. The lines become the INI's rendering of
// the text; nothing happens without a connection. The filled text holds credentials in the clear:
// never show or log it.

// The connection's parameter lines with the deciphered password, and its DriverName.
void ReplaceConnectionPlaceholdersDbx(TStringList &ALines, TSQLConnection *AConnection,
                                      const QString &AEncryptedPassword);
// The connection string's lines with the deciphered user name and password.
void ReplaceConnectionPlaceholdersAdo(TStringList &ALines, TADOConnection *AConnection,
                                      const QString &AEncryptedUserName, const QString &AEncryptedPassword);
