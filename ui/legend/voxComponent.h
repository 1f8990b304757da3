#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// What keeps named references to components of its owner: the owner to look names up in, and
// the handler told when a referenced component is freed by someone else.
class TvoxComponentHolder
{
public:
  virtual ~TvoxComponentHolder() = default;
  // The object whose children the references name; nil when the holder has none.
  virtual QObject *ComponentOwner() const = 0;
  // The object that receives free notifications; they end when it is destroyed.
  virtual QObject *NotificationReceiver() = 0;
  // A watched component is being destroyed (its destructor runs: only its address may be used).
  virtual void ComponentFreed(QObject *AComponent) = 0;
};

// A reference by name to a component the holder added to its owner. The name is kept also while
// no component is linked, so the reference can be found again; the holder owns what it links:
// Release frees it.
template <class T>
struct TvoxComponent
{
  T *Component = nullptr;
  QString Name;

  // Looks Name up among the owner's direct children (objectName). Found: links it (releasing and
  // freeing another linked component first) and (re)starts its free notification; true. Not
  // found, or no owner name to look for: releases; false. Without an owner nothing changes.
  bool Resolve(TvoxComponentHolder &AHolder)
  {
    QObject *owner = AHolder.ComponentOwner();
    if (!owner)
      return false;
    T *found = nullptr;
    try {
      if (!Name.isEmpty())
        found = owner->findChild<T *>(Name, Qt::FindDirectChildrenOnly);
    } catch (...) {
      Release(AHolder);
      throw;
    }
    if (!found) {
      Release(AHolder);
      return false;
    }
    if (found != Component) {
      Release(AHolder);
      Component = found;
      Name = found->objectName();
    }
    Watch(AHolder);
    return true;
  }

  // Stops watching, clears the reference and frees the component it linked; the name is cleared
  // in any case.
  void Release(TvoxComponentHolder &)
  {
    StopWatching();
    T *component = Component;
    Component = nullptr;
    Name.clear();
    delete component;
  }

  // Links a component without looking it up (one the holder has just made or was given).
  void Link(TvoxComponentHolder &AHolder, T *AComponent)
  {
    StopWatching();
    Component = AComponent;
    if (AComponent) {
      Name = AComponent->objectName();
      Watch(AHolder);
    }
  }

  // Forgets the component without freeing it (it is being freed elsewhere); the name goes too.
  void Forget()
  {
    StopWatching();
    Component = nullptr;
    Name.clear();
  }

  // (Re)starts the free notification of the linked component to the holder: one at a time.
  void Watch(TvoxComponentHolder &AHolder)
  {
    StopWatching();
    if (!Component)
      return;
    TvoxComponentHolder *holder = &AHolder;
    FFreeNotification = QObject::connect(Component, &QObject::destroyed, AHolder.NotificationReceiver(),
                                         [holder](QObject *freed) { holder->ComponentFreed(freed); });
  }

  void StopWatching()
  {
    if (FFreeNotification)
      QObject::disconnect(FFreeNotification);
    FFreeNotification = {};
  }

private:
  QMetaObject::Connection FFreeNotification;
};

template <class T>
using TvoxComponentArray = std::vector<TvoxComponent<T>>;

// Edit properties of a column slot and whether they were read-only.
template <class T>
struct TvoxProperties
{
  T *Properties = nullptr;
  bool ReadOnly = false;
};

template <class T>
using TvoxPropertiesArray = std::vector<TvoxProperties<T>>;
