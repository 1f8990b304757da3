#include "gis/vector/GisShape.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisGDOReader.h"
#include "gis/vector/GisGMLReader.h"
#include "gis/vector/GisJSONReader.h"
#include "gis/vector/GisWKBReader.h"
#include "gis/vector/GisWKTReader.h"

#include <optional>

// Shapes from well-known text and binary, GeoJSON, GML and GDO blobs, and the geometry of one replaced by them.

namespace {

enum class WellKnownImportForm
{
  Text,
  Binary,
  // GeoJSON and GML: as text, every point; only a ring's closing point that repeats its first is
  // left to the kind, which closes the ring itself (added again, it would stand twice).
  GeoText,
};

bool ImportedRingClosesOnItsStart(const TGIS_Point3D &a, const TGIS_Point3D &b)
{
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.M == b.M;
}

// Copies the parsed geometry part by part: text without a lock and without the closing point of
// polygon rings, through the unconditional add; binary under gisLockProjection through the add.
void CopyParsedGeometry(TGIS_Shape &shape, const TGIS_Shape &parsed, WellKnownImportForm form)
{
  const TGIS_ShapeLockLevel parsedOwnCoordinates(parsed, gisLockProjection);
  const bool text = form != WellKnownImportForm::Binary;
  const bool with3D = shape.Dimension() >= gisDimensionXYZ;
  const bool rings = form != WellKnownImportForm::Binary && shape.ShapeType() == gisShapeTypePolygon;
  for (std::int32_t part = 0; part < parsed.GetNumParts(); ++part) {
    shape.AddPart();
    std::int32_t count = parsed.GetPartSize(part);
    const bool closed =
        count > 1 && ImportedRingClosesOnItsStart(parsed.GetPoint3D(part, 0), parsed.GetPoint3D(part, count - 1));
    if (rings && count > 1 && (form == WellKnownImportForm::Text || closed))
      --count;
    for (std::int32_t i = 0; i < count; ++i) {
      if (with3D) {
        const TGIS_Point3D point = parsed.GetPoint3D(part, i);
        text ? shape.AddPointUnconditional3D(point) : shape.AddPoint3D(point);
      } else {
        const TGIS_Point point = parsed.GetPoint(part, i);
        text ? shape.AddPointUnconditional(point) : shape.AddPoint(point);
      }
    }
  }
}

void ImportParsed(TGIS_Shape &shape, const std::unique_ptr<TGIS_Shape> &parsed, WellKnownImportForm form)
{
  // A collection takes any parsed shape over: its members, or the shape itself as its one member.
  if (shape.ShapeType() == gisShapeTypeComplex) {
    std::optional<TGIS_ShapeLockLevel> parsedOwnCoordinates;
    if (parsed)
      parsedOwnCoordinates.emplace(*parsed, gisLockProjection);
    shape.Recreate(parsed.get(), TGIS_GeometryBlock{}, false, shape.Uid(), shape.Layer(), shape.Dimension());
    return;
  }
  if (parsed && parsed->ShapeType() != shape.ShapeType())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_WRONGSHAPE), QString(), 0);
  shape.Reset();
  if (!parsed)
    return;
  if (form != WellKnownImportForm::Binary) {
    CopyParsedGeometry(shape, *parsed, form);
    return;
  }
  shape.Lock(gisLockProjection);
  try {
    CopyParsedGeometry(shape, *parsed, form);
  } catch (...) {
    shape.Unlock();
    throw;
  }
  shape.Unlock();
}

} // namespace

std::unique_ptr<TGIS_Shape> TGIS_Shape::CreateFromWKT(QStringView wkt) const { return GisShapeFromWKT(wkt, FLayer); }
std::unique_ptr<TGIS_Shape> TGIS_Shape::CreateFromEWKT(QStringView ewkt) const { return GisShapeFromEWKT(ewkt, FLayer); }
std::unique_ptr<TGIS_Shape> TGIS_Shape::CreateFromWKB(const QByteArray &wkb) const { return GisShapeFromWKB(wkb, FLayer); }
std::unique_ptr<TGIS_Shape> TGIS_Shape::CreateFromEWKB(const QByteArray &ewkb) const
{
  return GisShapeFromEWKB(ewkb, FLayer);
}

void TGIS_Shape::ImportFromWKT(QStringView wkt) { ImportParsed(*this, CreateFromWKT(wkt), WellKnownImportForm::Text); }
void TGIS_Shape::ImportFromEWKT(QStringView ewkt)
{
  ImportParsed(*this, CreateFromEWKT(ewkt), WellKnownImportForm::Text);
}
void TGIS_Shape::ImportFromWKB(const QByteArray &wkb)
{
  ImportParsed(*this, CreateFromWKB(wkb), WellKnownImportForm::Binary);
}
void TGIS_Shape::ImportFromEWKB(const QByteArray &ewkb)
{
  ImportParsed(*this, CreateFromEWKB(ewkb), WellKnownImportForm::Binary);
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::CreateFromGDO(const QByteArray &gdo) const { return GisShapeFromGDO(gdo, FLayer); }
void TGIS_Shape::ImportFromGDO(const QByteArray &gdo)
{
  ImportParsed(*this, CreateFromGDO(gdo), WellKnownImportForm::Binary);
}

std::unique_ptr<TGIS_Shape> TGIS_Shape::CreateFromJSON(QStringView json) const { return GisShapeFromJSON(json, FLayer); }
std::unique_ptr<TGIS_Shape> TGIS_Shape::CreateFromGML(QStringView gml) const { return GisShapeFromGML(gml, FLayer); }

void TGIS_Shape::ImportFromJSON(QStringView json)
{
  ImportParsed(*this, CreateFromJSON(json), WellKnownImportForm::GeoText);
}
void TGIS_Shape::ImportFromGML(QStringView gml) { ImportParsed(*this, CreateFromGML(gml), WellKnownImportForm::GeoText); }
