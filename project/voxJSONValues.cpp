/*
 * Implements the casts, deep copies and list operations of the JSON tree. Containers own their
 * children through unique_ptr, so adding a value takes it over and gives back a plain pointer that
 * stays good until that child is removed, even when the list grows. Cloning recurses through the
 * children and expects none of them to be null.
 */
#include "project/voxJSONValues.h"

TJSONAncestor::~TJSONAncestor() = default;

// The static_cast rests on the kind that the constructor of the concrete class set.
TJSONObject *TJSONValue::AsObject()
{
  return IsObject() ? static_cast<TJSONObject *>(this) : nullptr;
}

const TJSONObject *TJSONValue::AsObject() const
{
  return IsObject() ? static_cast<const TJSONObject *>(this) : nullptr;
}

TJSONArray *TJSONValue::AsArray()
{
  return IsArray() ? static_cast<TJSONArray *>(this) : nullptr;
}

const TJSONArray *TJSONValue::AsArray() const
{
  return IsArray() ? static_cast<const TJSONArray *>(this) : nullptr;
}

TJSONString *TJSONValue::AsString()
{
  return IsString() ? static_cast<TJSONString *>(this) : nullptr;
}

const TJSONString *TJSONValue::AsString() const
{
  return IsString() ? static_cast<const TJSONString *>(this) : nullptr;
}

bool TJSONValue::FitsKindOf(const TJSONValue &templateValue) const
{
  // One-way rule: a number fits a string template, a string does not fit a number template, and
  // True does not fit False.
  if (templateValue.Kind() == TJSONKind::String)
    return IsString();
  return Kind() == templateValue.Kind();
}

std::unique_ptr<TJSONValue> TJSONString::Clone() const
{
  return std::make_unique<TJSONString>(Value());
}

std::unique_ptr<TJSONValue> TJSONNumber::Clone() const
{
  return std::make_unique<TJSONNumber>(Value());
}

std::unique_ptr<TJSONValue> TJSONTrue::Clone() const
{
  return std::make_unique<TJSONTrue>();
}

std::unique_ptr<TJSONValue> TJSONFalse::Clone() const
{
  return std::make_unique<TJSONFalse>();
}

std::unique_ptr<TJSONValue> TJSONNull::Clone() const
{
  return std::make_unique<TJSONNull>();
}

TJSONValue *TJSONArray::Add(std::unique_ptr<TJSONValue> value)
{
  FElements.push_back(std::move(value));
  return FElements.back().get();
}

std::unique_ptr<TJSONValue> TJSONArray::Clone() const
{
  auto copy = std::make_unique<TJSONArray>();
  copy->FElements.reserve(FElements.size());
  for (const auto &element : FElements)
    copy->FElements.push_back(element->Clone());
  return copy;
}

TJSONValue *TJSONObject::AddPair(QString name, std::unique_ptr<TJSONValue> value)
{
  FPairs.emplace_back(std::move(name), std::move(value));
  return FPairs.back().Value();
}

void TJSONObject::RemovePair(qsizetype index)
{
  // The index must be within 0 to Count() - 1; later pairs move down by one, which invalidates
  // references to them.
  FPairs.erase(FPairs.begin() + index);
}

std::unique_ptr<TJSONValue> TJSONObject::Clone() const
{
  auto copy = std::make_unique<TJSONObject>();
  copy->FPairs.reserve(FPairs.size());
  for (const TJSONPair &pair : FPairs)
    copy->FPairs.emplace_back(pair.Name(), pair.Value()->Clone());
  return copy;
}
