#pragma once

#include <QByteArray>
#include <QString>

// The kill harness's shapefile mode: the sample countries saved after edits of every kind (a
// name changed, a country deleted, a field added and filled).
void PrepareShapefileSaveKill(const QString &folder);
void WriteShapefileSaveKill(const QString &folder);
// The layer reopened (which completes a swap a kill interrupted after its commit point): each
// record's uid, box, point count and values, with the files' bytes (the table's date of last
// update left out, which a save on another day changes). A set of files that do not agree with
// one another, or that cannot be read, gives a text saying so.
QByteArray SummariseShapefileSaveKill(const QString &folder);
