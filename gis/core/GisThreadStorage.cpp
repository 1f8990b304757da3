/*
 * Gives each thread its own alias list through one process-wide list of storages. A thread's first
 * request appends a storage under the list's lock and keeps its address in a thread-local pointer,
 * so later requests need neither lock nor search. The lock protects the list itself, not the
 * storage handed out.
 */
#include "gis/core/GisThreadStorage.h"

#include "gis/core/GisAliasList.h"
#include "platform/rtl/Exception.h"
#include "platform/system/ThreadIdentity.h"

#include <algorithm>

uint32_t GisCurrentThreadId()
{
  return CurrentSystemThreadId();
}

TGIS_ThreadStorage::TGIS_ThreadStorage(uint32_t threadId)
  : FThreadId(threadId), FGisAliasList(std::make_unique<TGIS_AliasList>())
{
}

// Defined here because destroying the unique_ptr needs the complete TGIS_AliasList, which the
// header only declares.
TGIS_ThreadStorage::~TGIS_ThreadStorage() = default;

T_ThreadStorageList::T_ThreadStorageList() = default;

T_ThreadStorageList::~T_ThreadStorageList() = default;

TGIS_ThreadStorage *T_ThreadStorageList::New()
{
  return New(GisCurrentThreadId());
}

TGIS_ThreadStorage *T_ThreadStorageList::New(uint32_t threadId)
{
  std::lock_guard guard(*this);
  const auto reused = std::find_if(oList.begin(), oList.end(),
                                   [threadId](const auto &storage) { return storage->ThreadId() == threadId; });
  // Pointers to the erased storage become invalid here. With entries for 10 and 20, New(10) leaves
  // 20 followed by the new 10.
  if (reused != oList.end())
    oList.erase(reused);
  oList.push_back(std::make_unique<TGIS_ThreadStorage>(threadId));
  // The vector holds pointers, so this address stays valid when the vector grows.
  return oList.back().get();
}

qsizetype T_ThreadStorageList::Count() const
{
  std::lock_guard guard(*this);
  return static_cast<qsizetype>(oList.size());
}

TGIS_ThreadStorage *T_ThreadStorageList::Items(qsizetype index) const
{
  std::lock_guard guard(*this);
  if (index < 0 || index >= static_cast<qsizetype>(oList.size()))
    throw EListError::IndexOutOfBounds(index);
  return oList[static_cast<size_t>(index)].get();
}

T_ThreadStorageList &GisThreadStorageList()
{
  static T_ThreadStorageList list;
  return list;
}

TGIS_ThreadStorage &GisThreadStorage()
{
  // Not owning: the entry belongs to the process-wide list, which frees it only when a later
  // thread receives the same identifier (this thread has ended by then) or at exit.
  thread_local TGIS_ThreadStorage *storage = nullptr;
  if (!storage)
    storage = GisThreadStorageList().New();
  return *storage;
}

TGIS_AliasList &GisThreadAliasList()
{
  return GisThreadStorage().GisAliasList();
}
