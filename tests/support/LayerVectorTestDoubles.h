#pragma once

#include "gis/core/GisLists.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/vector/GisJoinTable.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "gis/vector/GisSpatialIndex.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// Stand-ins for what a vector layer talks to: a spatial index kept in a list, a joined table kept
// in rows, and a store layer keeping its shapes and values in arrays.

// Rectangles by uid in a list; each cursor walks its own list of hits.
class ListSpatialIndexForTests : public TGIS_SpatialIndex
{
public:
  bool IsReadOnly() const override { return false; }
  bool IsEmpty() const override { return entries.empty(); }
  void Insert(const TGIS_Extent &extent, std::int32_t uid) override { entries.emplace_back(extent, uid); }
  bool Delete(const TGIS_Extent &extent, std::int32_t uid) override
  {
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->second == uid && GisIsSameExtent(it->first, extent)) {
        entries.erase(it);
        return true;
      }
    return false;
  }
  std::int32_t FindFirst(std::int32_t cursor, const TGIS_Extent &extent, std::int32_t uid) override
  {
    ++searches;
    std::vector<std::int32_t> &found = hits[cursor];
    found.clear();
    for (const auto &[rectangle, entryUid] : entries)
      if (GisExtentsOverlap(rectangle, extent) && (uid < 0 || uid == entryUid))
        found.push_back(entryUid);
    return FindNext(cursor);
  }
  std::int32_t FindNext(std::int32_t cursor) override
  {
    std::vector<std::int32_t> &found = hits[cursor];
    if (found.empty())
      return -1;
    const std::int32_t uid = found.front();
    found.erase(found.begin());
    return uid;
  }
  void Commit(bool) override { ++commits; }
  void Clear() override { entries.clear(); }

  std::vector<std::pair<TGIS_Extent, std::int32_t>> entries;
  std::map<std::int32_t, std::vector<std::int32_t>> hits;
  int searches = 0;
  int commits = 0;
};

// A joined table of rows, in ascending order of its key column as joins expect.
class RowJoinTableForTests : public IGIS_JoinTable
{
public:
  RowJoinTableForTests(QStringList names, std::vector<std::vector<Variant>> rows)
    : columns(std::move(names)), records(std::move(rows))
  {
  }
  std::int32_t FieldCount() const override { return std::int32_t(columns.size()); }
  QString FieldName(std::int32_t index) const override { return columns.at(index); }
  std::int32_t FieldByName(const QString &name) const override
  {
    for (qsizetype index = 0; index < columns.size(); ++index)
      if (columns.at(index).compare(name, Qt::CaseInsensitive) == 0)
        return std::int32_t(index);
    return -1;
  }
  void First() override
  {
    ++rewinds;
    current = 0;
  }
  void Next() override { ++current; }
  bool Eof() const override { return current >= records.size(); }
  Variant FieldValue(std::int32_t index) const override { return records.at(current).at(std::size_t(index)); }

  QStringList columns;
  std::vector<std::vector<Variant>> records;
  std::size_t current = 0;
  int rewinds = 0;
};

// A store as the storage layers are: shapes and values in arrays, read through the cursor
// primitives and the field readers only. Bindings start at bindingBase (a store numbering its
// columns after a key column starts at 1).
class ArrayStoreLayerForTests : public TGIS_LayerVector
{
public:
  explicit ArrayStoreLayerForTests(std::int32_t bindingBase = 0) : base(bindingBase) {}

  // Adds a stored shape (made by the caller, bound to this layer) with its values.
  void AddStored(std::unique_ptr<TGIS_Shape> shape, std::vector<Variant> values)
  {
    stored.push_back(std::move(shape));
    storedValues.push_back(std::move(values));
  }

  void CursorFirstInternal(std::int32_t cursor, bool viewerCS, const TGIS_Extent &extent, const QString &query,
                           TGIS_Shape *shape, const QString &de9im, bool skipDeleted) override
  {
    TGIS_LayerVector::CursorFirstInternal(cursor, viewerCS, extent, query, shape, de9im, skipDeleted);
    positions[cursor] = -1;
  }
  void CursorNextInternal(std::int32_t cursor) override { ++positions[cursor]; }
  bool CursorEofInternal(std::int32_t cursor) override
  {
    return positions[cursor] >= std::int32_t(stored.size());
  }
  TGIS_Shape *CursorShapeInternal(std::int32_t cursor) override
  {
    const std::int32_t at = positions[cursor];
    if (at < 0 || at >= std::int32_t(stored.size()))
      return nullptr;
    return GetEditedShape(stored[std::size_t(at)].get());
  }
  using TGIS_LayerVector::GetShape;
  TGIS_Shape *GetShape(std::int32_t uid, std::int32_t cursor) override
  {
    TGIS_Shape *edited = TGIS_LayerVector::GetShape(uid, cursor);
    if (edited)
      return edited;
    for (const auto &shape : stored)
      if (shape->Uid() == uid)
        return shape.get();
    return nullptr;
  }
  std::int32_t BindField(const QString &name, std::int32_t) override
  {
    const std::int32_t index = FindFieldInternal(name);
    return index < 0 ? -1 : index + base;
  }
  Variant ReadFieldValue(std::int32_t uid, const QString &name, std::int32_t) override
  {
    const std::int32_t index = FindFieldInternal(name);
    for (std::size_t at = 0; at < stored.size(); ++at)
      if (stored[at]->Uid() == uid && index >= 0)
        return storedValues[at].at(std::size_t(index));
    return Variant();
  }
  Variant ReadBoundFieldValue(TGIS_Shape *shape, std::int32_t binding, std::int32_t) override
  {
    ++boundReads;
    if (!shape)
      return Variant();
    for (std::size_t at = 0; at < stored.size(); ++at)
      if (stored[at]->Uid() == shape->Uid())
        return storedValues[at].at(std::size_t(binding - base));
    return Variant();
  }

  std::int32_t base;
  std::vector<std::unique_ptr<TGIS_Shape>> stored;
  std::vector<std::vector<Variant>> storedValues;
  std::map<std::int32_t, std::int32_t> positions;
  int boundReads = 0;
};

// The changed values a shape keeps, set directly: tests of the layer's value path use it without
// the shape's own attribute setters.
struct ShapeChangedValuesForTests : TGIS_Shape
{
  static void Set(TGIS_Shape *shape, std::int32_t field, const Variant &value)
  {
    std::unique_ptr<TGIS_FieldList> &list = shape->*(&ShapeChangedValuesForTests::mappedFields);
    if (!list)
      list = std::make_unique<TGIS_FieldList>();
    list->SetValue(field, value);
  }
};
