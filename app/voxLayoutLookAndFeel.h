#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class TLayoutLookAndFeel;

// The look-and-feel of layout controls (voxLayoutControl.h): the spacing they lay their items
// out with. Several controls and items may share one look-and-feel; a change re-lays them out.

// The seven offsets of a look-and-feel, in pixels, by index:
//   0 ControlOffsetHorz, 1 ControlOffsetVert: between an item's caption and its control, when the
//     caption is beside (above) the control;
//   2 ItemOffset: between the items of a group;
//   3 ItemsAreaOffsetHorz, 4 ItemsAreaOffsetVert: added to the 7-pixel inner margin of a group
//     with a border (the margin never goes below 0);
//   5 RootItemsAreaOffsetHorz, 6 RootItemsAreaOffsetVert: the margin around the root group.
// Defaults 3, 3, 4, 0, 0, 7, 7. Offsets below 0 become 0.
class TLayoutLookAndFeelOffsets
{
public:
  static constexpr int Count = 7;

  explicit TLayoutLookAndFeelOffsets(TLayoutLookAndFeel *ALookAndFeel);
  virtual ~TLayoutLookAndFeelOffsets();
  TLayoutLookAndFeelOffsets(const TLayoutLookAndFeelOffsets &) = delete;
  TLayoutLookAndFeelOffsets &operator=(const TLayoutLookAndFeelOffsets &) = delete;

  int GetValue(int AIndex) const { return FValues[AIndex]; }
  static int GetDefaultValue(int AIndex);
  // Stores the value, raised to the offset's minimum; a changed value makes the look-and-feel
  // announce its change.
  void SetValue(int AIndex, int AValue);
  // True when the value differs from the default (only such values are stored with a design).
  bool IsStored(int AIndex) const { return GetValue(AIndex) != GetDefaultValue(AIndex); }
  void Assign(const TLayoutLookAndFeelOffsets &ASource);

  int ControlOffsetHorz() const { return GetValue(0); }
  void SetControlOffsetHorz(int value) { SetValue(0, value); }
  int ControlOffsetVert() const { return GetValue(1); }
  void SetControlOffsetVert(int value) { SetValue(1, value); }
  int ItemOffset() const { return GetValue(2); }
  void SetItemOffset(int value) { SetValue(2, value); }
  int ItemsAreaOffsetHorz() const { return GetValue(3); }
  void SetItemsAreaOffsetHorz(int value) { SetValue(3, value); }
  int ItemsAreaOffsetVert() const { return GetValue(4); }
  void SetItemsAreaOffsetVert(int value) { SetValue(4, value); }
  int RootItemsAreaOffsetHorz() const { return GetValue(5); }
  void SetRootItemsAreaOffsetHorz(int value) { SetValue(5, value); }
  int RootItemsAreaOffsetVert() const { return GetValue(6); }
  void SetRootItemsAreaOffsetVert(int value) { SetValue(6, value); }

protected:
  virtual int MinimumValue(int AIndex) const;

private:
  TLayoutLookAndFeel *FLookAndFeel;
  int FValues[Count];
};

// A look-and-feel; owned by its list (Qt parent). Its kind is its class.
class TLayoutLookAndFeel : public QObject
{
public:
  ~TLayoutLookAndFeel() override;

  TLayoutLookAndFeelOffsets &Offsets() const;
  // Takes the other's offsets.
  virtual void Assign(const TLayoutLookAndFeel &ASource);

  // Calls the handler after every change, while the subscriber exists.
  void Subscribe(QObject *ASubscriber, std::function<void()> AHandler);
  void Unsubscribe(QObject *ASubscriber);
  // Announces a change to the subscribers.
  void Changed();

protected:
  explicit TLayoutLookAndFeel(QObject *AOwner);
  // The offsets object of this kind (made on first use).
  virtual std::unique_ptr<TLayoutLookAndFeelOffsets> CreateOffsets();

private:
  struct Subscription
  {
    QPointer<QObject> Subscriber;
    std::function<void()> Handler;
  };

  mutable std::unique_ptr<TLayoutLookAndFeelOffsets> FOffsets;
  std::vector<Subscription> FSubscriptions;
};

// The standard kind.
class TLayoutStandardLookAndFeel : public TLayoutLookAndFeel
{
public:
  explicit TLayoutStandardLookAndFeel(QObject *AOwner = nullptr) : TLayoutLookAndFeel(AOwner) {}
};

// The kind whose copies the program tightens (see ReplaceSharedLayoutLookAndFeel).
class TLayoutCxLookAndFeel : public TLayoutLookAndFeel
{
public:
  explicit TLayoutCxLookAndFeel(QObject *AOwner = nullptr) : TLayoutLookAndFeel(AOwner) {}
};

// The owner of a window's look-and-feels.
class TLayoutLookAndFeelList : public QObject
{
public:
  explicit TLayoutLookAndFeelList(QObject *AOwner = nullptr) : QObject(AOwner) {}
};

// Offsets whose items-area offsets may be negative down to -7, so that a group's inner margin
// can shrink to nothing; the others stay at 0 and above.
class TvoxLayoutLookAndFeelOffsets : public TLayoutLookAndFeelOffsets
{
public:
  using TLayoutLookAndFeelOffsets::TLayoutLookAndFeelOffsets;

protected:
  int MinimumValue(int AIndex) const override;
};

// The cx kind with TvoxLayoutLookAndFeelOffsets.
class TvoxLayoutCxLookAndFeel : public TLayoutCxLookAndFeel
{
public:
  explicit TvoxLayoutCxLookAndFeel(QObject *AOwner = nullptr) : TLayoutCxLookAndFeel(AOwner) {}

protected:
  std::unique_ptr<TLayoutLookAndFeelOffsets> CreateOffsets() override;
};
