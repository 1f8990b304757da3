#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisLogging.h"
#include "gis/vector/GisJoinTable.h"
#include "gis/vector/GisShape.h"

// The scan of the joined table: shapes and records both come in ascending key order, so the
// table moves forwards and rewinds only when a key goes back.

namespace {

// Less, equal or greater as the keys' values compare; texts by text, numbers by number.
int CompareKeys(const Variant &a, const Variant &b)
{
  if (a.IsText() && b.IsText())
    return QString::compare(a.AsString(), b.AsString());
  const double x = a.AsDouble();
  const double y = b.AsDouble();
  return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

bool TGIS_LayerVector::LocateJoinRecord(TGIS_Shape *shape, std::int32_t cursor)
{
  if (!shape)
    return false;
  if (shape->Uid() == rJoin.LastUid)
    return true;
  rJoin.LastUid = shape->Uid();
  if (!rJoin.Active || !FJoinTable) {
    rJoin.LastUid = -1;
    rJoin.Active = false;
    return false;
  }
  try {
    if (rJoin.Foreign < 0)
      rJoin.Foreign = FJoinTable->FieldByName(FJoinForeign);
    if (rJoin.Primary < 0)
      rJoin.Primary = GetFieldBinding(FJoinPrimary, cursor);
    if (rJoin.Foreign < 0 || rJoin.Primary < 0) {
      rJoin.LastUid = -1;
      return false;
    }
    const Variant key = GetBoundFieldValue(shape, rJoin.Primary, cursor);
    if (key.IsEmpty() || key.IsNull()) {
      rJoin.LastUid = -1;
      return false;
    }
    const auto foreignKey = [&] { return JoinedValue(rJoin.Foreign); };
    const auto rewind = [&] {
      FJoinTable->First();
      rJoin.Reset = false;
      rJoin.Prev = Variant();
    };
    bool rewound = false;
    if (rJoin.Reset) {
      if (!FJoinTable->Eof() && CompareKeys(foreignKey(), key) <= 0)
        rJoin.Reset = false;
      else {
        rewind();
        rewound = true;
      }
    }
    if (!rewound && !rJoin.Prev.IsEmpty() && CompareKeys(rJoin.Prev, key) > 0)
      rewind();
    while (!FJoinTable->Eof() && CompareKeys(foreignKey(), key) < 0)
      FJoinTable->Next();
    rJoin.Prev = key;
    if (!FJoinTable->Eof() && CompareKeys(foreignKey(), key) == 0)
      return true;
    rJoin.LastUid = -1;
    return false;
  } catch (const std::exception &failure) {
    // A table that fails once would fail for every shape: the join is switched off.
    qCWarning(GisLog).noquote() << QStringLiteral("The join of layer \"%1\" is switched off: %2")
                                       .arg(Name(), QString::fromUtf8(failure.what()));
    rJoin.Active = false;
    rJoin.LastUid = -1;
    return false;
  }
}
