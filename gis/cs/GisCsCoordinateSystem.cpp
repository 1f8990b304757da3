/*
 * Converts points and extents between coordinate systems in two halves, from the source to WGS 84
 * radians and from there to the target, and builds ellipsoid distances and WKT text output on top.
 * The virtual methods here are neutral defaults that leave points alone and give no extent;
 * derived kinds replace them, and the shared FromCS and ToCS logic calls whatever they supply.
 * FError is the state that links the halves: it is cleared on both systems, read after the first
 * half to stop early, and left on the object the caller used.
 */
#include "gis/cs/GisCsCoordinateSystem.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsDatum.h"
#include "gis/cs/GisCsEllipsoid.h"
#include "gis/cs/GisCsGeographic.h"
#include "gis/cs/GisCsProjected.h"
#include "gis/cs/GisCsUnits.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/system/AtomicFile.h"

#include <exception>
#include <numbers>

namespace {

constexpr TGIS_Extent Globe{-std::numbers::pi, -std::numbers::pi / 2, std::numbers::pi, std::numbers::pi / 2};

// One side beyond the globe is enough; a side lying exactly on its edge does not count.
bool ReachesPastGlobe(const TGIS_Extent &_extent)
{
  return _extent.XMin < Globe.XMin || _extent.YMin < Globe.YMin || _extent.XMax > Globe.XMax ||
         _extent.YMax > Globe.YMax;
}

// Nothing to convert: a system is missing or unknown, or both are one system.
bool PassesUnchanged(const TGIS_CSCoordinateSystem &_self, const TGIS_CSCoordinateSystem *_cs)
{
  return !_cs || _cs->EPSG() == 0 || _self.EPSG() == 0 || _cs->EPSG() == _self.EPSG();
}

// The geographic system whose ellipsoid measures distances for a system: a geographic system is its
// own, a projected system the one it rests on.
TGIS_CSGeographicCoordinateSystem *WorkingGeocs(TGIS_CSCoordinateSystem *_cs)
{
  if (auto *projected = dynamic_cast<TGIS_CSProjectedCoordinateSystem *>(_cs))
    return projected->Geocs();
  return dynamic_cast<TGIS_CSGeographicCoordinateSystem *>(_cs);
}

// Depth 0 gives two spaces and depth 1 gives four. A negative depth, which only unbalanced closing
// brackets produce, gives none, since a QString cannot be built with a negative length.
QString Indent(int _depth)
{
  return _depth < 0 ? QString() : QString(2 * (_depth + 1), QLatin1Char(' '));
}

void SaveText(const QString &_path, const QString &_text, const QString &_nameInErrors = QString())
{
  // Passing the text through the list splits it into lines and joins them again, so the last line
  // gets an ending as well.
  TStringList lines;
  lines.SetText(_text);
  const QByteArray bytes = GisWideToCodePage(lines.Text(), GisSystemCodePage());
  if (const TAtomicFileWrite written = WriteFileAtomically(_path, bytes); !written)
    throw EWriteError(
        QStringLiteral("Cannot write file \"%1\". %2").arg(_nameInErrors.isEmpty() ? _path : _nameInErrors, written.ErrorText));
}

} // namespace

TGIS_CSCoordinateSystem::TGIS_CSCoordinateSystem(int32_t _epsg, const QString &_wkt) : TGIS_CSAbstract(_epsg, _wkt)
{
}

void TGIS_CSCoordinateSystem::Assign(const TGIS_CSAbstract &_source)
{
  if (&_source == this)
    return;
  TGIS_CSAbstract::Assign(_source);
  // A source that is not a coordinate system supplies only code and name; the error and axis order
  // here then stay as they were.
  if (const auto *source = dynamic_cast<const TGIS_CSCoordinateSystem *>(&_source)) {
    FError = source->FError;
    FReversedCoordinates = source->FReversedCoordinates;
  }
}

QString TGIS_CSCoordinateSystem::GetFullWKT() const
{
  return QStringLiteral("UNKNOWN");
}

TGIS_Extent TGIS_CSCoordinateSystem::GetValidityExtentWGS() const
{
  return Globe;
}

TGIS_Extent TGIS_CSCoordinateSystem::GetValidityExtent()
{
  return ExtentFromWGS(GetValidityExtentWGS());
}

TGIS_Point TGIS_CSCoordinateSystem::ToGeocs(const TGIS_Point &_ptg)
{
  return _ptg;
}

TGIS_Point3D TGIS_CSCoordinateSystem::ToGeocs3D(const TGIS_Point3D &_ptg)
{
  return _ptg;
}

TGIS_Point TGIS_CSCoordinateSystem::FromGeocs(const TGIS_Point &_ptg)
{
  return _ptg;
}

TGIS_Point3D TGIS_CSCoordinateSystem::FromGeocs3D(const TGIS_Point3D &_ptg)
{
  return _ptg;
}

void TGIS_CSCoordinateSystem::ToWGS3D_Ref(TGIS_Point3D &)
{
}

void TGIS_CSCoordinateSystem::FromWGS3D_Ref(TGIS_Point3D &)
{
}

TGIS_Extent TGIS_CSCoordinateSystem::ExtentFromWGS(const TGIS_Extent &)
{
  return GisNoExtent();
}

TGIS_Extent TGIS_CSCoordinateSystem::ExtentToWGS(const TGIS_Extent &)
{
  return GisNoExtent();
}

bool TGIS_CSCoordinateSystem::IsSame(const TGIS_CSCoordinateSystem *_cs) const
{
  return _cs && _cs->EPSG() == EPSG();
}

bool TGIS_CSCoordinateSystem::CanConvert(const TGIS_CSCoordinateSystem *_cs) const
{
  return _cs && EPSG() != 0 && _cs->EPSG() != 0 && _cs->EPSG() != EPSG();
}

bool TGIS_CSCoordinateSystem::CanConvertEx(const TGIS_CSCoordinateSystem *_cs) const
{
  // Wider than CanConvert: equal codes are accepted, including two systems of code 0, for which
  // the point conversions hand the input back unchanged.
  return IsSame(_cs) || CanConvert(_cs);
}

// A std::exception marks only its own point as failed and the loop goes on. That point keeps its
// input coordinates, because the assignment happens only after FromWGS has returned. A negative
// error code still counts as converted here, whereas FromCS3D and ToCS3D stop on any non-zero code
// after the first half.
void TGIS_CSCoordinateSystem::FromWGSRun(std::span<TGIS_CSRunPoint> _run)
{
  for (TGIS_CSRunPoint &point : _run) {
    try {
      point.Point = FromWGS(point.Point);
      point.Converted = FError <= 0;
    } catch (const std::exception &) {
      point.Converted = false;
    }
  }
}

void TGIS_CSCoordinateSystem::ToWGSRun(std::span<TGIS_CSRunPoint> _run)
{
  for (TGIS_CSRunPoint &point : _run) {
    try {
      point.Point = ToWGS(point.Point);
      point.Converted = FError <= 0;
    } catch (const std::exception &) {
      point.Converted = false;
    }
  }
}

TGIS_Point TGIS_CSCoordinateSystem::ToWGS(const TGIS_Point &_ptg)
{
  return GisPoint3DTo2D(ToWGS3D(GisPointTo3D(_ptg)));
}

TGIS_Point TGIS_CSCoordinateSystem::FromWGS(const TGIS_Point &_ptg)
{
  return GisPoint3DTo2D(FromWGS3D(GisPointTo3D(_ptg)));
}

// The 2D and 3D forms all end in the in-place virtual, so a derived kind that overrides
// ToWGS3D_Ref changes ToWGS as well. The copy keeps the caller's point untouched.
TGIS_Point3D TGIS_CSCoordinateSystem::ToWGS3D(const TGIS_Point3D &_ptg)
{
  TGIS_Point3D p = _ptg;
  ToWGS3D_Ref(p);
  return p;
}

TGIS_Point3D TGIS_CSCoordinateSystem::FromWGS3D(const TGIS_Point3D &_ptg)
{
  TGIS_Point3D p = _ptg;
  FromWGS3D_Ref(p);
  return p;
}

TGIS_Point TGIS_CSCoordinateSystem::FromCS(TGIS_CSCoordinateSystem *_cs, const TGIS_Point &_ptg)
{
  if (PassesUnchanged(*this, _cs))
    return _ptg;
  return GisPoint3DTo2D(FromCS3D(_cs, GisPointTo3D(_ptg)));
}

TGIS_Point3D TGIS_CSCoordinateSystem::FromCS3D(TGIS_CSCoordinateSystem *_cs, const TGIS_Point3D &_ptg)
{
  if (PassesUnchanged(*this, _cs))
    return _ptg;
  FError = 0;
  _cs->FError = 0;
  const TGIS_Point3D pivot = _cs->ToWGS3D(_ptg);
  // The first half reports on the source system, so its code is copied here, where the caller
  // looks for it. The second half runs on this object and needs no copy.
  if (_cs->FError != 0) {
    FError = _cs->FError;
    return pivot;
  }
  return FromWGS3D(pivot);
}

TGIS_Point TGIS_CSCoordinateSystem::ToCS(TGIS_CSCoordinateSystem *_cs, const TGIS_Point &_ptg)
{
  if (PassesUnchanged(*this, _cs))
    return _ptg;
  return GisPoint3DTo2D(ToCS3D(_cs, GisPointTo3D(_ptg)));
}

TGIS_Point3D TGIS_CSCoordinateSystem::ToCS3D(TGIS_CSCoordinateSystem *_cs, const TGIS_Point3D &_ptg)
{
  if (PassesUnchanged(*this, _cs))
    return _ptg;
  FError = 0;
  _cs->FError = 0;
  const TGIS_Point3D pivot = ToWGS3D(_ptg);
  if (FError != 0)
    return pivot;
  const TGIS_Point3D result = _cs->FromWGS3D(pivot);
  // Here the second half runs on the other system, so its code has to be brought back to this one.
  FError = _cs->FError;
  return result;
}

TGIS_Extent TGIS_CSCoordinateSystem::ExtentFromCS(TGIS_CSCoordinateSystem *_cs, const TGIS_Extent &_extent)
{
  // Unlike the point conversions, the extent conversions clear this system's error even when the
  // extent then passes through unchanged.
  FError = 0;
  if (PassesUnchanged(*this, _cs))
    return _extent;
  // The whole-world extent is a marker rather than real coordinates, so it skips the source's
  // ExtentToWGS and starts from the globe directly.
  if (GisIsWholeWorldExtent(_extent))
    return ExtentFromWGS(Globe);
  _cs->FError = 0;
  TGIS_Extent pivot = _cs->ExtentToWGS(_extent);
  if (_cs->FError != 0) {
    FError = _cs->FError;
    return GisNoExtent();
  }
  // The whole pivot is replaced, not just the side that sticks out: an XMax of 3.2 is above pi, so
  // even a narrow extent becomes the full globe.
  if (ReachesPastGlobe(pivot))
    pivot = Globe;
  return ExtentFromWGS(pivot);
}

TGIS_Extent TGIS_CSCoordinateSystem::ExtentToCS(TGIS_CSCoordinateSystem *_cs, const TGIS_Extent &_extent)
{
  FError = 0;
  if (PassesUnchanged(*this, _cs))
    return _extent;
  _cs->FError = 0;
  if (GisIsWholeWorldExtent(_extent))
    return _cs->ExtentFromWGS(Globe);
  TGIS_Extent pivot = ExtentToWGS(_extent);
  if (FError != 0)
    return GisNoExtent();
  if (ReachesPastGlobe(pivot))
    pivot = Globe;
  const TGIS_Extent result = _cs->ExtentFromWGS(pivot);
  FError = _cs->FError;
  return FError == 0 ? result : GisNoExtent();
}

double TGIS_CSCoordinateSystem::Distance(const TGIS_Point &_ptg1, const TGIS_Point &_ptg2)
{
  return DistanceFromCS(this, _ptg1, this, _ptg2);
}

// Brings both points into one geographic system, whichever systems they come from, and measures on
// that system's ellipsoid. A projected system therefore measures along the ellipsoid and not
// across its own plane.
double TGIS_CSCoordinateSystem::DistanceFromCS(TGIS_CSCoordinateSystem *_cs1, const TGIS_Point &_ptg1,
                                               TGIS_CSCoordinateSystem *_cs2, const TGIS_Point &_ptg2)
{
  FError = 0;
  if (!_cs1 || !_cs2 || EPSG() == 0 || _cs1->EPSG() == 0 || _cs2->EPSG() == 0)
    return -1;
  TGIS_CSGeographicCoordinateSystem *working = WorkingGeocs(this);
  // Reached for a system that is neither geographic nor projected, which has no ellipsoid to
  // measure on.
  if (!working)
    return -1;

  TGIS_Point points[2] = {_ptg1, _ptg2};
  TGIS_CSCoordinateSystem *systems[2] = {_cs1, _cs2};
  const TGIS_CSUnits *units = working->Units();
  for (int i = 0; i < 2; ++i) {
    points[i] = working->FromCS(systems[i], points[i]);
    if (working->Error() != 0) {
      FError = working->Error();
      return GIS_CS_DISTANCE_FAILED;
    }
    // FromCS returns coordinates in the working system's own angular unit; both axes are brought
    // to the base unit before the ellipsoid sees them.
    points[i] = {units->ToBase(points[i].X), units->ToBase(points[i].Y)};
  }
  return working->Datum()->Ellipsoid()->Distance(points[0], points[1]);
}

// Walks the text once, tracking bracket depth. For A[1,2] the depth becomes 1 at the opening
// bracket, so 1 and 2 each start a line with four spaces; the closing bracket lowers it to 0 first
// and so stands on its own line after two spaces.
QString TGIS_CSCoordinateSystem::PrettyWKT() const
{
  static const QString LineBreak = QStringLiteral("\r\n");
  const QString wkt = FullWKT();
  QString result;
  result.reserve(wkt.size() * 2);
  int depth = 0;
  for (const QChar c : wkt) {
    if (c == QLatin1Char('[')) {
      ++depth;
      result += c + LineBreak + Indent(depth);
    } else if (c == QLatin1Char(',')) {
      result += c + LineBreak + Indent(depth);
    } else if (c == QLatin1Char(']')) {
      --depth;
      result += LineBreak + Indent(depth) + c;
    } else {
      result += c;
    }
  }
  return result;
}

void TGIS_CSCoordinateSystem::SaveAsWKTFile(const QString &_path, const QString &_nameInErrors) const
{
  SaveText(_path, FullWKT(), _nameInErrors);
}

void TGIS_CSCoordinateSystem::SaveAsPrettyWKTFile(const QString &_path) const
{
  SaveText(_path, PrettyWKT());
}
