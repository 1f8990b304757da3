#pragma once

// The libxml2 parse options every reader of outside XML uses: no network, no DTD loading, no
// default attributes from a DTD, no entity substitution, no lifting of the parser's size limits.
// Errors and warnings are kept in the parser context (xmlCtxtGetLastError) instead of being
// printed, so one file's error never describes another.
//
// The first call also installs, process-wide and once, an external-entity loader that refuses
// every request, so no option a caller adds by mistake can make the parser open a file or a URL
// named by a document. Call it before creating the parser context.
//
// The options do not refuse a DOCTYPE by themselves: a reader that refuses documents with one
// looks at the parsed document's internal subset (xmlDoc::intSubset), or for SAX parsing at the
// internalSubset callback.
int GisXmlParseOptions();
