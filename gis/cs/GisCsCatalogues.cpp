/*
 * Hands out process-wide objects, one per slot, building each on its first request. A request
 * first reads the slot's published pointer without locking; when that is null, it takes the slot's
 * mutex, looks again and runs the factory. Each slot has its own mutex, so a factory may request
 * other slots while it runs.
 */
#include "gis/cs/GisCsCatalogues.h"

#include "platform/rtl/Exception.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

struct TSlot
{
  std::atomic<TGIS_Object *> Instance{nullptr};
  std::mutex Lock;
  std::unique_ptr<TGIS_Object> Owned;
  std::atomic<std::thread::id> Creator{};
};

struct TRegistry
{
  std::array<TSlot, gisCSCatalogueCount> Slots;

  void FreeAll()
  {
    for (int i = gisCSCatalogueCount - 1; i >= 0; --i) {
      TSlot &slot = Slots[std::size_t(i)];
      std::lock_guard<std::mutex> lock(slot.Lock);
      slot.Instance.store(nullptr, std::memory_order_release);
      slot.Owned.reset();
    }
  }

  ~TRegistry() { FreeAll(); }
};

TRegistry &Registry()
{
  static TRegistry registry;
  return registry;
}

} // namespace

TGIS_Object *GisCSCatalogueInstance(TGIS_CSCatalogue _slot, TGIS_CSCatalogueFactory _create)
{
  TSlot &slot = Registry().Slots[std::size_t(_slot)];
  if (TGIS_Object *ready = slot.Instance.load(std::memory_order_acquire))
    return ready;

  // Tested before locking, because a thread must not lock a std::mutex it already holds.
  if (slot.Creator.load() == std::this_thread::get_id())
    throw Exception(QStringLiteral("Catalogue used while it is being created"));
  std::lock_guard<std::mutex> lock(slot.Lock);
  if (TGIS_Object *ready = slot.Instance.load(std::memory_order_acquire))
    return ready;
  slot.Creator.store(std::this_thread::get_id());
  try {
    slot.Owned = _create();
  } catch (...) {
    // Cleared after a failure too, so this thread's next request can run the factory again.
    slot.Creator.store(std::thread::id());
    throw;
  }
  slot.Creator.store(std::thread::id());
  slot.Instance.store(slot.Owned.get(), std::memory_order_release);
  return slot.Owned.get();
}

void GisCSFreeCatalogues()
{
  Registry().FreeAll();
}
