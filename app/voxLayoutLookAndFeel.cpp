/*
 * Keeps the spacing offsets of a look-and-feel and tells subscribers when one changes. SetValue
 * raises a value to the minimum of its offsets' kind and, if the stored value differs, calls
 * Changed, which runs the handlers. Overriding CreateOffsets picks the kind, which is how the cx
 * one allows negative values.
 */
#include "app/voxLayoutLookAndFeel.h"

#include <algorithm>

namespace {

constexpr int DefaultOffsetValues[TLayoutLookAndFeelOffsets::Count] = {3, 3, 4, 0, 0, 7, 7};

} // namespace

TLayoutLookAndFeelOffsets::TLayoutLookAndFeelOffsets(TLayoutLookAndFeel *ALookAndFeel) : FLookAndFeel(ALookAndFeel)
{
  std::copy(std::begin(DefaultOffsetValues), std::end(DefaultOffsetValues), FValues);
}

TLayoutLookAndFeelOffsets::~TLayoutLookAndFeelOffsets() = default;

int TLayoutLookAndFeelOffsets::GetDefaultValue(int AIndex)
{
  return DefaultOffsetValues[AIndex];
}

void TLayoutLookAndFeelOffsets::SetValue(int AIndex, int AValue)
{
  // With -9 at index 3, the base kind stores 0 and the cx kind -7.
  const int value = std::max(AValue, MinimumValue(AIndex));
  if (value == FValues[AIndex])
    return;
  FValues[AIndex] = value;
  if (FLookAndFeel)
    FLookAndFeel->Changed();
}

void TLayoutLookAndFeelOffsets::Assign(const TLayoutLookAndFeelOffsets &ASource)
{
  // Going through SetValue applies this object's own minimums, not the source's, and notifies once
  // per changed value.
  for (int i = 0; i < Count; ++i)
    SetValue(i, ASource.GetValue(i));
}

int TLayoutLookAndFeelOffsets::MinimumValue(int) const
{
  return 0;
}

TLayoutLookAndFeel::TLayoutLookAndFeel(QObject *AOwner) : QObject(AOwner) {}

TLayoutLookAndFeel::~TLayoutLookAndFeel() = default;

TLayoutLookAndFeelOffsets &TLayoutLookAndFeel::Offsets() const
{
  // Made on first use, because a virtual call in the base constructor would not reach an
  // overriding CreateOffsets.
  if (!FOffsets)
    FOffsets = const_cast<TLayoutLookAndFeel *>(this)->CreateOffsets();
  return *FOffsets;
}

std::unique_ptr<TLayoutLookAndFeelOffsets> TLayoutLookAndFeel::CreateOffsets()
{
  return std::make_unique<TLayoutLookAndFeelOffsets>(this);
}

void TLayoutLookAndFeel::Assign(const TLayoutLookAndFeel &ASource)
{
  Offsets().Assign(ASource.Offsets());
}

void TLayoutLookAndFeel::Subscribe(QObject *ASubscriber, std::function<void()> AHandler)
{
  // A subscriber has one handler at most; subscribing again replaces it.
  Unsubscribe(ASubscriber);
  FSubscriptions.push_back(Subscription{ASubscriber, std::move(AHandler)});
}

void TLayoutLookAndFeel::Unsubscribe(QObject *ASubscriber)
{
  std::erase_if(FSubscriptions, [ASubscriber](const Subscription &subscription) {
    return subscription.Subscriber.isNull() || subscription.Subscriber == ASubscriber;
  });
}

void TLayoutLookAndFeel::Changed()
{
  // A handler may subscribe or unsubscribe; it works on a copy.
  const std::vector<Subscription> subscriptions = FSubscriptions;
  for (const Subscription &subscription : subscriptions)
    if (subscription.Subscriber)
      subscription.Handler();
}

int TvoxLayoutLookAndFeelOffsets::MinimumValue(int AIndex) const
{
  return AIndex == 3 || AIndex == 4 ? -7 : 0;
}

std::unique_ptr<TLayoutLookAndFeelOffsets> TvoxLayoutCxLookAndFeel::CreateOffsets()
{
  return std::make_unique<TvoxLayoutLookAndFeelOffsets>(this);
}
