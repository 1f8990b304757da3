#include "gis/core/GisLocalizedNotification.h"

#include <algorithm>

TGIS_LocalizedNotification::TGIS_LocalizedNotification() = default;

TGIS_LocalizedNotification::~TGIS_LocalizedNotification() = default;

void TGIS_LocalizedNotification::Subscribe(const TGIS_LocalizedNotificationProc &_prc)
{
  if (!_prc)
    return;
  auto subscription = std::make_unique<T_LocalizedNotificationObj>(_prc);
  const std::lock_guard<std::mutex> guard(FLock);
  subscription->FSerial = ++FLastSerial;
  lstNotify.push_back(std::move(subscription));
}

void TGIS_LocalizedNotification::UnSubscribe(const TGIS_LocalizedNotificationProc &_prc)
{
  std::vector<std::unique_ptr<T_LocalizedNotificationObj>> removed;
  {
    const std::lock_guard<std::mutex> guard(FLock);
    for (auto i = lstNotify.size(); i-- > 0;) {
      if (lstNotify[i]->Prc.IsSameRoutine(_prc)) {
        removed.push_back(std::move(lstNotify[i]));
        lstNotify.erase(lstNotify.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  // The subscriptions (and what their procedures hold) are freed outside the lock.
}

void TGIS_LocalizedNotification::Update()
{
  // Subscribers run without the lock held, so they may read texts or change subscriptions;
  // each one is looked up again before it is called, so a removed subscription is never run.
  std::vector<uint64_t> snapshot;
  {
    const std::lock_guard<std::mutex> guard(FLock);
    snapshot.reserve(lstNotify.size());
    for (const auto &s : lstNotify)
      snapshot.push_back(s->FSerial);
  }
  for (const uint64_t serial : snapshot) {
    TGIS_LocalizedNotificationProc prc;
    {
      const std::lock_guard<std::mutex> guard(FLock);
      const auto held = std::find_if(lstNotify.begin(), lstNotify.end(),
                                     [serial](const auto &s) { return s->FSerial == serial; });
      if (held == lstNotify.end())
        continue;
      prc = (*held)->Prc;
    }
    prc();
  }
}

TGIS_LocalizedNotification &GisLocalizedNotification()
{
  static TGIS_LocalizedNotification instance;
  return instance;
}
