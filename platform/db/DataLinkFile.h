#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Data-link files, as the ADO stand-in reads them and the connection editor writes them: a ".udl"
// file is UTF-16LE text with a byte-order mark, the section line "[oledb]", a comment line and the
// connection string; a ".dsn" file is an ODBC file data source (section "[ODBC]").

// The largest data-link or data-source file read; a bigger one is refused unread.
inline constexpr qint64 kDataLinkFileMaxBytes = 64 * 1024;

// The bytes of a ".udl" file that holds the connection string (one line).
QByteArray DataLinkFileBytes(const QString &AConnectionString);
// The connection string a ".udl" file holds. EDatabaseError, naming the file, when it is missing,
// empty, larger than kDataLinkFileMaxBytes, not UTF-16LE text with its byte-order mark, or holds no
// "[oledb]" section with a connection string after it.
QString ReadDataLinkFile(const QString &APath);
// The connection items of a ".dsn" file (the "key=value" lines of its "[ODBC]" section, UTF-8), what
// ODBC's FILEDSN would connect with. EDatabaseError when it is missing, empty, larger than
// kDataLinkFileMaxBytes, or holds no "[ODBC]" section with a DRIVER or DSN line.
QList<QPair<QString, QString>> ReadOdbcDataSourceFile(const QString &APath);
