#pragma once

#include <QString>

#include <functional>
#include <memory>

class TGIS_SymbolAbstract;
class TStream;

// Symbol kinds that live in units of their own (drawings read by a document reader) register a
// builder for their file extension here; the symbol list asks it when a name or a stream of that
// extension is prepared. Extensions are upper case with the dot (".SVG").
//
// A builder receives the symbol's key (an absolute path, perhaps followed by "?" and a suffix) and
// the stream to read, or nil to read the file; it raises when the symbol cannot be built.
using TGIS_SymbolBuilder = std::function<std::unique_ptr<TGIS_SymbolAbstract>(const QString &key, TStream *stream)>;

// Registers (or, with an empty builder, removes) the builder of the extension.
void GisRegisterSymbolBuilder(const QString &ext, TGIS_SymbolBuilder builder);
// The builder of the extension; empty when none is registered.
TGIS_SymbolBuilder GisSymbolBuilder(const QString &ext);
