#pragma once

#include <QString>

#include <QtGlobal>

// The bounds a reader of outside XML keeps, so that a small document cannot make it work for
// minutes or fill the memory.

// The deepest nesting of elements a document may have (the root is at depth 1): libxml2's own,
// which its tree readers (capabilities, GML, field rules) keep by themselves and the SAX reader
// keeps by counting.
unsigned GisXmlMaxDepth();
// The reason given for a document nested deeper: the text libxml2's tree readers report.
QString GisXmlExcessiveDepthMessage();

// The bytes a document may expand into through its references, whatever kind they are: the
// entity text the parser goes through (each reference to an internal entity has its text parsed
// once more) and what a GML reader reaches through xlink references. In proportion to the
// document's size, as libxml2's own amplification check bounds nested entities, with a floor for
// small documents.
qint64 GisXmlExpansionBudget(qint64 documentSize);
// The reason given for a document past its budget; what names the references that expanded it.
QString GisXmlExpansionMessage(qint64 budget, const QString &what = QStringLiteral("Entity references"));
