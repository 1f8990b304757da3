#pragma once

#include "gis/core/GisTypes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <vector>

// Purpose-made containers of the kernel. Items are held by value; an index outside a list
// raises the list error "List index out of bounds (n)".

namespace GisListsImpl {

// The common body of the value lists: append, insert, read, replace, delete, clear.
template <typename T>
class TValueList
{
public:
  qsizetype Count() const { return qsizetype(FItems.size()); }
  qsizetype Add(const T &value)
  {
    FItems.push_back(value);
    return Count() - 1;
  }
  void Insert(qsizetype index, const T &value)
  {
    if (index < 0 || index > Count())
      throw EListError::IndexOutOfBounds(index);
    FItems.insert(FItems.begin() + index, value);
  }
  void Delete(qsizetype index)
  {
    Check(index);
    FItems.erase(FItems.begin() + index);
  }
  void Clear() { FItems.clear(); }

protected:
  const T &At(qsizetype index) const
  {
    Check(index);
    return FItems[size_t(index)];
  }
  T &At(qsizetype index)
  {
    Check(index);
    return FItems[size_t(index)];
  }
  void Check(qsizetype index) const
  {
    if (index < 0 || index >= Count())
      throw EListError::IndexOutOfBounds(index);
  }
  std::vector<T> FItems;
};

} // namespace GisListsImpl

class TGIS_PointList : public GisListsImpl::TValueList<TGIS_Point>
{
public:
  TGIS_Point GetPoint(qsizetype index) const { return At(index); }
};

class TGIS_Point3DList : public GisListsImpl::TValueList<TGIS_Point3D>
{
public:
  TGIS_Point3D GetPoint(qsizetype index) const { return At(index); }
};

class TGIS_VariantList : public GisListsImpl::TValueList<Variant>
{
public:
  Variant GetValue(qsizetype index) const { return At(index); }
  void SetValue(qsizetype index, const Variant &value) { At(index) = value; }
  // Ascending by the variant ordering (numbers by magnitude, texts as texts, dates by time);
  // values that cannot be ordered against each other raise the variant cast error.
  void Sort();
};

struct T_Field
{
  int32_t FField;
  Variant FValue;
};

// Changed attribute values of a shape, kept sorted by field number. Find, GetValue,
// SetValue and Exists rely on that order; Add and Insert place entries where they are told
// and Sort restores it.
class TGIS_FieldList
{
public:
  qsizetype Count() const { return qsizetype(FItems.size()); }
  // Whether the field is present, and where it is or would be inserted.
  bool Find(int32_t field, qsizetype &index) const;
  // The stored value, or the empty variant when the field is absent.
  Variant GetValue(int32_t field) const;
  // Replaces a present value (an empty one too); inserts a non-empty value for an absent field.
  void SetValue(int32_t field, const Variant &value);
  bool Exists(int32_t field) const;
  void Add(int32_t field, const Variant &value);
  void Insert(qsizetype index, int32_t field, const Variant &value);
  const T_Field &Item(qsizetype index) const;
  void Sort();
  void CopyTo(TGIS_FieldList &other) const;
  void Clear() { FItems.clear(); }

private:
  std::vector<T_Field> FItems;
};

// A stack whose top is the last entry. Pop and Top of an empty stack give the empty value
// of T (nil for pointers, 0 for integers). It holds what it is given and owns nothing.
template <typename T>
class TGIS_Stack
{
public:
  void Push(T value) { FItems.push_back(value); }
  T Pop()
  {
    if (FItems.empty())
      return T{};
    T value = FItems.back();
    FItems.pop_back();
    return value;
  }
  T Top() const { return FItems.empty() ? T{} : FItems.back(); }
  bool IsEmpty() const { return FItems.empty(); }
  qsizetype Count() const { return qsizetype(FItems.size()); }
  // Makes this stack hold the other's sequence, bottom to top.
  void Assign(const TGIS_Stack &other) { FItems = other.FItems; }
  void Clear() { FItems.clear(); }

private:
  std::vector<T> FItems;
};

using TGIS_StackInteger = TGIS_Stack<int32_t>;
