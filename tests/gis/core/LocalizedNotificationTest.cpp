#include "gis/core/GisLocalizedNotification.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

namespace {

// A subscriber that records its calls, tagged with its own name, into a shared log.
struct TListener
{
  QString Name;
  QStringList *Log;

  void Changed() { *Log << Name; }
  void Other() { *Log << Name + QStringLiteral(".other"); }
  void Fail()
  {
    *Log << Name + QStringLiteral(".fail");
    throw std::runtime_error("subscriber failed");
  }
};

using Proc = TGIS_LocalizedNotificationProc;

} // namespace

TEST(GisLocalizedNotification, UpdateCallsEverySubscriptionOnceInOrder)
{
  QStringList log;
  TListener a{QStringLiteral("a"), &log}, b{QStringLiteral("b"), &log};
  TGIS_LocalizedNotification n;
  n.Update();   // nobody subscribed
  n.Subscribe(Proc::Bind<&TListener::Changed>(&b));
  n.Subscribe(Proc::Bind<&TListener::Other>(&a));
  n.Subscribe(Proc::Bind<&TListener::Changed>(&a));
  n.Update();
  EXPECT_EQ(log, QStringList({"b", "a.other", "a"}));
}

TEST(GisLocalizedNotification, SubscribingTwiceGivesTwoCalls)
{
  QStringList log;
  TListener a{QStringLiteral("a"), &log};
  TGIS_LocalizedNotification n;
  n.Subscribe(Proc::Bind<&TListener::Changed>(&a));
  n.Subscribe(Proc::Bind<&TListener::Changed>(&a));
  n.Update();
  EXPECT_EQ(log, QStringList({"a", "a"}));
}

TEST(GisLocalizedNotification, UnSubscribeRemovesTheMethodForEveryObject)
{
  QStringList log;
  TListener a{QStringLiteral("a"), &log}, b{QStringLiteral("b"), &log};
  TGIS_LocalizedNotification n;
  n.Subscribe(Proc::Bind<&TListener::Changed>(&a));
  n.Subscribe(Proc::Bind<&TListener::Other>(&a));
  n.Subscribe(Proc::Bind<&TListener::Changed>(&b));
  n.Subscribe(Proc::Bind<&TListener::Changed>(&a));

  // Bound to b, it still takes a's subscriptions of the same method with it.
  n.UnSubscribe(Proc::Bind<&TListener::Changed>(&b));
  n.Update();
  EXPECT_EQ(log, QStringList({"a.other"}));
}

TEST(GisLocalizedNotification, UnSubscribeOfAnUnknownProcedureChangesNothing)
{
  QStringList log;
  TListener a{QStringLiteral("a"), &log};
  TGIS_LocalizedNotification n;
  n.Subscribe(Proc::Bind<&TListener::Changed>(&a));
  n.UnSubscribe(Proc::Bind<&TListener::Other>(&a));
  n.UnSubscribe(Proc());
  n.Update();
  EXPECT_EQ(log, QStringList({"a"}));
}

TEST(GisLocalizedNotification, RoutineIdentityOfPlainCallables)
{
  // Callables other than bound methods name their routine themselves.
  static const char first = 0, second = 0;
  int calls = 0;
  TGIS_LocalizedNotification n;
  n.Subscribe(Proc([&] { calls += 1; }, &first));
  n.Subscribe(Proc([&] { calls += 10; }, &first));
  n.Subscribe(Proc([&] { calls += 100; }, &second));
  n.Subscribe(Proc());   // an empty procedure is not subscribed
  n.UnSubscribe(Proc([] {}, &first));
  n.Update();
  EXPECT_EQ(calls, 100);
}

TEST(GisLocalizedNotification, AFailingSubscriberEndsTheUpdate)
{
  QStringList log;
  TListener a{QStringLiteral("a"), &log}, b{QStringLiteral("b"), &log};
  TGIS_LocalizedNotification n;
  n.Subscribe(Proc::Bind<&TListener::Changed>(&a));
  n.Subscribe(Proc::Bind<&TListener::Fail>(&a));
  n.Subscribe(Proc::Bind<&TListener::Changed>(&b));
  EXPECT_THROW(n.Update(), std::runtime_error);
  EXPECT_EQ(log, QStringList({"a", "a.fail"}));
}

TEST(GisLocalizedNotification, SubscriptionsChangedDuringUpdateAreHonouredSafely)
{
  QStringList log;
  TListener late{QStringLiteral("late"), &log}, gone{QStringLiteral("gone"), &log};
  TGIS_LocalizedNotification n;
  n.Subscribe(Proc(
      [&] {
        log << QStringLiteral("first");
        n.UnSubscribe(Proc::Bind<&TListener::Other>(&gone));
        n.Subscribe(Proc::Bind<&TListener::Changed>(&late));
      },
      &log));
  n.Subscribe(Proc::Bind<&TListener::Other>(&gone));
  n.Update();
  EXPECT_EQ(log, QStringList({"first"}));   // removed: not called; added: from the next round on

  log.clear();
  n.UnSubscribe(Proc([] {}, &log));
  n.Update();
  EXPECT_EQ(log, QStringList({"late"}));
}

TEST(GisLocalizedNotification, TheProcessWideObjectIsOne)
{
  EXPECT_EQ(&GisLocalizedNotification(), &GisLocalizedNotification());
}
