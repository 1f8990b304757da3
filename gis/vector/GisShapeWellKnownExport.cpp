/*
 * Connects the export methods of the shape classes to free writer functions, one per class and
 * format. The class alone decides which writer runs; no kind or dimension is checked here. Text
 * formats come back as a QString, binary ones go into a byte array the caller supplies. No method
 * keeps state or depends on another having run first.
 */
#include "gis/vector/GisGDOWriter.h"
#include "gis/vector/GisGMLWriter.h"
#include "gis/vector/GisJSONWriter.h"
#include "gis/vector/GisWKBWriter.h"
#include "gis/vector/GisWKTWriter.h"
#include "gis/vector/GisShapeArc.h"
#include "gis/vector/GisShapeComplex.h"
#include "gis/vector/GisShapeMultiPoint.h"
#include "gis/vector/GisShapePoint.h"
#include "gis/vector/GisShapePolygon.h"

// The kinds' well-known text and binary, GeoJSON, GML and GDO blobs: each hands itself to the writer of its kind (the
// multipatch inherits the polygon's).

QString TGIS_ShapePoint::ExportToEWKT() const { return GisPointToEWKT(*this); }
// Nothing here clears bytes beforehand, so what becomes of earlier content is up to the writer.
void TGIS_ShapePoint::ExportToEWKB(QByteArray &bytes) const { GisPointToEWKB(*this, bytes); }
QString TGIS_ShapePoint::ExportToWKT() const { return GisPointToWKT(*this); }
void TGIS_ShapePoint::ExportToWKB(QByteArray &bytes) const { GisPointToWKB(*this, bytes); }

QString TGIS_ShapeMultiPoint::ExportToEWKT() const { return GisMultiPointToEWKT(*this); }
void TGIS_ShapeMultiPoint::ExportToEWKB(QByteArray &bytes) const { GisMultiPointToEWKB(*this, bytes); }
// The plain and the E forms are separate writer functions, so each needs its own forwarder in
// every class.
QString TGIS_ShapeMultiPoint::ExportToWKT() const { return GisMultiPointToWKT(*this); }
void TGIS_ShapeMultiPoint::ExportToWKB(QByteArray &bytes) const { GisMultiPointToWKB(*this, bytes); }

QString TGIS_ShapeArc::ExportToEWKT() const { return GisArcToEWKT(*this); }
void TGIS_ShapeArc::ExportToEWKB(QByteArray &bytes) const { GisArcToEWKB(*this, bytes); }
QString TGIS_ShapeArc::ExportToWKT() const { return GisArcToWKT(*this); }
void TGIS_ShapeArc::ExportToWKB(QByteArray &bytes) const { GisArcToWKB(*this, bytes); }

// Changes to the polygon forwarders reach the multipatch as well.
QString TGIS_ShapePolygon::ExportToEWKT() const { return GisPolygonToEWKT(*this); }
void TGIS_ShapePolygon::ExportToEWKB(QByteArray &bytes) const { GisPolygonToEWKB(*this, bytes); }
QString TGIS_ShapePolygon::ExportToWKT() const { return GisPolygonToWKT(*this); }
void TGIS_ShapePolygon::ExportToWKB(QByteArray &bytes) const { GisPolygonToWKB(*this, bytes); }

// The collection is passed whole: its members are not walked here, so how they are nested and
// ordered in the output is the writer's matter.
QString TGIS_ShapeComplex::ExportToEWKT() const { return GisComplexToEWKT(*this); }
void TGIS_ShapeComplex::ExportToEWKB(QByteArray &bytes) const { GisComplexToEWKB(*this, bytes); }
QString TGIS_ShapeComplex::ExportToWKT() const { return GisComplexToWKT(*this); }
void TGIS_ShapeComplex::ExportToWKB(QByteArray &bytes) const { GisComplexToWKB(*this, bytes); }

// No lock is taken around these calls, so the writer meets the shape in the lock state the caller
// left it in.
QString TGIS_ShapePoint::ExportToGML() const { return GisPointToGML(*this); }
QString TGIS_ShapePoint::ExportToJSON() const { return GisPointToJSON(*this); }
QString TGIS_ShapeMultiPoint::ExportToGML() const { return GisMultiPointToGML(*this); }
QString TGIS_ShapeMultiPoint::ExportToJSON() const { return GisMultiPointToJSON(*this); }
QString TGIS_ShapeArc::ExportToGML() const { return GisArcToGML(*this); }
QString TGIS_ShapeArc::ExportToJSON() const { return GisArcToJSON(*this); }
QString TGIS_ShapePolygon::ExportToGML() const { return GisPolygonToGML(*this); }
QString TGIS_ShapePolygon::ExportToJSON() const { return GisPolygonToJSON(*this); }
QString TGIS_ShapeComplex::ExportToGML() const { return GisComplexToGML(*this); }
QString TGIS_ShapeComplex::ExportToJSON() const { return GisComplexToJSON(*this); }

// GDO is binary, so it follows the byte array pattern of the WKB methods and returns no status.
void TGIS_ShapePoint::ExportToGDO(QByteArray &bytes) const { GisPointToGDO(*this, bytes); }
void TGIS_ShapeMultiPoint::ExportToGDO(QByteArray &bytes) const { GisMultiPointToGDO(*this, bytes); }
void TGIS_ShapeArc::ExportToGDO(QByteArray &bytes) const { GisArcToGDO(*this, bytes); }
void TGIS_ShapePolygon::ExportToGDO(QByteArray &bytes) const { GisPolygonToGDO(*this, bytes); }
void TGIS_ShapeComplex::ExportToGDO(QByteArray &bytes) const { GisComplexToGDO(*this, bytes); }
