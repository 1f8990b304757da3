#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TGIS_FieldRule;
class TGIS_LayerVector;

// The field rules side file: an XML document next to the layer ("roads.shp.fldx"), root
// "VarovEDE", then "Fields", then one "Field" per field with rules.

// One rule of the side file and the field name it belongs to.
struct TGIS_FieldRulesFileEntry
{
  QString Name;
  std::unique_ptr<TGIS_FieldRule> Rule;
};

// The rules a side file's text holds, in file order; path names the file in messages. Malformed
// XML, a document type declaration, or an unknown check mode, formula or values mode raise
// EGIS_Exception (wrong file format with the path, and the line with the parser's message or the
// element and value read). A document without the root element gives no rules and a log line.
std::vector<TGIS_FieldRulesFileEntry> GisParseFieldRules(const QByteArray &xml, const QString &path);

// Reads the side file and gives each named field of the layer its rule, replacing the previous
// one. Every rule is read before any is attached, so a file that fails leaves every field's rules
// as they were. A rule for a field the layer does not have is skipped with a log line.
void GisReadFieldRules(const QString &path, TGIS_LayerVector &layer);

// The side file's text for the layer's fields that are not deleted and have rules, in field
// order; empty when there are none.
QByteArray GisFormatFieldRules(const TGIS_LayerVector &layer);

// Writes the side file for the layer (through a temporary file in the same folder, renamed over
// the old one), or deletes the file when no field has rules. A failure to write raises
// EGIS_Exception (file write error with the path).
void GisWriteFieldRules(const QString &path, const TGIS_LayerVector &layer);
