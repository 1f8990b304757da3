#include "gis/core/GisBaseObject.h"

#include <cxxabi.h>

#include <cstdlib>

TGIS_Object::~TGIS_Object() = default;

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
