/*
 * Copies attribute values by field name from a shape of one layer to a shape of this one.
 */
#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisLists.h"
#include "gis/vector/GisShape.h"
#include "platform/rtl/Exception.h"

// Attribute values moving between shapes of different layers.

void TGIS_LayerVector::CopyFieldsBetween(TGIS_Shape *source, TGIS_Shape *target)
{
  TGIS_LayerVector *from = source->Layer();
  if (!from || !target)
    return;
  // The index is that of this layer's field, under which the target stores the value. Deleted
  // fields, names unknown to the source and empty values are passed over.
  for (std::size_t index = 0; index < FFields.size(); ++index) {
    const TGIS_FieldInfo &field = *FFields[index];
    if (field.Deleted() || from->FindField(field.NewName()) < 0)
      continue;
    const Variant value = source->GetFieldEx(field.NewName());
    if (value.IsEmpty())
      continue;
    if (!target->mappedFields)
      target->mappedFields = std::make_unique<TGIS_FieldList>();
    target->mappedFields->SetValue(std::int32_t(index), value);
  }
}
