#pragma once

#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShapePoint.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

// A layer of many records made up on the fly (uid n has NAME "Record n" and NUM n), counting the
// shapes read by uid: what a view over its data set reads when it shows rows. Its cursor primitives
// enumerate the uids 1 .. Count; every shape matches every search.
class CountingLayerForDataSetTests : public TGIS_LayerVector
{
public:
  explicit CountingLayerForDataSetTests(std::int32_t count) : Count(count)
  {
    SetName(QStringLiteral("counting"));
    AddFieldInternal(QStringLiteral("NAME"), gisFieldTypeString, 20, 0);
    AddFieldInternal(QStringLiteral("NUM"), gisFieldTypeNumber, 10, 0);
    SetExtent(TGIS_Extent{0, 0, 1000, 1000});
  }

  void CursorFirstInternal(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent, const QString &query,
                           TGIS_Shape *shape, const QString &de9im, bool skipDeleted) override
  {
    TGIS_LayerVector::CursorFirstInternal(cursor, viewerCS, extent, query, shape, de9im, skipDeleted);
    positions[cursor] = 0;
  }
  void CursorNextInternal(std::int32_t cursor) override
  {
    const std::int32_t next = ++positions[cursor];
    if (OnEnumerate)
      OnEnumerate(next);
  }
  bool CursorEofInternal(std::int32_t cursor) override { return positions[cursor] > Count; }
  TGIS_Shape *CursorShapeInternal(std::int32_t cursor) override { return MakeShape(cursorShapes[cursor], positions[cursor]); }
  bool ShapeMatchesCursor(TGIS_Shape *shape, std::int32_t) override { return shape != nullptr; }
  using TGIS_LayerVector::GetShape;
  TGIS_Shape *GetShape(std::int32_t uid, std::int32_t cursor) override
  {
    if (TGIS_Shape *edited = TGIS_LayerVector::GetShape(uid, cursor))
      return edited;
    ++ShapeReads;
    if (uid < 1 || uid > Count || Gone.count(uid))
      return nullptr;
    if (uid == RaisingUid)
      throw std::runtime_error("unreadable record");
    return MakeShape(readShapes[cursor], uid);
  }
  std::int32_t GetLastUid() override { return Count; }
  Variant ReadFieldValue(std::int32_t uid, const QString &name, std::int32_t) override
  {
    if (name == u"NAME")
      return Variant(QStringLiteral("Record %1").arg(uid));
    if (name == u"NUM")
      return Variant(double(uid));
    return Variant();
  }

  std::int32_t Count;
  int ShapeReads = 0;
  // Uids whose shapes are gone, and one whose shape cannot be read.
  std::map<std::int32_t, bool> Gone;
  std::int32_t RaisingUid = -1;
  // Called with each position the enumeration reaches (it may raise, as a damaged file would).
  std::function<void(std::int32_t)> OnEnumerate;

private:
  TGIS_Shape *MakeShape(std::unique_ptr<TGIS_Shape> &holder, std::int32_t uid)
  {
    if (uid < 1 || uid > Count)
      return nullptr;
    holder = std::make_unique<TGIS_ShapePoint>(nullptr, TGIS_GeometryBlock{}, false, uid, this, gisDimensionXY);
    return holder.get();
  }

  std::map<std::int32_t, std::int32_t> positions;
  std::map<std::int32_t, std::unique_ptr<TGIS_Shape>> cursorShapes;
  std::map<std::int32_t, std::unique_ptr<TGIS_Shape>> readShapes;
};
