#pragma once

#include <QString>

#include <QtCore/qcontainerfwd.h>

#include <cstdint>

class TGIS_CSCoordinateSystem;

// The one way to a coordinate system from an EPSG code, a text or a .prj file. A text is a WKT
// definition, the name of a catalogue entry, or a reference: "EPSG:n", "EPSGA:n", "AUTO:id,...",
// an OGC URN (urn:ogc:def:crs:..., urn:x-ogc:..., urn:opengis:...) or an "http://" address that
// serves one of the others. Results are catalogue entries (or the shared unknown system) and live
// until the program ends: what a WKT text or an AUTO reference defines anew joins the catalogue
// with an automatic code, so the same text gives the same object again. Nothing resolvable gives
// the unknown system; nothing raises except ByWKTFile for a file it cannot read.
class TGIS_CSFactory
{
public:
  TGIS_CSFactory() = delete;

  // The projected, then the geographic catalogue's system of the code (an alias gives its master);
  // the unknown system for 0 and for a code neither holds.
  static TGIS_CSCoordinateSystem *ByEPSG(int32_t _epsg);
  static TGIS_CSCoordinateSystem *ByWKT(const QString &_wkt);
  // The system of the text in the .prj file: the unknown system when there is no such file or it
  // is larger than 1 MiB; EGIS_Exception when it exists and cannot be read. A byte-order mark
  // selects the encoding, else the system's ANSI code page. A definition naming a projection
  // method or parameter the reader does not know gives the unknown system, and the kernel's log
  // names the file and what it did not know.
  static TGIS_CSCoordinateSystem *ByWKTFile(const QString &_path);
  // The short reference of the system a text gives: "EPSG:n" (n as asked for "EPSG:n", "EPSGA:n"
  // and EPSG URNs, an alias code included), "TMP:n" for an automatic code, "OGC:name" for an OGC
  // URN naming a system, the AUTO text in capitals, or empty for the unknown system.
  static QString Authority(const QString &_wkt);

private:
  // _depth is 0 for the caller's text and one more for a fetched body or the name in a URN: only
  // the caller's text may be an address (a server cannot send the reader on, nor name itself), and
  // a URN is read at the first two levels only.
  // _unknown_names, when given, receives what the WKT reader did not know of a definition it read;
  // _refusal why it made no system of a definition it knew (parameters out of their domain).
  static void Resolve(const QString &_wkt, int _depth, TGIS_CSCoordinateSystem *&_cs, QString &_authority,
                      QStringList *_unknown_names = nullptr, QString *_refusal = nullptr);
  static void ResolveAuto(const QString &_text, TGIS_CSCoordinateSystem *&_cs, QString &_authority);
  static void ResolveUrn(const QString &_text, int _depth, TGIS_CSCoordinateSystem *&_cs, QString &_authority);
  static void ResolveUrl(const QString &_url, int _depth, TGIS_CSCoordinateSystem *&_cs, QString &_authority);
};
