#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Items of a "key=value;key=value" connection text. A value may be quoted with double or single
// quotes (the quote doubled inside) or braced (ODBC form); keys keep their spelling, blanks around
// keys and values are dropped, empty items are skipped.
using TConnectionTextItems = QList<QPair<QString, QString>>;
TConnectionTextItems SplitConnectionText(const QString &AText);

// One ODBC "KEY=value;" item; a value holding ";", braces or blanks at its ends is braced, with
// "}" doubled.
QString OdbcConnectionItem(const QString &AKey, const QString &AValue);

// "The ODBC driver "X" is not installed." (or the data source "X"), from the DRIVER or DSN item of
// an ODBC connection text.
QString OdbcMissingSourceText(const QString &AOdbcText);

// Why a "key=value;..." connection text is malformed, empty when it is not: a quoted or braced
// value that is never closed or is followed by more than blanks before the next ";", or an item
// without "=". The reason names no value, so that it can be shown as it is.
QString ConnectionTextProblem(const QString &AText);
// The items as one text again, each an OdbcConnectionItem.
QString JoinConnectionText(const TConnectionTextItems &AItems);
