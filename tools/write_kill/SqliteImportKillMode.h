#pragma once

#include <QByteArray>
#include <QString>

// The kill harness's SQLite mode: the sample countries imported into a native SQL layer of an
// SQLite file, in place of the layer's older content (the disputed borders).
void PrepareSqliteImportKill(const QString &folder);
void WriteSqliteImportKill(const QString &folder);
// The layer reopened: its master row, each shape's uid, box, point count and values. A layer that
// cannot be read gives a text saying so.
QByteArray SummariseSqliteImportKill(const QString &folder);
