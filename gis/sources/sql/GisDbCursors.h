#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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
