#include "gis/vector/GisShape.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisWKBReader.h"
#include "gis/vector/GisWKTReader.h"

#include <optional>

// Shapes from well-known text and binary, and the geometry of one replaced by them.

namespace {

enum class WellKnownImportForm
{
  Text,
  Binary,
};

// Copies the parsed geometry part by part: text without a lock and without the closing point of
// polygon rings, through the unconditional add; binary under gisLockProjection through the add.
void CopyParsedGeometry(TGIS_Shape &shape, const TGIS_Shape &parsed, WellKnownImportForm form)
{
  const TGIS_ShapeLockLevel parsedOwnCoordinates(parsed, gisLockProjection);
  const bool text = form == WellKnownImportForm::Text;
  const bool with3D = shape.Dimension() >= gisDimensionXYZ;
  const bool dropClosing = text && shape.ShapeType() == gisShapeTypePolygon;
  for (std::int32_t part = 0; part < parsed.GetNumParts(); ++part) {
    shape.AddPart();
    std::int32_t count = parsed.GetPartSize(part);
    if (dropClosing && count > 1)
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
  if (form == WellKnownImportForm::Text) {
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
