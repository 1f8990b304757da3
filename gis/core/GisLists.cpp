/*
 * Orders variant lists and looks up field values by binary search. Find yields the position that
 * GetValue, SetValue and Exists build on. After Add or Insert breaks the field order, Sort must
 * run before these lookups.
 */
#include "gis/core/GisLists.h"

#include <algorithm>

void TGIS_VariantList::Sort()
{
  // A stable merge sort stays within bounds even for values the ordering cannot rank
  // (NaN), which it keeps where they are relative to each other.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const Variant &a, const Variant &b) { return VarCompareValue(a, b) == vrLessThan; });
}

bool TGIS_FieldList::Find(int32_t field, qsizetype &index) const
{
  // With fields 2, 5 and 9, searching 5 gives index 1 and true; 6 gives index 2 and false.
  const auto at = std::lower_bound(FItems.begin(), FItems.end(), field,
                                   [](const T_Field &item, int32_t f) { return item.FField < f; });
  index = at - FItems.begin();
  return at != FItems.end() && at->FField == field;
}

Variant TGIS_FieldList::GetValue(int32_t field) const
{
  qsizetype index;
  return Find(field, index) ? FItems[size_t(index)].FValue : Variant();
}

void TGIS_FieldList::SetValue(int32_t field, const Variant &value)
{
  // On a miss, Find's index is the insertion point, so a sorted list stays sorted.
  qsizetype index;
  if (Find(field, index))
    FItems[size_t(index)].FValue = value;
  else if (!value.IsEmpty())
    FItems.insert(FItems.begin() + index, T_Field{field, value});
}

bool TGIS_FieldList::Exists(int32_t field) const
{
  qsizetype index;
  return Find(field, index);
}

// Duplicates are accepted; in a sorted list Find reaches the first of them.
void TGIS_FieldList::Add(int32_t field, const Variant &value)
{
  FItems.push_back(T_Field{field, value});
}

void TGIS_FieldList::Insert(qsizetype index, int32_t field, const Variant &value)
{
  // An index equal to Count is valid and appends.
  if (index < 0 || index > Count())
    throw EListError::IndexOutOfBounds(index);
  FItems.insert(FItems.begin() + index, T_Field{field, value});
}

const T_Field &TGIS_FieldList::Item(qsizetype index) const
{
  if (index < 0 || index >= Count())
    throw EListError::IndexOutOfBounds(index);
  return FItems[size_t(index)];
}

void TGIS_FieldList::Sort()
{
  // Stability keeps duplicates of a field in their existing order, so the same one stays first for
  // Find.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const T_Field &a, const T_Field &b) { return a.FField < b.FField; });
}

void TGIS_FieldList::CopyTo(TGIS_FieldList &other) const
{
  if (&other != this)
    other.FItems = FItems;
}
