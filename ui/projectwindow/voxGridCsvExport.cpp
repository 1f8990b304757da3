// The attribute grid's export as comma-separated text.

#include "ui/projectwindow/voxGridCsvExport.h"

#include "gis/vector/GisDataSet.h"

#include <QDateTime>
#include <QLocale>
#include <QSaveFile>

#include <exception>

namespace {

constexpr int CsvProgressStep = 1000;

// Formats a value by its column type. The number, boolean and date cases return with AIsText
// false, so GridCsvField puts no apostrophe before a number such as -5.
QString CsvCellText(const Variant &AValue, TGIS_DataSetFieldType AType, bool &AIsText)
{
  AIsText = false;
  if (AValue.IsNull() || AValue.IsEmpty())
    return QString();
  switch (AType) {
  case dsftInteger:
  case dsftLargeint:
    return QString::number(AValue.AsInt64());
  case dsftFloat:
    // The shortest digits that read back as the same double, with a decimal point in every locale.
    return QString::number(AValue.AsDouble(), 'g', QLocale::FloatingPointShortest);
  case dsftBoolean:
    return AValue.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
  case dsftDateTime:
    return AValue.AsString();
  case dsftWideString:
    break;
  }
  AIsText = true;
  return AValue.AsString();
}

} // namespace

QString GridCsvField(const QString &AText, bool AIsText)
{
  QString text = AText;
  // Done before the quoting test, so the apostrophe ends up inside the quotes: =A1,B1 is written
  // as "'=A1,B1".
  if (AIsText && !text.isEmpty() && QStringLiteral("=+-@").contains(text.front()))
    text.prepend(QLatin1Char('\''));
  const bool quoted = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                      text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
  if (!quoted)
    return text;
  // Inner quotes are doubled before the outer pair is added: 5" pipe becomes "5"" pipe".
  text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

bool WriteGridCsv(TGIS_DataSet &ADataSet, const TvoxGridCsvExport &AExport, const QString &APath, QString &AError)
{
  // QSaveFile writes to a temporary file and replaces APath only on commit, so the early returns
  // leave an existing file untouched.
  QSaveFile file(APath);
  if (!file.open(QIODevice::WriteOnly)) {
    AError = file.errorString();
    return false;
  }
  const auto writeLine = [&file](const QStringList &AFields) {
    file.write((AFields.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());
  };
  file.write("\xEF\xBB\xBF");
  const auto &defs = ADataSet.FieldDefs();
  QStringList line;
  for (const int field : AExport.Fields)
    line << GridCsvField(defs[std::size_t(field)].Name, true);
  writeLine(line);

  const int total = int(AExport.Records.size());
  for (int written = 0; written < total; ++written) {
    // For 2500 records this reports at 1000 and 2000, not at the start or the end.
    if (AExport.OnProgress && written % CsvProgressStep == 0 && written > 0) {
      bool abort = false;
      AExport.OnProgress(written, total, abort);
      // The callback may have closed the data set, so this is checked before the next record is
      // read.
      if (abort || !ADataSet.Active()) {
        file.cancelWriting();
        AError = QStringLiteral("The export was ended before all rows were written.");
        return false;
      }
    }
    line.clear();
    for (const int field : AExport.Fields) {
      Variant value;
      bool isText = false;
      QString text;
      try {
        if (ADataSet.GetRecordFieldData(AExport.Records[std::size_t(written)], field, &value))
          text = CsvCellText(value, defs[std::size_t(field)].DataType, isText);
      } catch (const std::exception &) {
        // An unreadable record gives empty cells, as the grid shows it.
      }
      line << GridCsvField(text, isText);
    }
    writeLine(line);
  }
  // QSaveFile remembers a failed write, so an error in any line above surfaces here.
  if (!file.commit()) {
    AError = file.errorString();
    return false;
  }
  return true;
}
