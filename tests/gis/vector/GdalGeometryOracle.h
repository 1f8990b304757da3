#pragma once

#include "gis/core/GisException.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisShapeComplex.h"

#include <QString>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

// A geometry text read by one of our readers and by GDAL's C library in the same test, compared
// vertex by vertex: both read it into the same kind with the same vertices (1e-9), or both refuse
// it. Curves GDAL keeps as arcs are compared with its own densification of them, each polyline
// within our arc step's sagitta of the other.
namespace GdalGeometryOracle {

enum class Family
{
  Point,
  MultiPoint,
  Line,
  Surface,
  Collection,
};

using Part = std::vector<TGIS_Point3D>;

// What a reader made of a text: refused, or a geometry as its members, each a kind and its parts.
// Points and multipoints are one part of all their vertices; polygon rings are closed; parts
// without vertices are left out (neither side has anything to draw of them).
struct Reading
{
  bool Refused = false;
  std::string Why;
  bool HasZ = false;
  bool HasM = false;
  bool Curved = false;
  struct Member
  {
    Family Kind;
    std::vector<Part> Parts;
  };
  std::vector<Member> Members;
};

inline void AddNormalizedPart(Reading::Member &member, Part part)
{
  if (part.empty())
    return;
  if (member.Kind == Family::Point || member.Kind == Family::MultiPoint) {
    if (member.Parts.empty())
      member.Parts.emplace_back();
    member.Parts.front().insert(member.Parts.front().end(), part.begin(), part.end());
    return;
  }
  if (member.Kind == Family::Surface) {
    const TGIS_Point3D &a = part.front();
    const TGIS_Point3D &b = part.back();
    if (a.X != b.X || a.Y != b.Y)
      part.push_back(a);
  }
  member.Parts.push_back(std::move(part));
}

// --- Our shapes

inline Family FamilyOfShape(const TGIS_Shape &shape)
{
  switch (shape.ShapeType()) {
  case gisShapeTypePoint:
    return Family::Point;
  case gisShapeTypeMultiPoint:
    return Family::MultiPoint;
  case gisShapeTypeArc:
    return Family::Line;
  case gisShapeTypeComplex:
    return Family::Collection;
  default:
    return Family::Surface;
  }
}

inline void AddShapeMembers(Reading &reading, const TGIS_Shape &shape)
{
  if (shape.ShapeType() == gisShapeTypeComplex) {
    const auto &complex = static_cast<const TGIS_ShapeComplex &>(shape);
    for (std::int32_t i = 0; i < complex.ShapesCount(); ++i)
      AddShapeMembers(reading, *complex.GetShape(i));
    return;
  }
  const TGIS_ShapeLockLevel ownCoordinates(shape, gisLockProjection);
  Reading::Member member{FamilyOfShape(shape), {}};
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    Part points;
    for (std::int32_t i = 0; i < shape.GetPartSize(part); ++i)
      points.push_back(shape.GetPoint3D(part, i));
    AddNormalizedPart(member, std::move(points));
  }
  reading.Members.push_back(std::move(member));
}

// Our reader's answer: a raised EGIS_Exception or no shape at all is a refusal.
inline Reading ReadOurs(const std::function<std::unique_ptr<TGIS_Shape>()> &read)
{
  Reading reading;
  std::unique_ptr<TGIS_Shape> shape;
  try {
    shape = read();
  } catch (const EGIS_Exception &failure) {
    reading.Refused = true;
    reading.Why = failure.Message().toStdString();
    return reading;
  }
  if (!shape) {
    reading.Refused = true;
    reading.Why = "no shape";
    return reading;
  }
  reading.HasZ = shape->Dimension() == gisDimensionXYZ || shape->Dimension() == gisDimensionXYZM;
  reading.HasM = shape->Dimension() == gisDimensionXYM || shape->Dimension() == gisDimensionXYZM;
  AddShapeMembers(reading, *shape);
  return reading;
}

// --- GDAL's geometries

struct GdalGeometryFree
{
  void operator()(OGRGeometryH geometry) const { OGR_G_DestroyGeometry(geometry); }
};
using GdalGeometry = std::unique_ptr<std::remove_pointer_t<OGRGeometryH>, GdalGeometryFree>;

inline Part GdalPoints(OGRGeometryH curve)
{
  Part points;
  for (int i = 0; i < OGR_G_GetPointCount(curve); ++i) {
    TGIS_Point3D p{0, 0, 0, 0};
    OGR_G_GetPointZM(curve, i, &p.X, &p.Y, &p.Z, &p.M);
    points.push_back(p);
  }
  return points;
}

// A polygon's rings; one whose exterior is empty is empty as a whole, as GDAL itself reports
// and writes it, whatever holes it keeps.
inline void AddGdalRings(Reading::Member &member, OGRGeometryH polygon)
{
  if (OGR_G_GetGeometryCount(polygon) == 0 || OGR_G_IsEmpty(OGR_G_GetGeometryRef(polygon, 0)))
    return;
  for (int r = 0; r < OGR_G_GetGeometryCount(polygon); ++r)
    AddNormalizedPart(member, GdalPoints(OGR_G_GetGeometryRef(polygon, r)));
}

inline void AddGdalMembers(Reading &reading, OGRGeometryH geometry)
{
  switch (wkbFlatten(OGR_G_GetGeometryType(geometry))) {
  case wkbPoint:
    reading.Members.push_back({Family::Point, {}});
    if (!OGR_G_IsEmpty(geometry))
      AddNormalizedPart(reading.Members.back(), GdalPoints(geometry));
    return;
  case wkbMultiPoint:
    reading.Members.push_back({Family::MultiPoint, {}});
    for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i) {
      OGRGeometryH point = OGR_G_GetGeometryRef(geometry, i);
      if (!OGR_G_IsEmpty(point))
        AddNormalizedPart(reading.Members.back(), GdalPoints(point));
    }
    return;
  case wkbLineString:
  case wkbLinearRing:
    reading.Members.push_back({Family::Line, {}});
    AddNormalizedPart(reading.Members.back(), GdalPoints(geometry));
    return;
  case wkbMultiLineString:
    reading.Members.push_back({Family::Line, {}});
    for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
      AddNormalizedPart(reading.Members.back(), GdalPoints(OGR_G_GetGeometryRef(geometry, i)));
    return;
  case wkbPolygon:
  case wkbTriangle:
    reading.Members.push_back({Family::Surface, {}});
    AddGdalRings(reading.Members.back(), geometry);
    return;
  case wkbMultiPolygon:
  case wkbPolyhedralSurface:
  case wkbTIN:
    reading.Members.push_back({Family::Surface, {}});
    for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
      AddGdalRings(reading.Members.back(), OGR_G_GetGeometryRef(geometry, i));
    return;
  case wkbGeometryCollection:
    for (int i = 0; i < OGR_G_GetGeometryCount(geometry); ++i)
      AddGdalMembers(reading, OGR_G_GetGeometryRef(geometry, i));
    return;
  default:
    reading.Refused = true;
    reading.Why = std::string("GDAL's ") + OGR_G_GetGeometryName(geometry) + " has no counterpart here";
  }
}

// Curves are densified in steps of half a degree, finer than ours, so that its polyline stands
// for the arc itself.
inline Reading ReadGdal(OGRGeometryH geometry)
{
  Reading reading;
  if (!geometry) {
    reading.Refused = true;
    reading.Why = CPLGetLastErrorMsg();
    return reading;
  }
  reading.HasZ = OGR_G_Is3D(geometry);
  reading.HasM = OGR_G_IsMeasured(geometry);
  reading.Curved = OGR_G_HasCurveGeometry(geometry, TRUE);
  const GdalGeometry linear(OGR_G_GetLinearGeometry(geometry, 0.5, nullptr));
  const bool collection = wkbFlatten(OGR_G_GetGeometryType(geometry)) == wkbGeometryCollection;
  AddGdalMembers(reading, linear.get());
  // A member-less collection and a collection of empty members are both a collection of nothing.
  if (collection && reading.Members.empty())
    reading.Members.push_back({Family::Collection, {}});
  return reading;
}

inline GdalGeometry GdalFromWkt(const char *text)
{
  OGRGeometryH geometry = nullptr;
  char *cursor = const_cast<char *>(text);
  if (OGR_G_CreateFromWkt(&cursor, nullptr, &geometry) != OGRERR_NONE)
    return nullptr;
  return GdalGeometry(geometry);
}

// --- Comparison

inline double SegmentDistance(const TGIS_Point3D &p, const TGIS_Point3D &a, const TGIS_Point3D &b)
{
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0) : 0;
  return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

inline double PolylineDistance(const TGIS_Point3D &p, const Part &line)
{
  double best = std::hypot(p.X - line.front().X, p.Y - line.front().Y);
  for (std::size_t i = 1; i < line.size(); ++i)
    best = std::min(best, SegmentDistance(p, line[i - 1], line[i]));
  return best;
}

// How far our arcs, stroked in steps of a 128th of a turn, may lie from the circle: the sagitta
// of one step on the largest circle a part of the case spans.
inline double ArcTolerance(const Part &part)
{
  double span = 0;
  for (const TGIS_Point3D &a : part)
    for (const TGIS_Point3D &b : part)
      span = std::max(span, std::hypot(a.X - b.X, a.Y - b.Y));
  return std::max(1e-9, span * (1 - std::cos(std::numbers::pi / 128)));
}

// The Z of a polyline at the point nearest to p, interpolated along that segment.
inline double PolylineZ(const TGIS_Point3D &p, const Part &line)
{
  double best = std::hypot(p.X - line.front().X, p.Y - line.front().Y);
  double z = line.front().Z;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const TGIS_Point3D &a = line[i - 1];
    const TGIS_Point3D &b = line[i];
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2, 0.0, 1.0) : 0;
    const double distance = std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
    if (distance < best) {
      best = distance;
      z = a.Z + t * (b.Z - a.Z);
    }
  }
  return z;
}

// How far our Z may lie from GDAL's polyline's, both running evenly with the angle: GDAL's chords
// of half a degree follow the angle to a few millionths of their Z change.
inline double ArcZTolerance(const Part &part)
{
  double low = part.front().Z;
  double high = part.front().Z;
  for (const TGIS_Point3D &p : part) {
    low = std::min(low, p.Z);
    high = std::max(high, p.Z);
  }
  return std::max(1e-9, (high - low) * 1e-5);
}

inline std::string PartText(const Part &part)
{
  std::string text = "(";
  for (const TGIS_Point3D &p : part)
    text += QStringLiteral("%1 %2 %3 %4,").arg(p.X, 0, 'g', 17).arg(p.Y, 0, 'g', 17).arg(p.Z).arg(p.M).toStdString();
  return text + ")";
}

inline void ExpectSamePart(const Part &ours, const Part &gdal, const Reading &reference, const std::string &where)
{
  if (!reference.Curved) {
    ASSERT_EQ(ours.size(), gdal.size()) << where << "\n ours " << PartText(ours) << "\n GDAL " << PartText(gdal);
    for (std::size_t i = 0; i < ours.size(); ++i) {
      EXPECT_NEAR(ours[i].X, gdal[i].X, 1e-9) << where << " vertex " << i;
      EXPECT_NEAR(ours[i].Y, gdal[i].Y, 1e-9) << where << " vertex " << i;
      if (reference.HasZ) {
        EXPECT_NEAR(ours[i].Z, gdal[i].Z, 1e-9) << where << " vertex " << i;
      }
      if (reference.HasM) {
        EXPECT_NEAR(ours[i].M, gdal[i].M, 1e-9) << where << " vertex " << i;
      }
    }
    return;
  }
  ASSERT_FALSE(ours.empty()) << where;
  EXPECT_NEAR(ours.front().X, gdal.front().X, 1e-9) << where << " first vertex";
  EXPECT_NEAR(ours.front().Y, gdal.front().Y, 1e-9) << where << " first vertex";
  EXPECT_NEAR(ours.back().X, gdal.back().X, 1e-9) << where << " last vertex";
  EXPECT_NEAR(ours.back().Y, gdal.back().Y, 1e-9) << where << " last vertex";
  const double tolerance = ArcTolerance(gdal);
  for (const TGIS_Point3D &p : ours)
    EXPECT_LE(PolylineDistance(p, gdal), tolerance) << where << " ours off GDAL's arc at " << p.X << " " << p.Y;
  // GDAL's densified curves keep Z (its M they lose, so M is not compared here).
  if (reference.HasZ) {
    EXPECT_NEAR(ours.front().Z, gdal.front().Z, 1e-9) << where << " first vertex";
    EXPECT_NEAR(ours.back().Z, gdal.back().Z, 1e-9) << where << " last vertex";
    const double zTolerance = ArcZTolerance(gdal);
    for (const TGIS_Point3D &p : ours)
      EXPECT_NEAR(p.Z, PolylineZ(p, gdal), zTolerance) << where << " Z off GDAL's arc at " << p.X << " " << p.Y;
  }
  for (const TGIS_Point3D &p : gdal)
    EXPECT_LE(PolylineDistance(p, ours), tolerance) << where << " GDAL's arc off ours at " << p.X << " " << p.Y;
}

inline void ExpectSameReading(const Reading &ours, const Reading &gdal, const std::string &text)
{
  if (gdal.Refused || ours.Refused) {
    EXPECT_EQ(ours.Refused, gdal.Refused) << text << "\n ours: " << (ours.Refused ? ours.Why : "read")
                                          << "\n GDAL: " << (gdal.Refused ? gdal.Why : "read");
    return;
  }
  // Our collection of members in one kind, and GDAL's one member of a multi kind, compare alike.
  std::vector<Reading::Member> oursMembers = ours.Members;
  if (oursMembers.empty())
    oursMembers.push_back({Family::Collection, {}});
  ASSERT_EQ(oursMembers.size(), gdal.Members.size()) << text;
  if (gdal.HasZ) {
    EXPECT_TRUE(ours.HasZ) << text << ": GDAL read Z, we did not";
  }
  for (std::size_t m = 0; m < gdal.Members.size(); ++m) {
    const Reading::Member &a = oursMembers[m];
    const Reading::Member &b = gdal.Members[m];
    const std::string where = text + " member " + std::to_string(m);
    EXPECT_EQ(int(a.Kind), int(b.Kind)) << where << ": kinds differ";
    ASSERT_EQ(a.Parts.size(), b.Parts.size()) << where << ": part counts differ";
    for (std::size_t p = 0; p < a.Parts.size(); ++p)
      ExpectSamePart(a.Parts[p], b.Parts[p], gdal, where + " part " + std::to_string(p));
  }
}

inline bool HasNoVertex(const Reading &reading)
{
  for (const Reading::Member &member : reading.Members) {
    if (!member.Parts.empty())
      return false;
  }
  return true;
}

// Both read the text in one dimension: Z and M alike, so that neither made up nor lost one. A
// reading without any vertex has no coordinate to keep Z or M of (an empty MultiPolygon is XYZM
// here by rule), and is left out.
inline void ExpectSameDimension(const Reading &ours, const Reading &gdal, const std::string &text)
{
  if (ours.Refused || gdal.Refused || (HasNoVertex(ours) && HasNoVertex(gdal)))
    return;
  EXPECT_EQ(ours.HasZ, gdal.HasZ) << text << ": Z differs";
  EXPECT_EQ(ours.HasM, gdal.HasM) << text << ": M differs";
}

// GDAL's own messages are kept quiet: a refusal is an answer here, not a fault.
class QuietGdalErrors
{
public:
  QuietGdalErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
  ~QuietGdalErrors() { CPLPopErrorHandler(); }
  QuietGdalErrors(const QuietGdalErrors &) = delete;
  QuietGdalErrors &operator=(const QuietGdalErrors &) = delete;
};

} // namespace GdalGeometryOracle
