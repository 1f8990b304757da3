#pragma once

#include <QString>
#include <QStringList>

// Writes a new connector file: the section "VarovEDE Layer" with the Name=Value entries in the
// order given, as connector files are written (UTF-8 with its mark, a blank first line, CR LF),
// in one atomic step. Raises EGIS_Exception 0171 with the system's reason when it cannot.
void GisWriteSqlConnectorFile(const QString &path, const QStringList &entries);
