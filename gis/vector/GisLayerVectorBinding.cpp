#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisCodePages.h"
#include "gis/cs/GisCsCoordinateSystem.h"
#include "gis/core/GisLists.h"
#include "gis/core/GisUtilsNumbers.h"
#include "gis/vector/GisJoinTable.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Math.h"

#include <array>
#include <cmath>

// Binding numbers of field names and the values behind them: the layer's own fields, the
// computed fields and the joined table's columns.

namespace {

struct ComputedField
{
  const char16_t *Name;
  std::int32_t Binding;
};

constexpr std::array<ComputedField, 8> ComputedFields{{
    {u"GIS_UID", GIS_BIND_UID},
    {u"GIS_SELECTED", GIS_BIND_SELECTED},
    {u"GIS_HIDDEN", GIS_BIND_HIDDEN},
    {u"GIS_AREA", GIS_BIND_AREA},
    {u"GIS_LENGTH", GIS_BIND_LENGTH},
    {u"GIS_COORD_Z", GIS_BIND_COORD_Z},
    {u"GIS_COORD_M", GIS_BIND_COORD_M},
    {u"GIS_NOW", GIS_BIND_NOW},
}};

// A joined column may be named with the prefix "db.".
QString WithoutDbPrefix(const QString &name)
{
  return name.startsWith(QStringLiteral("db."), Qt::CaseInsensitive) ? name.mid(3) : name;
}

} // namespace

double GisRoundComputedMeasure(double value)
{
  // Fewer decimals the larger the measure; small measures, negative ones included, keep every
  // digit. Ties go to the even neighbour of the value as stored (GisRoundToDigits).
  static constexpr std::array<std::pair<double, int>, 6> ladder{
      {{10000, 0}, {1000, 1}, {100, 2}, {10, 3}, {1, 4}, {0.1, 5}}};
  for (const auto &[from, decimals] : ladder)
    if (value >= from)
      return GisRoundToDigits(decimals, value);
  return value;
}

std::int32_t TGIS_LayerVector::GetFieldBinding(const QString &name, std::int32_t cursor)
{
  if (bindOffset < 0) {
    bindOffset = FFields.empty() ? 0 : BindField(FFields.front()->Name(), cursor);
    if (bindOffset < 0)
      bindOffset = 0;
  }
  for (const ComputedField &computed : ComputedFields)
    if (name.compare(QString::fromUtf16(computed.Name), Qt::CaseInsensitive) == 0)
      return computed.Binding;

  std::int32_t binding = BindField(name, cursor);
  if (binding < 0)
    binding = FindField(name);
  if (binding < 0 && FJoinTable) {
    const std::int32_t column = FJoinTable->FieldByName(WithoutDbPrefix(name));
    if (column >= 0)
      binding = GIS_BIND_JOINED + column;
  }
  return binding;
}

std::int32_t TGIS_LayerVector::BindField(const QString &name, std::int32_t) { return FindFieldInternal(name); }

Variant TGIS_LayerVector::ReadFieldValue(std::int32_t, const QString &, std::int32_t) { return Variant::Null(); }

Variant TGIS_LayerVector::ReadBoundFieldValue(TGIS_Shape *, std::int32_t, std::int32_t) { return Variant::Null(); }

Variant TGIS_LayerVector::GetBoundFieldValue(TGIS_Shape *shape, std::int32_t binding, std::int32_t cursor)
{
  if (!shape || binding < 0)
    return Variant();
  switch (binding) {
  case GIS_BIND_UID:
    return Variant(shape->Uid());
  case GIS_BIND_SELECTED:
    if (inDraw)
      ++selectedFlagReads;
    return Variant(shape->IsSelected());
  case GIS_BIND_HIDDEN:
    return Variant(shape->IsHidden());
  case GIS_BIND_AREA:
  case GIS_BIND_LENGTH: {
    // Without a known system the plane measures are all there is.
    const bool planar = CS()->EPSG() < 1;
    const double measure = binding == GIS_BIND_AREA ? (planar ? shape->Area() : shape->AreaCS())
                                                    : (planar ? shape->Length() : shape->LengthCS());
    return Variant(GisRoundComputedMeasure(measure));
  }
  case GIS_BIND_COORD_Z:
  case GIS_BIND_COORD_M: {
    if (shape->IsEmpty() || shape->GetNumParts() == 0 || shape->GetPartSize(0) == 0)
      return Variant(std::int32_t(0));
    const TGIS_Point3D first = shape->GetPoint3D(0, 0);
    return Variant(binding == GIS_BIND_COORD_Z ? first.Z : first.M);
  }
  case GIS_BIND_NOW:
    return Variant::FromDate(Now());
  default:
    break;
  }

  if (const TGIS_FieldList *changed = shape->MappedFields()) {
    const std::int32_t field = binding - (bindOffset < 0 ? 0 : bindOffset);
    if (changed->Exists(field)) {
      Variant value = changed->GetValue(field);
      if (!value.IsEmpty())
        return value;
    }
  }
  if (binding >= GIS_BIND_JOINED && FJoinTable && LocateJoinRecord(shape, cursor)) {
    try {
      return JoinedValue(binding - GIS_BIND_JOINED);
    } catch (const std::exception &) {
      return Variant();
    }
  }
  try {
    return ReadBoundFieldValue(shape, binding, cursor);
  } catch (const std::exception &) {
    return Variant();
  }
}

Variant TGIS_LayerVector::JoinedValue(std::int32_t column)
{
  Variant value = FJoinTable->FieldValue(column);
  if (value.VarType() != varString)
    return value;
  // Eight-bit texts are stored in the table's code page; the layer's readers expect its output one.
  return Variant(GisVarToWideCodePage(value, FJoinCodePage));
}
