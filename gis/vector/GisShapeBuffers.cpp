/*
 * Manages the memory behind a shape's geometry: a header with box, counts and part offsets, the
 * part types, the points, and separate Z and M values. The pointers either refer into a block that
 * someone else owns, while FIsMapped is set, or to buffers of the shape's own with a recorded
 * capacity. mapGeometry sets up the first state and Unmap leads to the second, which is required
 * before anything is written or grown. How much of a buffer is in use is not stored but worked out
 * from the counts in the header, so the counts must change only after room exists for what they
 * describe. Appending follows that order: grow, reserve, store the points, then raise the count.
 */
#include "gis/vector/GisShape.h"

#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisRawBytes.h"
#include "gis/vector/GisShapeBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// The geometry buffers: reading the header, pointing into a block, taking private copies and
// growing them. Every number is read and written through GisRawBytes, since mapped blocks carry
// doubles at unaligned offsets.

namespace {

// Resizes a buffer the shape owns; the bytes past the old size are zero.
std::uint8_t *resized(std::uint8_t *buffer, std::size_t oldSize, std::size_t newSize)
{
  // Given a null buffer, realloc allocates a new one. If it fails, the old buffer stays valid and
  // the caller's pointer is unchanged, because the caller assigns the result only on return.
  auto *grown = static_cast<std::uint8_t *>(std::realloc(buffer, newSize));
  if (!grown)
    throw std::bad_alloc();
  // The optimiser would turn a fresh block cleared in full into calloc, which glibc serves past
  // its per-thread cache: shapes made and freed one after another (a reader's stream of small
  // polygons) then sent every block through the arena and consolidated it on each free. Hiding
  // where the block came from keeps malloc and the cache.
  asm volatile("" : "+r"(grown));
  if (newSize > oldSize)
    std::memset(grown + oldSize, 0, newSize - oldSize);
  return grown;
}

// Makes an owned copy with spare capacity; the bytes past size are zero. The source is left alone,
// so it may lie in a mapped block.
std::uint8_t *copied(const std::uint8_t *source, std::size_t size, std::size_t capacity)
{
  std::uint8_t *copy = resized(nullptr, 0, capacity);
  if (size > 0)
    std::memcpy(copy, source, size);
  return copy;
}

// Header and part-type buffers: rounded up to 64 bytes, with 64 more when fewer than 4 are left.
std::size_t headerCapacityFor(std::size_t size)
{
  // For example 56 bytes get 64, while 60 and 64 both get 128.
  return (size / 64 + 1) * 64 + (size % 64 >= 60 ? 64 : 0);
}

// Point arrays: rounded up to 256 bytes, with 256 more when 32 or fewer are left.
std::size_t pointCapacityFor(std::size_t size)
{
  // Four points use 64 bytes and get 256. Fourteen use 224, which would leave just 32, so they get
  // 512.
  std::size_t capacity = (size / 256 + 1) * 256;
  if (capacity - size <= 32)
    capacity += 256;
  return capacity;
}

// Grows an owned buffer so that entry more bytes fit after used; wanted is what the growth
// rule asks for when its threshold is met (0 otherwise). A growth at least doubles the buffer, so
// that a shape built entry by entry reallocates a logarithmic number of times, not once per step.
void ensureRoom(std::uint8_t *&buffer, std::size_t &capacity, std::size_t used, std::size_t entry,
                std::size_t wanted)
{
  // Say 255 points fill 4080 of 4096 bytes. GrowBuffers then asks for 4352, and doubling makes
  // that 8192. The second test makes sure that the entry fits even when the growth rule asked for
  // nothing, as can happen with the Z and M buffers that ownGeometry sizes exactly.
  std::size_t target = capacity;
  if (wanted > target)
    target = std::max(wanted, 2 * capacity);
  if (used + entry > target)
    target = used + entry;
  if (target > capacity) {
    buffer = resized(buffer, capacity, target);
    capacity = target;
  }
}

} // namespace

void TGIS_Shape::setRawNumParts(std::int32_t value)
{
  if (hasPartTable())
    GisSetRawInt32(FParts + GisBlockNumPartsAt, value);
}

// A multipoint has no part count, so its point count sits at offset 32, where the other kinds keep
// the number of parts.
void TGIS_Shape::setRawNumPoints(std::int32_t value)
{
  GisSetRawInt32(FParts + (FShapeType == gisShapeTypeMultiPoint ? GisBlockMultiPointCountAt : GisBlockNumPointsAt),
                 value);
}

void TGIS_Shape::setRawPartOffset(std::int32_t part, std::int32_t value)
{
  GisSetRawInt32(FParts + GisBlockPartTableStart + 4 * std::size_t(part), value);
}

// Bytes of the header in use: 36 for a multipoint, and 40 plus 4 per part for kinds with a part
// table, so 52 for three parts. A single point has no header.
std::size_t TGIS_Shape::usedHeaderBytes() const
{
  if (!FParts)
    return 0;
  if (FShapeType == gisShapeTypeMultiPoint)
    return GisBlockMultiPointHeader;
  return hasPartTable() ? GisBlockPartTableStart + 4 * std::size_t(rawNumParts()) : 0;
}

std::size_t TGIS_Shape::usedPartTypeBytes() const
{
  return FPartTypes && FShapeType == gisShapeTypeMultiPatch ? 4 * std::size_t(rawNumParts()) : 0;
}

std::size_t TGIS_Shape::usedPointBytes() const
{
  if (!FPoints)
    return 0;
  // A single point keeps Z and M directly behind X and Y in one record, so XYZM takes 32 bytes
  // here. The other kinds keep them in buffers of their own.
  if (FShapeType == gisShapeTypePoint)
    return 16 + (GisDimensionHasZ(FDimension) ? 8 : 0) + (GisDimensionHasM(FDimension) ? 8 : 0);
  return 16 * std::size_t(rawNumPoints());
}

std::size_t TGIS_Shape::usedValueBytes() const
{
  return 8 * std::size_t(rawNumPoints());
}

// Points the shape into a block without copying. The check runs first, because the pointer
// arithmetic below trusts the counts. The block must outlive the mapping, and the const is cast
// away only because the same members also hold owned buffers, so nothing may be written through
// them before Unmap.
void TGIS_Shape::mapGeometry(const TGIS_GeometryBlock &block)
{
  GisCheckGeometryBlock(FShapeType, FDimension, block);
  auto *data = const_cast<std::uint8_t *>(block.Bytes.data());
  if (FShapeType == gisShapeTypePoint) {
    FPoints = data;
    return;
  }

  std::size_t points = 0;
  std::uint8_t *after = nullptr;
  if (FShapeType == gisShapeTypeMultiPoint) {
    FParts = data;
    points = std::size_t(GisRawInt32(data + GisBlockMultiPointCountAt));
    FPoints = data + GisBlockMultiPointHeader;
  } else {
    FParts = data;
    const std::size_t parts = std::size_t(GisRawInt32(data + GisBlockNumPartsAt));
    points = std::size_t(GisRawInt32(data + GisBlockNumPointsAt));
    std::uint8_t *next = data + GisBlockPartTableStart + 4 * parts;
    if (FShapeType == gisShapeTypeMultiPatch) {
      // The part types of a multipatch lie between the part offsets and the points.
      FPartTypes = next;
      next += 4 * parts;
    }
    FPoints = next;
  }
  // Z comes before M, each with its range in front. For an XYZM polygon with one part and 4
  // points, the points start at byte 44, the Z range at 108, the Z values at 124, the M range at
  // 156 and the M values at 172.
  after = FPoints + 16 * points;
  if (GisDimensionHasZ(FDimension)) {
    FPointsZMin = GisRawDouble(after);
    FPointsZMax = GisRawDouble(after + 8);
    FPointsZ = after + GisBlockRangeSize;
    after = FPointsZ + 8 * points;
  }
  if (GisDimensionHasM(FDimension)) {
    FPointsMMin = GisRawDouble(after);
    FPointsMMax = GisRawDouble(after + 8);
    FPointsM = after + GisBlockRangeSize;
  }
}

// Replaces each pointer with a private copy. The old ones are not freed, since they belong to the
// mapped block. Sizes come from the header's counts, which are the same in the block and in its
// copy.
void TGIS_Shape::ownGeometry()
{
  if (FParts) {
    const std::size_t size = usedHeaderBytes();
    partsCapacity = headerCapacityFor(size);
    FParts = copied(FParts, size, partsCapacity);
  }
  if (FPartTypes) {
    const std::size_t size = usedPartTypeBytes();
    partTypesCapacity = headerCapacityFor(size);
    FPartTypes = copied(FPartTypes, size, partTypesCapacity);
  }
  const std::size_t values = usedValueBytes();
  if (FPoints) {
    const std::size_t size = usedPointBytes();
    pointsCapacity = pointCapacityFor(size);
    FPoints = copied(FPoints, size, pointsCapacity);
  }
  if (FPointsZ) {
    // A pointer without values, or one the dimension does not ask for, becomes null. GrowBuffers
    // allocates the buffer when it is needed again.
    const bool keep = GisDimensionHasZ(FDimension) && values != 0;
    pointsZCapacity = keep ? values : 0;
    FPointsZ = keep ? copied(FPointsZ, values, values) : nullptr;
  }
  if (FPointsM) {
    const bool keep = GisDimensionHasM(FDimension) && values != 0;
    pointsMCapacity = keep ? values : 0;
    FPointsM = keep ? copied(FPointsM, values, values) : nullptr;
  }
}

// Frees the buffers only when the shape owns them; mapped pointers are merely dropped. Afterwards
// the pointers and capacities are all cleared, so a second call does nothing.
void TGIS_Shape::freeOwnedGeometry()
{
  if (!FIsMapped) {
    // Most shapes own two or three of the five: a call each for the missing ones would cost as
    // much as freeing a small shape's buffers.
    for (std::uint8_t *buffer : {FParts, FPartTypes, FPoints, FPointsZ, FPointsM})
      if (buffer)
        std::free(buffer);
  }
  clearGeometryPointers();
}

void TGIS_Shape::clearGeometryPointers()
{
  FParts = FPartTypes = FPoints = FPointsZ = FPointsM = nullptr;
  partsCapacity = partTypesCapacity = pointsCapacity = pointsZCapacity = pointsMCapacity = 0;
}

// Turns a mapped shape into one with its own buffers, and does nothing if it already has them. An
// empty shape has no geometry worth copying, so its pointers are just dropped.
void TGIS_Shape::Unmap()
{
  if (!FIsMapped)
    return;
  if (FIsEmpty)
    clearGeometryPointers();
  else
    ownGeometry();
  FIsMapped = false;
}

// Makes room for one more entry in each buffer the shape's kind and dimension need: a part offset,
// a part type, a point, and a Z and an M value. Missing buffers are created. The counts stay as
// they are; the caller raises them after writing the entry.
void TGIS_Shape::GrowBuffers()
{
  Unmap();
  if (FShapeType == gisShapeTypeMultiPoint || hasPartTable()) {
    if (!FParts) {
      // The new header is zeroed, so its counts start at 0 and the used sizes below come out
      // right.
      FParts = resized(nullptr, 0, 64);
      partsCapacity = 64;
    } else {
      const std::size_t used = usedHeaderBytes();
      // The growth comes one step early: 5 parts use 60 bytes, so a 64-byte header grows to 128
      // while one slot is still free.
      ensureRoom(FParts, partsCapacity, used, 4, used % 64 >= 60 ? used / 64 * 64 + 128 : 0);
    }
  }
  if (FShapeType == gisShapeTypeMultiPatch) {
    if (!FPartTypes) {
      FPartTypes = resized(nullptr, 0, 64);
      partTypesCapacity = 64;
    } else {
      const std::size_t used = usedPartTypeBytes();
      ensureRoom(FPartTypes, partTypesCapacity, used, 4, used % 64 >= 60 ? used / 64 * 64 + 128 : 0);
    }
  }

  const bool pointKind = FShapeType == gisShapeTypePoint;
  if (!FPoints) {
    FPoints = resized(nullptr, 0, 256);
    pointsCapacity = 256;
  } else {
    const std::size_t used = usedPointBytes();
    const std::size_t record =
        pointKind ? 16 + (GisDimensionHasZ(FDimension) ? 8 : 0) + (GisDimensionHasM(FDimension) ? 8 : 0) : 16;
    // With 15 points 240 bytes are used and 16 are left, which equals one record, so 256 grows to
    // 512.
    ensureRoom(FPoints, pointsCapacity, used, record,
               record >= 256 - used % 256 ? used / 256 * 256 + 512 : 0);
  }
  // The record of a single point already includes Z and M, so no separate buffers are made.
  if (pointKind)
    return;

  const std::size_t usedValues = usedValueBytes();
  const auto growValues = [usedValues](std::uint8_t *&buffer, std::size_t &capacity) {
    if (!buffer) {
      buffer = resized(nullptr, 0, 256);
      capacity = 256;
    } else {
      // Here the threshold is met at 31 values, 248 bytes, which asks for 512.
      ensureRoom(buffer, capacity, usedValues, 8, usedValues % 256 > 247 ? usedValues / 256 * 256 + 512 : 0);
    }
  };
  if (GisDimensionHasZ(FDimension))
    growValues(FPointsZ, pointsZCapacity);
  if (GisDimensionHasM(FDimension))
    growValues(FPointsM, pointsMCapacity);
}

// Makes room for count more points at once, so a bulk append does not grow step by step. The shape
// must own its buffers and have a point buffer, which GrowBuffers ensures beforehand.
void TGIS_Shape::reservePoints(std::size_t count)
{
  const auto makeRoom = [](std::uint8_t *&buffer, std::size_t &capacity, std::size_t used, std::size_t entry) {
    // With 256 bytes, none used and 100 points to come, doubling gives 512, but the 1600 needed
    // win. Smaller requests get the doubled size.
    ensureRoom(buffer, capacity, used, entry, used + entry > capacity ? 2 * capacity : 0);
  };
  const std::size_t used = usedPointBytes();
  const std::size_t values = usedValueBytes();
  makeRoom(FPoints, pointsCapacity, used, 16 * count);
  if (FPointsZ)
    makeRoom(FPointsZ, pointsZCapacity, values, 8 * count);
  if (FPointsM)
    makeRoom(FPointsM, pointsMCapacity, values, 8 * count);
}

// Allocates the header and points of an empty XY shape in one go and returns where the caller
// writes the part offsets and coordinates. Both counts are set already, so the caller must fill
// everything promised before calling EndGeometryFill.
TGIS_GeometryFill TGIS_Shape::BeginGeometryFill(std::int32_t parts, std::int32_t points)
{
  if (!hasPartTable() || GisDimensionHasZ(FDimension) || GisDimensionHasM(FDimension) || FParts || FPoints ||
      parts < 1 || points < 1)
    RaiseBadCall("BeginGeometryFill");
  // The capacities an owned copy of the same geometry would get.
  partsCapacity = headerCapacityFor(GisBlockPartTableStart + 4 * std::size_t(parts));
  FParts = resized(nullptr, 0, partsCapacity);
  pointsCapacity = pointCapacityFor(16 * std::size_t(points));
  FPoints = resized(nullptr, 0, pointsCapacity);
  setRawNumParts(parts);
  setRawNumPoints(points);
  return TGIS_GeometryFill{FParts + GisBlockPartTableStart, FPoints};
}

// Completes what BeginGeometryFill started: marks the shape as filled and changed, drops any lock
// and then computes the extent, which needs the coordinates to be in place.
void TGIS_Shape::EndGeometryFill()
{
  FIsEmpty = false;
  FIsFixed = false;
  FIsModified = true;
  FGeometryChanged = true;
  lockMode = gisLockNone;
  lockModified = false;
  RecalcExtent();
}

// Shared core of the bulk appends; pointAt supplies the point for each position from 0 to count -
// 1. The shape must be locked and have at least one part. The new points go to the end of the
// array and so belong to the last part. An empty append returns before these checks.
template <class PointAt>
void TGIS_Shape::appendLocked(std::size_t count, const char *operation, PointAt pointAt)
{
  if (count == 0)
    return;
  if (lockMode == gisLockNone || !hasPartTable())
    RaiseBadCall(operation);
  GrowBuffers();
  if (rawNumParts() == 0)
    RaiseBadCall(operation);
  // GrowBuffers has to come first, as it unmaps the shape and creates missing buffers. It makes
  // room for a single point only, so the rest is reserved here.
  reservePoints(count);
  const std::int32_t first = rawNumPoints();
  for (std::size_t i = 0; i < count; ++i)
    storePoint(first + std::int32_t(i), pointAt(i), FShape3D);
  // Set after the loop, so the count never covers points that are not yet written.
  setRawNumPoints(first + std::int32_t(count));
  FIsFixed = false;
  FIsEmpty = false;
  SetModified(true);
}

void TGIS_Shape::AppendPointsLocked(const TGIS_Point *points, std::size_t count)
{
  appendLocked(count, "AppendPointsLocked", [points](std::size_t i) { return GisPointTo3D(points[i]); });
}

void TGIS_Shape::AppendPoints3DLocked(std::span<const TGIS_Point3D> points, bool reversed)
{
  const std::size_t count = points.size();
  // Reversed order reads from the back: with 3 points, position 0 takes points[2]. The input
  // itself is not changed.
  if (reversed)
    appendLocked(count, "AppendPoints3DLocked", [&points, count](std::size_t i) { return points[count - 1 - i]; });
  else
    appendLocked(count, "AppendPoints3DLocked", [&points](std::size_t i) { return points[i]; });
}

// Appends every part of another shape as a new part with the same type. Appending a shape to
// itself is refused, because the loop reads the source's part count and points while the target's
// grow.
void TGIS_Shape::AppendGeometryLocked(const TGIS_Shape &shape)
{
  if (&shape == this || lockMode == gisLockNone || !hasPartTable() || !shape.hasPartTable())
    RaiseBadCall("AppendGeometryLocked");
  const bool withHeights = shape.FShape3D;
  for (std::int32_t part = 0; part < shape.GetNumParts(); ++part) {
    // The part has to exist before its points, since points are added to the last part. A source
    // part without points leaves an empty part here.
    AddPart();
    SetPartType(GetNumParts() - 1, shape.GetPartType(part));
    const std::int32_t offset = shape.GetPartOffset(part);
    appendLocked(std::size_t(shape.GetPartSize(part)), "AppendGeometryLocked", [&shape, offset, withHeights](std::size_t i) {
      TGIS_Point3D ptg = shape.storedPoint(offset + std::int32_t(i));
      if (!withHeights)
        ptg.Z = ptg.M = 0;
      return ptg;
    });
  }
}

void TGIS_Shape::checkPart(std::int32_t part, const char *operation) const
{
  if (part < 0 || part >= GetNumParts())
    RaiseBadCall(operation);
}

// Writes one point at an index that must already have room; the count is not touched. Where Z or M
// buffers exist but the point has no heights, zeros are written so that no old value stays behind.
void TGIS_Shape::storePoint(std::int32_t index, const TGIS_Point3D &ptg, bool withZM)
{
  std::uint8_t *at = FPoints + 16 * std::size_t(index);
  GisSetRawDouble(at, ptg.X);
  GisSetRawDouble(at + 8, ptg.Y);
  if (FPointsZ)
    GisSetRawDouble(FPointsZ + 8 * std::size_t(index), withZM ? ptg.Z : 0.0);
  if (FPointsM)
    GisSetRawDouble(FPointsM + 8 * std::size_t(index), withZM ? ptg.M : 0.0);
}

TGIS_Point3D TGIS_Shape::storedPoint(std::int32_t index) const
{
  const std::uint8_t *at = FPoints + 16 * std::size_t(index);
  return TGIS_Point3D{GisRawDouble(at), GisRawDouble(at + 8),
                      FPointsZ ? GisRawDouble(FPointsZ + 8 * std::size_t(index)) : 0.0,
                      FPointsM ? GisRawDouble(FPointsM + 8 * std::size_t(index)) : 0.0};
}

// Moves a run of points, with their Z and M values, to another index. Source and destination may
// overlap, hence memmove. To open a gap at index 2 of 5 points, move 3 from 2 to 3. The caller
// makes the room and adjusts the counts and offsets.
void TGIS_Shape::movePoints(std::int32_t from, std::int32_t to, std::int32_t count)
{
  if (count <= 0)
    return;
  std::memmove(FPoints + 16 * std::size_t(to), FPoints + 16 * std::size_t(from), 16 * std::size_t(count));
  if (FPointsZ)
    std::memmove(FPointsZ + 8 * std::size_t(to), FPointsZ + 8 * std::size_t(from), 8 * std::size_t(count));
  if (FPointsM)
    std::memmove(FPointsM + 8 * std::size_t(to), FPointsM + 8 * std::size_t(from), 8 * std::size_t(count));
}

// Corrects the offsets from firstPart onwards after points were added or removed before them. With
// offsets 0, 4, 9 and one point added to part 0, firstPart 1 and delta 1 give 0, 5, 10.
void TGIS_Shape::shiftPartOffsets(std::int32_t firstPart, std::int32_t delta)
{
  const std::int32_t parts = rawNumParts();
  for (std::int32_t part = firstPart; part < parts; ++part)
    setRawPartOffset(part, rawPartOffset(part) + delta);
}

// The first 32 bytes of the header hold the box as four doubles: XMin, YMin, XMax, YMax. The
// header must exist, which it does not for a single point.
TGIS_Extent TGIS_Shape::readBox() const
{
  return TGIS_Extent{GisRawDouble(FParts), GisRawDouble(FParts + 8), GisRawDouble(FParts + 16),
                     GisRawDouble(FParts + 24)};
}

void TGIS_Shape::writeBox(const TGIS_Extent &box)
{
  GisSetRawDouble(FParts, box.XMin);
  GisSetRawDouble(FParts + 8, box.YMin);
  GisSetRawDouble(FParts + 16, box.XMax);
  GisSetRawDouble(FParts + 24, box.YMax);
}
