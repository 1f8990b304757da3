#include "gis/vector/GisShape.h"

#include "gis/core/GisException.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisRawBytes.h"
#include "gis/core/GisResource.h"
#include "gis/vector/GisLayerVector.h"

#include <cmath>

// Reading and editing points and parts, the box and the Z and M ranges, and the lock protocol
// that batches their upkeep.

namespace {

// The widening rule of the box and ranges: a value that is not at least the minimum becomes it
// (so a NaN replaces it), else a value above the maximum becomes the maximum.
void widen(double value, double &low, double &high)
{
  if (!(value >= low))
    low = value;
  else if (value > high)
    high = value;
}

} // namespace

[[gnu::always_inline]] inline std::int32_t TGIS_Shape::pointIndex(std::int32_t part, std::int32_t pos,
                                                                 const char *operation) const
{
  if (hasPartTable()) {
    // Arcs, polygons and multipatches answer their part questions from the header as the base
    // does, so reading a point costs a few header reads rather than a chain of virtual calls.
    const std::int32_t parts = rawNumParts();
    if (part < 0 || part >= parts || FIsEmpty)
      RaiseBadCall(operation);
    const std::int32_t points = rawNumPoints();
    const std::int32_t begin = rawPartOffset(part);
    const std::int32_t size = parts == 1 ? points : (part + 1 < parts ? rawPartOffset(part + 1) : points) - begin;
    if (pos < 0 || pos >= size)
      RaiseBadCall(operation);
    return begin + pos;
  }
  checkPart(part, operation);
  if (pos < 0 || pos >= GetPartSize(part))
    RaiseBadCall(operation);
  return GetPartOffset(part) + pos;
}

TGIS_Point TGIS_Shape::GetPoint(std::int32_t part, std::int32_t pos) const
{
  if (FShape3D)
    return GisPoint3DTo2D(GetPoint3D(part, pos));
  const std::uint8_t *at = FPoints + 16 * std::size_t(pointIndex(part, pos, "GetPoint"));
  return projected(TGIS_Point{GisRawDouble(at), GisRawDouble(at + 8)});
}

void TGIS_Shape::GetPointEx(std::int32_t part, std::int32_t pos, double &x, double &y) const
{
  const TGIS_Point ptg = GetPoint(part, pos);
  x = ptg.X;
  y = ptg.Y;
}

TGIS_Point3D TGIS_Shape::GetPoint3D(std::int32_t part, std::int32_t pos) const
{
  TGIS_Point3D ptg = storedPoint(pointIndex(part, pos, "GetPoint3D"));
  if (!FShape3D) {
    ptg.Z = 0;
    ptg.M = 0;
  }
  return projected3D(ptg);
}

void TGIS_Shape::GetPoint3DEx(std::int32_t part, std::int32_t pos, double &x, double &y, double &z, double &m) const
{
  GetPointEx(part, pos, x, y);
  const TGIS_Point3D ptg = GetPoint3D(part, pos);
  z = ptg.Z;
  m = ptg.M;
}

TGIS_Point TGIS_Shape::projected(TGIS_Point ptg) const
{
  if (lockMode < gisLockProjection && FLayer)
    FLayer->Project_Ref(ptg);
  return ptg;
}

TGIS_Point3D TGIS_Shape::projected3D(TGIS_Point3D ptg) const
{
  if (lockMode < gisLockProjection && FLayer)
    FLayer->Project3D_Ref(ptg);
  return ptg;
}

void TGIS_Shape::AddPart()
{
  Unmap();
  FIsFixed = false;
  if (FIsEmpty) {
    GrowBuffers();
    if (FParts) {
      setRawNumPoints(0);
      writeBox(TGIS_Extent{0, 0, 0, 0});
      if (hasPartTable()) {
        setRawNumParts(1);
        setRawPartOffset(0, 0);
      }
    }
    if (FPartTypes)
      GisSetRawInt32(FPartTypes, gisPartTypeRing);
  } else if (hasPartTable() && GetPartSize(GetNumParts() - 1) > 0) {
    GrowBuffers();
    const std::int32_t part = rawNumParts();
    setRawNumParts(part + 1);
    setRawPartOffset(part, rawNumPoints());
    if (FPartTypes)
      GisSetRawInt32(FPartTypes + 4 * std::size_t(part), gisPartTypeRing);
  }
  SetModified(true);
}

void TGIS_Shape::PutPoint(std::int32_t part, std::int32_t pos, const TGIS_Point &ptg)
{
  checkPart(part, "PutPoint");
  const std::int32_t size = GetPartSize(part);
  const bool append = pos < 0 || pos >= size;
  // An append only extends the last part; beyond the end of a part, or at the end of an inner
  // one, it would overwrite the next part's points.
  if ((append && part != GetNumParts() - 1) || pos > size)
    RaiseBadCall("PutPoint");
  GrowBuffers();
  if (lockMode == gisLockNone)
    ExtendExtent(ptg);
  const std::int32_t index = GetPartOffset(part) + (pos < 0 ? size : pos);
  if (append) {
    storePoint(index, GisPointTo3D(ptg), false);
    setRawNumPoints(rawNumPoints() + 1);
  } else {
    // An overwrite from two coordinates keeps the point's Z and M.
    TGIS_Point3D stored = storedPoint(index);
    stored.X = ptg.X;
    stored.Y = ptg.Y;
    storePoint(index, stored, true);
  }
  FIsEmpty = false;
  SetModified(true);
}

void TGIS_Shape::PutPoint3D(std::int32_t part, std::int32_t pos, const TGIS_Point3D &ptg)
{
  checkPart(part, "PutPoint3D");
  const std::int32_t size = GetPartSize(part);
  const bool append = pos < 0 || pos >= size;
  if ((append && part != GetNumParts() - 1) || pos > size)
    RaiseBadCall("PutPoint3D");
  GrowBuffers();
  if (lockMode == gisLockNone)
    ExtendExtent3D(ptg);
  storePoint(GetPartOffset(part) + (pos < 0 ? size : pos), ptg, true);
  if (append)
    setRawNumPoints(rawNumPoints() + 1);
  FIsEmpty = false;
  SetModified(true);
}

void TGIS_Shape::InsertPoint(std::int32_t part, std::int32_t pos, const TGIS_Point &ptg)
{
  insertPoint(part, pos, GisPointTo3D(ptg), false);
}

void TGIS_Shape::InsertPoint3D(std::int32_t part, std::int32_t pos, const TGIS_Point3D &ptg)
{
  insertPoint(part, pos, ptg, true);
}

void TGIS_Shape::insertPoint(std::int32_t part, std::int32_t pos, const TGIS_Point3D &ptg, bool withZM)
{
  checkPart(part, "InsertPoint");
  const std::int32_t size = GetPartSize(part);
  const std::int32_t p = pos < 0 ? size : pos;
  if (p > size)
    RaiseBadCall("InsertPoint");
  GrowBuffers();
  if (lockMode == gisLockNone) {
    if (withZM)
      ExtendExtent3D(ptg);
    else
      ExtendExtent(GisPoint3DTo2D(ptg));
  }
  const std::int32_t index = GetPartOffset(part) + p;
  const std::int32_t count = rawNumPoints();
  if (!(part == GetNumParts() - 1 && p == size)) {
    movePoints(index, index + 1, count - index);
    shiftPartOffsets(part + 1, 1);
  }
  storePoint(index, ptg, withZM);
  setRawNumPoints(count + 1);
  FIsEmpty = false;
  SetModified(true);
}

void TGIS_Shape::DeletePoint(std::int32_t part, std::int32_t pos)
{
  DeletePoint3D(part, pos);
}

void TGIS_Shape::DeletePoint3D(std::int32_t part, std::int32_t pos)
{
  if (FIsEmpty)
    return;
  checkPart(part, "DeletePoint");
  const std::int32_t size = GetPartSize(part);
  const std::int32_t p = pos < 0 ? size - 1 : pos;
  if (p < 0 || p >= size)
    RaiseBadCall("DeletePoint");
  Unmap();
  const std::int32_t index = GetPartOffset(part) + p;
  const std::int32_t count = rawNumPoints();
  if (!(part == GetNumParts() - 1 && p == size - 1)) {
    movePoints(index + 1, index, count - index - 1);
    shiftPartOffsets(part + 1, -1);
  }
  setRawNumPoints(count - 1);
  if (count - 1 == 0)
    FIsEmpty = true;
  SetModified(true);
}

void TGIS_Shape::widenBox(const TGIS_Point3D &ptg, bool first, bool withZM)
{
  TGIS_Extent box = readBox();
  if (first) {
    box = TGIS_Extent{ptg.X, ptg.Y, ptg.X, ptg.Y};
    if (withZM) {
      FPointsZMin = FPointsZMax = ptg.Z;
      FPointsMMin = FPointsMMax = std::isnan(ptg.M) ? 0.0 : ptg.M;
    }
  } else {
    widen(ptg.X, box.XMin, box.XMax);
    widen(ptg.Y, box.YMin, box.YMax);
    if (withZM) {
      widen(ptg.Z, FPointsZMin, FPointsZMax);
      if (!std::isnan(ptg.M))
        widen(ptg.M, FPointsMMin, FPointsMMax);
    }
  }
  writeBox(box);
}

void TGIS_Shape::ExtendExtent(const TGIS_Point &ptg)
{
  if (!FParts)
    return;
  widenBox(GisPointTo3D(ptg), rawNumPoints() == 0, false);
  if (FLayer) {
    FLayer->SetExtent(GisExtentUnion(FLayer->Extent(), readBox()));
    UpdateIndex();
  }
}

void TGIS_Shape::ExtendExtent3D(const TGIS_Point3D &ptg)
{
  if (!FParts)
    return;
  widenBox(ptg, rawNumPoints() == 0, true);
  if (FLayer) {
    const TGIS_Extent box = readBox();
    const TGIS_Extent3D box3D{box.XMin, box.YMin, FPointsZMin, FPointsMMin,
                              box.XMax, box.YMax, FPointsZMax, FPointsMMax};
    FLayer->SetExtent3D(GisExtent3DUnion(FLayer->Extent3D(), box3D));
    UpdateIndex();
  }
}

void TGIS_Shape::RecalcExtent()
{
  if (FIsEmpty || !FParts)
    return;
  if (hasPartTable() || FShapeType == gisShapeTypeMultiPoint) {
    // The box is of the stored points, which lie one after another whatever the parts.
    // Ranges are gathered in locals and written once: the box lives in raw header bytes.
    const std::int32_t count = rawNumPoints();
    if (count == 0)
      return;
    if (!FPointsZ && !FPointsM) {
      // A flat shape reads Z and M as 0 at every point: only the plane box is gathered.
      const std::uint8_t *at = FPoints;
      TGIS_Extent box{GisRawDouble(at), GisRawDouble(at + 8), GisRawDouble(at), GisRawDouble(at + 8)};
      for (std::int32_t i = 1; i < count; ++i) {
        at += 16;
        widen(GisRawDouble(at), box.XMin, box.XMax);
        widen(GisRawDouble(at + 8), box.YMin, box.YMax);
      }
      writeBox(box);
      FPointsZMin = FPointsZMax = FPointsMMin = FPointsMMax = 0;
      return;
    }
    const TGIS_Point3D first = storedPoint(0);
    TGIS_Extent box{first.X, first.Y, first.X, first.Y};
    double zMin = first.Z;
    double zMax = first.Z;
    double mMin = std::isnan(first.M) ? 0.0 : first.M;
    double mMax = mMin;
    for (std::int32_t i = 1; i < count; ++i) {
      const TGIS_Point3D ptg = storedPoint(i);
      widen(ptg.X, box.XMin, box.XMax);
      widen(ptg.Y, box.YMin, box.YMax);
      widen(ptg.Z, zMin, zMax);
      if (!std::isnan(ptg.M))
        widen(ptg.M, mMin, mMax);
    }
    writeBox(box);
    FPointsZMin = zMin;
    FPointsZMax = zMax;
    FPointsMMin = mMin;
    FPointsMMax = mMax;
    return;
  }
  const std::int32_t parts = GetNumParts();
  bool first = true;
  for (std::int32_t part = 0; part < parts; ++part) {
    const std::int32_t size = GetPartSize(part);
    for (std::int32_t pos = 0; pos < size; ++pos) {
      widenBox(GetPoint3D(part, pos), first, true);
      first = false;
    }
  }
}

// Closes every open part in one pass: the closing points are counted first, the buffers grow once,
// and each part moves up once, from the last part down, by the closing points of the parts before
// it. Inserting ring by ring moved every later point and offset each time, which made a polygon
// of many open rings quadratic to read.
void TGIS_Shape::closeOpenParts()
{
  const bool polygon = FShapeType == gisShapeTypePolygon;
  if (!polygon && FShapeType != gisShapeTypeArc)
    return;
  const std::int32_t parts = GetNumParts();
  const std::int32_t total = rawNumPoints();
  // Called while locked against projection: the stored coordinates are the part's, and most
  // parts are closed, so only their ends are compared.
  const auto isOpen = [this, polygon](std::int32_t offset, std::int32_t size) {
    if (size == 0)
      return false;
    if (size < 2)
      return true;
    if (!polygon)
      return false;
    const TGIS_Point3D firstStored = storedPoint(offset);
    const TGIS_Point3D lastStored = storedPoint(offset + size - 1);
    return firstStored.X != lastStored.X || firstStored.Y != lastStored.Y;
  };
  const auto partEnd = [this, parts, total](std::int32_t part) {
    return part + 1 < parts ? rawPartOffset(part + 1) : total;
  };
  std::int32_t closing = 0;
  for (std::int32_t part = 0; part < parts; ++part) {
    const std::int32_t offset = rawPartOffset(part);
    closing += isOpen(offset, partEnd(part) - offset) ? 1 : 0;
  }
  if (closing == 0)
    return;
  const std::int32_t added = closing;
  Unmap();
  reservePoints(std::size_t(added));
  std::int32_t end = total;
  for (std::int32_t part = parts - 1; part >= 0 && closing > 0; --part) {
    const std::int32_t offset = rawPartOffset(part);
    const std::int32_t size = end - offset;
    const bool open = isOpen(offset, size);
    const std::int32_t shift = closing - (open ? 1 : 0);
    movePoints(offset, offset + shift, size);
    if (open)
      storePoint(offset + shift + size, storedPoint(offset + shift), FShape3D);
    setRawPartOffset(part, offset + shift);
    closing = shift;
    end = offset;
  }
  setRawNumPoints(total + added);
  FIsEmpty = false;
  SetModified(true);
}

void TGIS_Shape::Unlock()
{
  if (lockMode == gisLockNone)
    return;
  if (lockMode == gisLockInternal2) {
    if (lockModified)
      RecalcExtent();
    lockModified = false;
    return;
  }
  const TGIS_Lock entry = lockMode;
  try {
    if (lockModified && !FIsMapped && !FIsEmpty) {
      lockMode = gisLockProjection;
      closeOpenParts();
      const TGIS_Extent oldBox = GetExtent();
      RecalcExtent();
      if (FLayer && !GisIsSameExtent(oldBox, GetExtent())) {
        if (entry < gisLockInternal)
          FLayer->SetExtent3D(GisExtent3DUnion(FLayer->Extent3D(), GetExtent3D()));
        UpdateIndex();
      }
    }
  } catch (...) {
    lockMode = gisLockNone;
    lockModified = false;
    throw;
  }
  lockMode = gisLockNone;
  lockModified = false;
}

void TGIS_Shape::Reset()
{
  FIsFixed = false;
  if (FIsMapped) {
    // The foreign block is only let go of: emptying a mapped shape must not leave its old
    // geometry in place, or CopyGeometry into it would append instead of replace.
    clearGeometryPointers();
    FIsMapped = false;
  } else if (!FIsEmpty) {
    std::uint8_t *keptPartTypes = FPartTypes;
    const std::size_t keptCapacity = partTypesCapacity;
    FPartTypes = nullptr;
    freeOwnedGeometry();
    FPartTypes = keptPartTypes;
    partTypesCapacity = keptCapacity;
  }
  FIsEmpty = true;
  SetModified(true);
}

void TGIS_Shape::Assign(const TGIS_Shape &source)
{
  if (source.FShapeType != FShapeType)
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_WRONGSHAPE), QString(), 0);
  if (&source == this)
    return;
  Recreate(const_cast<TGIS_Shape *>(&source), TGIS_GeometryBlock{}, false, 0, nullptr, source.FDimension);
  SetModified(true);
}

void TGIS_Shape::appendParts(const TGIS_Shape &shape)
{
  const std::int32_t parts = shape.GetNumParts();
  for (std::int32_t part = 0; part < parts; ++part) {
    AddPart();
    SetPartType(GetNumParts() - 1, shape.GetPartType(part));
    const std::int32_t size = shape.GetPartSize(part);
    for (std::int32_t pos = 0; pos < size; ++pos)
      AddPointUnconditional3D(shape.GetPoint3D(part, pos));
  }
}

void TGIS_Shape::CopyGeometry(const TGIS_Shape *shape)
{
  if (!shape || shape == this)
    return;
  Reset();
  Lock(gisLockExtent);
  try {
    appendParts(*shape);
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}

void TGIS_Shape::AppendGeometry(const TGIS_Shape *shape)
{
  if (!shape || shape == this)
    return;
  Lock(gisLockExtent);
  try {
    appendParts(*shape);
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}
