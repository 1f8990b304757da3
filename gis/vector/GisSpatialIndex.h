#pragma once

#include "gis/core/GisTypes.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The spatial index of a vector layer: rectangles keyed by shape uid, kept in memory or in a file
// beside the layer. Shapes keep their own entries up to date; searches walk it with a cursor
// number that matches the layer's cursor.
class TGIS_SpatialIndex
{
public:
  virtual ~TGIS_SpatialIndex() = default;

  // A read-only index (a file that cannot be written) ignores insertions; the layer then switches
  // its index off.
  virtual bool IsReadOnly() const = 0;
  virtual bool IsEmpty() const = 0;
  virtual void Insert(const TGIS_Extent &extent, std::int32_t uid) = 0;
  // Whether an entry was removed.
  virtual bool Delete(const TGIS_Extent &extent, std::int32_t uid) = 0;
  // The first uid whose rectangle meets the extent (restricted to one uid unless it is -1), or -1.
  virtual std::int32_t FindFirst(std::int32_t cursor, const TGIS_Extent &extent, std::int32_t uid) = 0;
  // The next uid of the cursor's search, or -1 at its end.
  virtual std::int32_t FindNext(std::int32_t cursor) = 0;
  // With flag True and changes since the last commit, marks the index file as complete.
  virtual void Commit(bool flag) = 0;
  // Empties the index (and deletes its file).
  virtual void Clear() = 0;
  // When the index file was written or made; an index older than its layer is rebuilt. Invalid
  // when unknown.
  virtual const QDateTime &Age() const
  {
    static const QDateTime unknown;
    return unknown;
  }
};

// Makes the spatial index of a layer: in memory for an empty path, else on that file. The R-tree
// unless another maker is installed (nil puts the R-tree back).
using TGIS_SpatialIndexFactory = std::function<std::unique_ptr<TGIS_SpatialIndex>(const QString &path)>;
void GisSetSpatialIndexFactory(TGIS_SpatialIndexFactory factory);
const TGIS_SpatialIndexFactory &GisSpatialIndexFactory();
