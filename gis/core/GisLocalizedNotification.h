#pragma once

#include "gis/core/GisBaseObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace GisLocalizedNotificationDetail {
// One object per bound method; its address names the method.
template <auto Method>
inline char RoutineTag = 0;
} // namespace GisLocalizedNotificationDetail

// A procedure without arguments bound to an object, together with the identity of its routine.
// Two procedures of the same method bound to different objects share the routine, which is what
// TGIS_LocalizedNotification::UnSubscribe compares.
class TGIS_LocalizedNotificationProc
{
public:
  TGIS_LocalizedNotificationProc() = default;
  // Any callable; `routine` is a stable address that names what it does (procedures made with
  // the same routine count as the same method).
  TGIS_LocalizedNotificationProc(std::function<void()> call, const void *routine)
      : FCall(std::move(call)), FRoutine(routine)
  {
  }

  // Binds method M of object: TGIS_LocalizedNotificationProc::Bind<&TMyForm::LocalizeTexts>(this).
  template <auto Method, typename C>
  static TGIS_LocalizedNotificationProc Bind(C *object)
  {
    return TGIS_LocalizedNotificationProc([object] { (object->*Method)(); },
                                          &GisLocalizedNotificationDetail::RoutineTag<Method>);
  }

  void operator()() const { FCall(); }
  explicit operator bool() const { return static_cast<bool>(FCall); }
  bool IsSameRoutine(const TGIS_LocalizedNotificationProc &other) const { return FRoutine == other.FRoutine; }

private:
  std::function<void()> FCall;
  const void *FRoutine = nullptr;
};

// One subscription.
class T_LocalizedNotificationObj : public TGIS_Object
{
public:
  explicit T_LocalizedNotificationObj(TGIS_LocalizedNotificationProc prc) : Prc(std::move(prc)) {}

  TGIS_LocalizedNotificationProc Prc;

private:
  friend class TGIS_LocalizedNotification;
  uint64_t FSerial = 0;   // tells a subscription from a later one at the same address
};

// Tells subscribers that the message texts have changed. Subscriptions are kept in the order
// they were made; the same procedure may be subscribed more than once.
class TGIS_LocalizedNotification : public TGIS_Object
{
public:
  TGIS_LocalizedNotification();
  ~TGIS_LocalizedNotification() override;

  // Appends a subscription; an empty procedure is not subscribed.
  void Subscribe(const TGIS_LocalizedNotificationProc &_prc);
  // Removes every subscription of the same routine as _prc, whatever object it is bound to.
  void UnSubscribe(const TGIS_LocalizedNotificationProc &_prc);
  // Calls every subscription once, in list order. An exception from a subscriber ends the call
  // and reaches the caller. A subscription removed while this runs is not called any more; one
  // added while this runs is called from the next Update on.
  void Update();

private:
  mutable std::mutex FLock;
  uint64_t FLastSerial = 0;
  std::vector<std::unique_ptr<T_LocalizedNotificationObj>> lstNotify;
};

// The process-wide notification object, created on first use.
TGIS_LocalizedNotification &GisLocalizedNotification();
