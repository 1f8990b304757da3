/*
 * Picks the store class that can take a given path and constructs a new store of that class for
 * writing. Each class is wrapped in a pair of functions, one that tests a path and one that
 * constructs a store, and the pairs sit in a fixed list. Both public functions go through the same
 * first-match lookup over that list, so the yes-or-no answer and the choice of class follow one
 * rule.
 */
#include "gis/sources/pixelstore/GisPixelStoreWriters.h"

#include "gis/sources/pixelstore/GisFilePixelStoreAdo2.h"
#include "gis/sources/pixelstore/GisFilePixelStoreDbx2.h"
#include "gis/sources/pixelstore/GisFilePixelStoreSqlite2.h"

#include <functional>

namespace {

// One store kind as a target: its recognition and its writer of a new store.
struct TPixelStoreTargetKind
{
  std::function<bool(const QString &)> Recognises;
  std::function<std::unique_ptr<TGIS_FilePixelStoreAbstract2>(const QString &, const TGIS_Extent &, int32_t, int32_t,
                                                              int32_t, int32_t, int32_t, TGIS_CSCoordinateSystem *)>
      Make;
};

// TStore needs a default constructor for the test and the eight-argument constructor for the new
// store.
template <typename TStore> TPixelStoreTargetKind PixelStoreTargetKindOf()
{
  // Prerecognize is a member function, so a temporary store is made just to ask it and is gone
  // when the answer returns.
  return {[](const QString &_path) { return TStore().Prerecognize(_path); },
          [](const QString &_path, const TGIS_Extent &_extent, int32_t _width, int32_t _height, int32_t _compression,
             int32_t _subformat, int32_t _dpi, TGIS_CSCoordinateSystem *_cs) {
            return std::unique_ptr<TGIS_FilePixelStoreAbstract2>(
                std::make_unique<TStore>(_path, _extent, _width, _height, _compression, _subformat, _dpi, _cs));
          }};
}

// Asked in this order. A ".dudiz" file that does not exist yet counts as ADO: its writer makes
// the connector and an SQLite database beside it.
const std::vector<TPixelStoreTargetKind> &PixelStoreTargetKinds()
{
  // Built on the first call and never changed afterwards, so pointers to its entries stay valid
  // between calls.
  static const std::vector<TPixelStoreTargetKind> kinds{PixelStoreTargetKindOf<TGIS_FilePixelStoreSqlite2>(),
                                                         PixelStoreTargetKindOf<TGIS_FilePixelStoreAdo2>(),
                                                         PixelStoreTargetKindOf<TGIS_FilePixelStoreDbx2>()};
  return kinds;
}

const TPixelStoreTargetKind *PixelStoreTargetKindFor(const QString &_path)
{
  // The first match wins: a path that both the SQLite and the ADO kind recognise goes to SQLite.
  for (const TPixelStoreTargetKind &kind : PixelStoreTargetKinds())
    if (kind.Recognises(_path))
      return &kind;
  return nullptr;
}

} // namespace

bool GisIsPixelStoreTarget(const QString &_path)
{
  return PixelStoreTargetKindFor(_path) != nullptr;
}

std::unique_ptr<TGIS_FilePixelStoreAbstract2> GisCreatePixelStoreWriter(const QString &_path,
                                                                       const TGIS_Extent &_extent, int32_t _width,
                                                                       int32_t _height, int32_t _compression,
                                                                       int32_t _subformat, int32_t _dpi,
                                                                       TGIS_CSCoordinateSystem *_cs)
{
  // The path is tested again here, so a caller need not ask GisIsPixelStoreTarget first but must
  // handle a null result.
  const TPixelStoreTargetKind *kind = PixelStoreTargetKindFor(_path);
  if (!kind)
    return nullptr;
  return kind->Make(_path, _extent, _width, _height, _compression, _subformat, _dpi, _cs);
}
