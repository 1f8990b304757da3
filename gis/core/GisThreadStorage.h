#pragma once

#include "gis/core/GisThreadClass.h"

#include <cstdint>
#include <memory>
#include <vector>

class TGIS_AliasList;

// The identifier the operating system gives the calling thread (reused after a thread ends).
uint32_t GisCurrentThreadId();

// What the kernel keeps for one thread: its alias list.
class TGIS_ThreadStorage : public TGIS_Object
{
public:
  explicit TGIS_ThreadStorage(uint32_t threadId);
  ~TGIS_ThreadStorage() override;

  // The identifier of the thread the storage was created for.
  uint32_t ThreadId() const { return FThreadId; }
  TGIS_AliasList &GisAliasList() const { return *FGisAliasList; }

private:
  uint32_t FThreadId;
  std::unique_ptr<TGIS_AliasList> FGisAliasList;
};

// The storages of all threads that asked for one. Storages of finished threads stay until a
// new thread receives the same identifier, so the list holds at most one entry per identifier.
class T_ThreadStorageList : public TGIS_ThreadClass
{
public:
  T_ThreadStorageList();
  ~T_ThreadStorageList() override;

  // A new storage for the calling thread.
  TGIS_ThreadStorage *New();
  // A new storage for the thread with this identifier: the first entry with the same
  // identifier (left by a finished thread) is freed first, then the new one is appended.
  TGIS_ThreadStorage *New(uint32_t threadId);

  qsizetype Count() const;
  TGIS_ThreadStorage *Items(qsizetype index) const;

private:
  std::vector<std::unique_ptr<TGIS_ThreadStorage>> oList;
};

// The process-wide list that owns every thread's storage.
T_ThreadStorageList &GisThreadStorageList();
// The calling thread's storage, created on the thread's first call.
TGIS_ThreadStorage &GisThreadStorage();
// The calling thread's alias list.
TGIS_AliasList &GisThreadAliasList();
