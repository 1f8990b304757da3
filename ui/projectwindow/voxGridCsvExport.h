#pragma once

#include <QString>

#include <functional>
#include <vector>

class TGIS_DataSet;

// The attribute grid's rows as comma-separated text: UTF-8 with a byte-order mark (spreadsheet
// programs then read names outside the system's encoding), CRLF line ends, a header row of the given
// columns in that order, fields quoted when they hold a comma, a quote or a line break. Texts that a
// spreadsheet would run as a formula (beginning with "=", "+", "-" or "@") get a leading apostrophe;
// numbers are written as numbers. Values are read from the data set one record at a time.
struct TvoxGridCsvExport
{
  std::vector<int> Fields;  // data-set field indexes, in the order of the columns
  std::vector<int> Records; // data-set record numbers, in order
  // Called every so many records with the number written and the total: AAbort ends the export.
  std::function<void(int APos, int AEnd, bool &AAbort)> OnProgress;
};

// Writes the file whole or not at all (a failed or aborted export leaves no partial file); false with
// the writer's error in AError.
bool WriteGridCsv(TGIS_DataSet &ADataSet, const TvoxGridCsvExport &AExport, const QString &APath, QString &AError);

// One field as written: quoted where needed, a formula-like text defused.
QString GridCsvField(const QString &AText, bool AIsText);
