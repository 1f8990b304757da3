#pragma once

#include "gis/sources/sql/GisDb.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// What a cursor of an engine that prepares its statements keeps of its query: the text and values
// it ran (the same again rewinds instead of running anew), and the numbers of the columns the
// layer reads on every row, found once per opening (-1 until then).
struct TGIS_DbCursorQuery
{
  QString oldQuery;
  TGIS_DbValues oldValues;
  int32_t fldUID = -1;
  int32_t fldSHAPETYPE = -1;
  int32_t fldXMIN = -1;
  int32_t fldYMIN = -1;
  int32_t fldGEOMETRY = -1;

  bool RunsQuery(const QString &query, const TGIS_DbValues &values) const
  {
    return oldQuery == query && oldValues == values;
  }
  void ForgetColumns() { fldUID = fldSHAPETYPE = fldXMIN = fldYMIN = fldGEOMETRY = -1; }
};

// The numbered read cursors of an engine. A cursor record is any type with a Boolean curInUse;
// opening gives the number a fresh record (growing the list with unused ones as needed), closing
// frees it and drops unused records from the end, so the list is as long as the highest cursor
// in use.
template <typename TCursor>
class TGIS_DbCursorList
{
public:
  void Open(int32_t cursor)
  {
    if (cursor < 0)
      return;
    if (std::size_t(cursor) >= FItems.size())
      FItems.resize(std::size_t(cursor) + 1);
    for (auto &item : FItems)
      if (!item)
        item = std::make_unique<TCursor>();
    FItems[std::size_t(cursor)] = std::make_unique<TCursor>();
    FItems[std::size_t(cursor)]->curInUse = true;
  }

  void Close(int32_t cursor)
  {
    if (cursor < 0 || std::size_t(cursor) >= FItems.size())
      return;
    FItems[std::size_t(cursor)] = std::make_unique<TCursor>();
    while (!FItems.empty() && !FItems.back()->curInUse)
      FItems.pop_back();
  }

  int32_t Count() const { return int32_t(FItems.size()); }
  bool InUse(int32_t cursor) const { return Find(cursor) != nullptr; }

  // The record of a cursor in use; nil for any other number.
  TCursor *Find(int32_t cursor) const
  {
    if (cursor < 0 || std::size_t(cursor) >= FItems.size() || !FItems[std::size_t(cursor)]->curInUse)
      return nullptr;
    return FItems[std::size_t(cursor)].get();
  }

  // Every record, in use or not, for closing them all.
  template <typename TVisit>
  void ForEach(TVisit visit) const
  {
    for (const auto &item : FItems)
      visit(*item);
  }

private:
  std::vector<std::unique_ptr<TCursor>> FItems;
};
