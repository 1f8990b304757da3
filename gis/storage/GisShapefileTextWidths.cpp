/*
 * Measures in one pass over the source's shapes how many UTF-8 bytes the longest value of each
 * text field needs, then raises the target's widths to match, up to the table's limit. Fields and
 * measured lengths sit in two vectors that share an index, so neither may be reordered alone.
 */
#include "gis/storage/GisShapefileTextWidths.h"

#include "gis/core/GisLogging.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisVariant.h"
#include "gis/storage/GisDbfStructure.h"
#include "gis/vector/GisFieldInfo.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"

#include <algorithm>
#include <vector>

void GisWidenTextFieldsForUtf8(TGIS_LayerVector &ATarget, TGIS_LayerVector &ASource, const TGIS_Extent &ASearch,
                               const QString &AScope)
{
  std::vector<TGIS_FieldInfo *> texts;
  for (const auto &field : ATarget.Fields())
    if (field->FieldType() == gisFieldTypeString && !field->Deleted() && !field->Temporary() && !field->IsUID())
      texts.push_back(field.get());
  // Leaving here spares a scan of the whole source when there is nothing to widen.
  if (texts.empty())
    return;
  std::vector<qsizetype> longest(texts.size(), 0);
  for (TGIS_Shape *shape : ASource.Loop(ASearch, AScope)) {
    if (shape->IsDeleted())
      continue;
    for (std::size_t index = 0; index < texts.size(); ++index) {
      const Variant value = shape->GetFieldEx(texts[index]->NewName());
      if (!value.IsNull() && !value.IsEmpty())
        longest[index] = std::max(longest[index], GisVarToString(value).toUtf8().size());
    }
  }
  for (std::size_t index = 0; index < texts.size(); ++index) {
    TGIS_FieldInfo &field = *texts[index];
    // Ten letters "é" measure 20 bytes, so a width of 10 becomes 20, while a width of 30 stays.
    if (longest[index] <= field.NewWidth())
      continue;
    // Capped before the cast, so the narrowing to 32 bits cannot overflow.
    field.SetNewWidth(std::int32_t(std::min<qsizetype>(longest[index], GisDbfFieldWidthLimit)));
    if (longest[index] > GisDbfFieldWidthLimit)
      qCWarning(GisLog).noquote() << QStringLiteral("\"%1\": field \"%2\" holds a text of %3 bytes in UTF-8; the table "
                                                    "keeps the first %4 bytes of it")
                                         .arg(GisPathForDisplay(ATarget.Path()), field.NewName())
                                         .arg(longest[index])
                                         .arg(GisDbfFieldWidthLimit);
  }
}
