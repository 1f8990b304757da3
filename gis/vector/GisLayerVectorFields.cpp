/*
 * Keeps the field list of a vector layer and answers name look-ups through two hash caches, one
 * keyed by current names and one by stored names, both in upper case. The caches are built on
 * demand from the list and remember the field count they were built for; adding a field extends
 * them, while renaming has to clear them explicitly. Adding and renaming go through FindField
 * first and raise an error on a duplicate. Renaming and deleting only note the change on the
 * field, which stays in the list. Export names are worked out in a separate walk over the fields.
 */
#include "gis/vector/GisLayerVector.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"

// The field list of the vector layer: name look-ups, adding, renaming,
// deleting, unique names and export names.

namespace {

// Letters for the first tries of a unique name: NAME_A .. NAME_X.
constexpr int UniqueLetterTries = 24;

// Plain ranges instead of QChar::isLetter, which would also accept accented and non-Latin letters.
bool IsAsciiLetter(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

[[noreturn]] void RaiseField(TGIS_MessageId message, const QString &name) {
  throw EGIS_Exception(GisLocalizedText(message), name, 0);
}

} // namespace

// Returns the index in FFields, or -1 if the name is unknown. Both the keys and the searched name
// are put in upper case, which makes the look-up ignore case.
std::int32_t
TGIS_LayerVector::lookupFieldName(QHash<QString, std::int32_t> &cache,
                                  std::size_t &builtFor, bool storedNames,
                                  const QString &name) {
  if (FFields.empty()) {
    ClearAllFieldNameCaches();
    return -1;
  }
  // Only the field count shows that a cache is out of date. A change that keeps the count, such as
  // a rename, goes unnoticed here, so whoever makes it must clear the cache.
  if (cache.isEmpty() || builtFor != FFields.size()) {
    cache.clear();
    builtFor = FFields.size();
    for (std::int32_t index = std::int32_t(FFields.size()) - 1; index >= 0;
         --index) {
      const TGIS_FieldInfo &field = *FFields[std::size_t(index)];
      // Built from the end so that the first of two equal names wins.
      cache.insert((storedNames ? field.Name() : field.NewName()).toUpper(),
                   index);
    }
  }
  return cache.value(name.toUpper(), -1);
}

std::int32_t TGIS_LayerVector::FindField(const QString &name) {
  return lookupFieldName(helperFindField, helperFindFieldCount, false, name);
}

std::int32_t TGIS_LayerVector::FindFieldInternal(const QString &name) {
  return lookupFieldName(helperFindFieldInternal, helperFindFieldInternalCount,
                         true, name);
}

// An id out of range gives null. The layer owns the result, so the pointer is dead after
// ClearFields.
TGIS_FieldInfo *TGIS_LayerVector::FieldInfo(std::int32_t id) {
  if (id < 0 || std::size_t(id) >= FFields.size())
    return nullptr;
  return FFields[std::size_t(id)].get();
}

QString TGIS_LayerVector::GetUniqueFieldName(const QString &name) {
  if (FindField(name) < 0)
    return name;
  // If ROAD is taken, the tries are ROAD_A to ROAD_X for attempts 0 to 23, then ROAD_24, ROAD_25
  // and so on. The list is finite, so a free name is always reached.
  for (std::int32_t attempt = 0;; ++attempt) {
    const QString suffix = attempt < UniqueLetterTries
                               ? QString(QChar(u'A' + attempt))
                               : QString::number(attempt);
    const QString candidate = name + u'_' + suffix;
    if (FindField(candidate) < 0)
      return candidate;
  }
}

void TGIS_LayerVector::AddField(const QString &name, TGIS_FieldType type,
                                std::int32_t width, std::int32_t decimal) {
  // A field added here is marked as not yet saved and the layer as modified. The short
  // AddFieldInternal marks it as saved and leaves IsModified alone.
  AddFieldInternal(name, type, width, decimal, false, 0);
  IsModified = true;
}

void TGIS_LayerVector::AddFieldInternal(const QString &name,
                                        TGIS_FieldType type, std::int32_t width,
                                        std::int32_t decimal) {
  AddFieldInternal(name, type, width, decimal, true, 0);
}

void TGIS_LayerVector::AddFieldInternal(const QString &name,
                                        TGIS_FieldType type, std::int32_t width,
                                        std::int32_t decimal, bool saved,
                                        std::int32_t binary) {
  if (FindField(name) >= 0)
    RaiseField(GIS_RS_ERR_FIELDEXIST, name);
  auto field = std::make_unique<TGIS_FieldInfo>();
  field->SetSaved(saved);
  field->SetFieldType(type);
  // The stored and current values start out equal, so a later difference between them shows a
  // pending change.
  field->SetName(name);
  field->SetNewName(name);
  field->SetWidth(width);
  field->SetNewWidth(width);
  field->SetDecimal(decimal);
  field->SetNewDecimal(decimal);
  field->SetBinary(binary);
  FFields.push_back(std::move(field));
  const std::int32_t index = std::int32_t(FFields.size()) - 1;
  // A cache built before this field was added learns it; an empty one is built
  // on the next look-up.
  if (!helperFindField.isEmpty() &&
      helperFindFieldCount + 1 == FFields.size()) {
    helperFindField.insert(name.toUpper(), index);
    helperFindFieldCount = FFields.size();
  }
  if (!helperFindFieldInternal.isEmpty() &&
      helperFindFieldInternalCount + 1 == FFields.size()) {
    helperFindFieldInternal.insert(name.toUpper(), index);
    helperFindFieldInternalCount = FFields.size();
  }
}

void TGIS_LayerVector::ClearFields()
{
  FFields.clear();
  ClearAllFieldNameCaches();
}

void TGIS_LayerVector::RenameField(const QString &name, const QString &newName,
                                   std::int32_t width, std::int32_t decimal) {
  const std::int32_t index = FindField(name);
  if (index < 0)
    RaiseField(GIS_RS_ERR_FIELDNOEXIST, name);
  TGIS_FieldInfo &field = *FFields[std::size_t(index)];
  if (field.Flags().Contains(4))
    RaiseField(GIS_RS_ERR_FIELDREADONLY, name);
  // A new name that differs only in case counts as no rename, because FindField would find this
  // very field and report a duplicate.
  const bool renamed = newName.compare(name, Qt::CaseInsensitive) != 0;
  if (renamed && FindField(newName) >= 0)
    RaiseField(GIS_RS_ERR_FIELDEXIST, newName);
  if (renamed) {
    field.SetNewName(newName);
    IsModified = true;
  }
  // Compared with the pending width, so repeating the same call does not mark the layer as
  // modified.
  if (width != field.NewWidth()) {
    field.SetNewWidth(width);
    IsModified = true;
  }
  if (decimal != field.NewDecimal()) {
    field.SetNewDecimal(decimal);
    IsModified = true;
  }
  // The field count has not changed, so the look-up could not tell by itself that the names are
  // out of date.
  ClearFieldNameCache();
}

void TGIS_LayerVector::DeleteField(const QString &name) {
  const std::int32_t index = FindField(name);
  if (index < 0)
    RaiseField(GIS_RS_ERR_FIELDNOEXIST, name);
  TGIS_FieldInfo &field = *FFields[std::size_t(index)];
  if (field.Flags().Contains(4))
    RaiseField(GIS_RS_ERR_FIELDREADONLY, name);
  // The entry is marked, not erased, so the indexes of the other fields do not shift.
  field.SetDeleted(true);
  IsModified = true;
}

void TGIS_LayerVector::PrepareExportFieldNames(std::int32_t maxWidth) {
  PrepareExportFieldNames(maxWidth, false, true);
}

void TGIS_LayerVector::PrepareExportFieldNames(std::int32_t maxWidth,
                                               bool forced) {
  PrepareExportFieldNames(maxWidth, forced, true);
}

void TGIS_LayerVector::PrepareExportFieldNames(std::int32_t maxWidth,
                                               bool forced, bool useUpperCase) {
  for (std::size_t index = 0; index < FFields.size(); ++index) {
    TGIS_FieldInfo &field = *FFields[index];
    QString exportName;
    // A saved field that was not renamed keeps its name as it is, without shortening or cleaning.
    if (!forced && field.Saved() && field.NewName() == field.Name()) {
      exportName = field.NewName();
    } else {
      // The two extra places leave room for a numeric suffix. With a maxWidth of 10, a name of 6
      // characters gets a limit of 8 and one of 12 is held to 10. Below a maxWidth of 5 the limit
      // is at most 4.
      std::int32_t limit = std::int32_t(field.NewName().length()) + 2;
      if (maxWidth >= 5) {
        if (limit >= maxWidth)
          limit = maxWidth;
      } else if (limit > 3) {
        limit = 4;
      }
      QString name = useUpperCase ? field.NewName().toUpper() : field.NewName();
      name = name.left(limit).trimmed();
      if (name.isEmpty())
        name = QStringLiteral("FIELD");
      for (qsizetype at = 0; at < name.length(); ++at) {
        const QChar c = name.at(at);
        // The first character must be a letter or an underscore, later ones may also be digits:
        // "1ST ROAD" becomes "FST_ROAD".
        if (at == 0) {
          if (!IsAsciiLetter(c) && c != u'_')
            name[at] = u'F';
        } else if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != u'_') {
          name[at] = u'_';
        }
      }
      // Compares with the export names the other fields hold at this moment, including those
      // further down the list that this walk has not reached yet.
      const auto taken = [&](const QString &candidate) {
        for (std::size_t other = 0; other < FFields.size(); ++other)
          if (other != index && FFields[other]->ExportName().compare(
                                    candidate, Qt::CaseInsensitive) == 0)
            return true;
        return false;
      };
      const QString base = name;
      // Each try cuts the base afresh, so suffixes do not pile up. With a limit of 10, a taken
      // POPULATION becomes POPULATI01. The counter is written in hexadecimal, so the sixteenth try
      // ends in 10, and from 255 on it takes three places.
      for (std::int32_t counter = 1; taken(name); ++counter) {
        const int digits = counter <= 254 ? 2 : 3;
        name = base.left(std::max<std::int32_t>(limit - digits, 0)) +
               QString::number(counter, 16).rightJustified(digits, u'0');
      }
      exportName = name;
    }
    if (exportName != field.ExportName()) {
      field.SetExportName(exportName);
      IsModified = true;
    }
  }
}
