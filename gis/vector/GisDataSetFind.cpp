// The data set's searches: shapes by the values of key fields, Locate, Lookup and GotoShape.

#include "gis/vector/GisDataSet.h"

#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisResourceIds.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"

#include <QStringList>

namespace {

// A list of field names separated by ";" or ",", blanks around each name dropped, empty names left out.
QStringList SplitFieldNames(const QString &ANames)
{
  QString names = ANames;
  names.replace(QLatin1Char(';'), QLatin1Char(','));
  QStringList list;
  for (const QString &name : names.split(QLatin1Char(',')))
    if (const QString trimmed = name.trimmed(); !trimmed.isEmpty())
      list << trimmed;
  return list;
}

int IndexOfName(const QStringList &ANames, const QString &AName)
{
  for (qsizetype i = 0; i < ANames.size(); ++i)
    if (ANames.at(i).compare(AName, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

// A shape's value against a key value: texts as texts (partly, ignoring case, as the options say),
// other values by the variant comparison.
bool KeyValueMatches(const Variant &AShapeValue, const Variant &AKeyValue, TGIS_LocateOptions AOptions)
{
  if (VarIsStr(AShapeValue)) {
    QString value = AShapeValue.AsString();
    QString key;
    try {
      key = AKeyValue.AsString();
    } catch (const EVariantError &) {
      return false;
    }
    if (AOptions & loPartialKey)
      value = value.left(key.size());
    if (AOptions & loCaseInsensitive)
      return value.toLower() == key.toLower();
    return value == key;
  }
  try {
    return VarCompareValue(AShapeValue, AKeyValue) == vrEqual;
  } catch (const EVariantError &) {
    return false;
  }
}

bool ShapeMatchesKeys(TGIS_Shape &AShape, const QStringList &ANames, const QList<Variant> &AValues,
                      TGIS_LocateOptions AOptions)
{
  for (qsizetype i = 0; i < ANames.size(); ++i)
    if (!KeyValueMatches(AShape.GetField(ANames.at(i)), AValues.at(i), AOptions))
      return false;
  return true;
}

// A key field the layer does not know raises the kernel's field error (a shape would answer Null).
void CheckKeyFieldsExist(TGIS_LayerVector &ALayer, const QStringList &ANames)
{
  for (const QString &name : ANames) {
    const bool known = ALayer.FindField(name) >= 0 || name.left(4).compare(u"GIS_", Qt::CaseInsensitive) == 0 ||
                       ALayer.JoinTable() != nullptr;
    if (!known)
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FIELDNOEXIST), name, 0);
  }
}

} // namespace

TGIS_Shape *TGIS_DataSet::FindShapeByKeys(const QString &AKeyFields, const QList<Variant> &AKeyValues,
                                          TGIS_LocateOptions AOptions)
{
  if (FState == dsEdit)
    Post();
  if (!dsLayer)
    return nullptr;
  const QStringList names = SplitFieldNames(AKeyFields);
  // Fewer values than key fields match nothing; no value outside the list is read.
  if (names.isEmpty() || AKeyValues.size() < names.size())
    return nullptr;
  CheckKeyFieldsExist(*dsLayer, names);

  if (const int uidAt = IndexOfName(names, QStringLiteral("GIS_UID")); uidAt >= 0) {
    std::int32_t uid = 0;
    try {
      uid = AKeyValues.at(uidAt).AsInteger();
    } catch (const EVariantError &) {
      return nullptr;
    }
    TGIS_Shape *shape = ShapeOfUid(uid);
    return shape && ShapeMatchesKeys(*shape, names, AKeyValues, AOptions) ? shape : nullptr;
  }
  for (const T_dsRecord &record : lstRecords) {
    TGIS_Shape *shape = ShapeOfUid(record.Uid);
    if (shape && ShapeMatchesKeys(*shape, names, AKeyValues, AOptions))
      return shape;
  }
  return nullptr;
}

bool TGIS_DataSet::Locate(const QString &AKeyFields, const QList<Variant> &AKeyValues, TGIS_LocateOptions AOptions)
{
  TGIS_Shape *shape = FindShapeByKeys(AKeyFields, AKeyValues, AOptions);
  if (!shape)
    return false;
  GotoShape(shape->Uid());
  return true;
}

TGIS_DataSetLookup TGIS_DataSet::Lookup(const QString &AKeyFields, const QList<Variant> &AKeyValues,
                                        const QString &AResultFields)
{
  TGIS_DataSetLookup result;
  TGIS_Shape *shape = FindShapeByKeys(AKeyFields, AKeyValues, 0);
  if (!shape)
    return result;
  const QStringList names = SplitFieldNames(AResultFields);
  if (names.isEmpty())
    return result;
  result.IsFalse = false;
  result.IsArray = names.size() > 1;
  for (const QString &name : names)
    result.Values << shape->GetField(name);
  return result;
}

bool TGIS_DataSet::GotoShape(std::int32_t AUid)
{
  // The map covers the records gathered so far; records a fill adds later join it on the next call.
  for (; FIndexedCount < lstRecords.size(); ++FIndexedCount)
    FIndexByUid.try_emplace(lstRecords[FIndexedCount].Uid, int(FIndexedCount));
  const auto found = FIndexByUid.find(AUid);
  if (found == FIndexByUid.end())
    return false;
  if (OnBeforeScroll)
    OnBeforeScroll();
  currRecord = found->second;
  FBof = FEof = false;
  if (OnAfterScroll)
    OnAfterScroll();
  return true;
}
