#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <typeinfo>

// The roots of the kernel's classes. What an object owns lives in std::unique_ptr members
// (or value members) and is released by the destructors, derived classes first; there is
// no separate release hook to override.
class TGIS_Object
{
public:
  TGIS_Object() = default;
  TGIS_Object(const TGIS_Object &) = delete;
  TGIS_Object &operator=(const TGIS_Object &) = delete;
  virtual ~TGIS_Object();
};

// A second root for classes that are not kernel objects in the first sense (field
// descriptions, layers); kept apart so that neither can stand for the other.
class TGIS_BaseObject
{
public:
  TGIS_BaseObject();
  TGIS_BaseObject(const TGIS_BaseObject &) = delete;
  TGIS_BaseObject &operator=(const TGIS_BaseObject &) = delete;
  virtual ~TGIS_BaseObject();

  // Drawn from a process-wide counter at construction (from 1, so 0 can stand for no object; each
  // thread takes a block of them at a time, so they rise on each thread but not across threads)
  // and never changed: it tells this object from any other, also from a later one made at the
  // address of a freed one.
  uint64_t Serial() const { return FSerial; }

private:
  const uint64_t FSerial;
};

// Base of the configuration INI.
class TGIS_ObjectDisposable : public TGIS_Object
{
};

// Base of the layer classes.
class TGIS_BaseObjectDisposable : public TGIS_BaseObject
{
};

// Frees what the holder owns and leaves it empty; nothing when it is empty already.
template <typename T>
void GisFreeAndNil(std::unique_ptr<T> &holder)
{
  holder.reset();
}

// The class name of an object as its type is named in code ("TGIS_LayerVector").
QString GisClassName(const std::type_info &type);

template <typename T>
QString GisClassName(const T &object)
{
  return GisClassName(typeid(object));
}

// True when the two objects are of classes with the same name (exact, case-sensitive).
template <typename A, typename B>
bool GisIsSameClassName(const A &a, const B &b)
{
  return GisClassName(a) == GisClassName(b);
}

// True when the object is exactly of class C; an object of a descendant gives False.
template <typename C, typename T>
bool GisIsExactClass(const T &object)
{
  return typeid(object) == typeid(C);
}
