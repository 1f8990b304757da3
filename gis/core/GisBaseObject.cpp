#include "gis/core/GisBaseObject.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>

namespace {
// Constant-initialised, so objects made during static initialisation already draw from it.
std::atomic<uint64_t> LastBaseObjectSerial{0};
} // namespace

TGIS_Object::~TGIS_Object() = default;

TGIS_BaseObject::TGIS_BaseObject()
    : FSerial(LastBaseObjectSerial.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

TGIS_BaseObject::~TGIS_BaseObject() = default;

QString GisClassName(const std::type_info &type)
{
  int status = 0;
  char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  if (status != 0 || !demangled)
    return QString::fromLatin1(type.name());
  const QString name = QString::fromLatin1(demangled);
  std::free(demangled);
  return name;
}
