#include "gis/core/GisBaseObject.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>

namespace {
// Constant-initialised, so objects made during static initialisation already draw from it.
std::atomic<uint64_t> LastBaseObjectSerial{0};

// Each thread takes serials from the counter a block at a time, so that objects made one after
// another (a reader's stream of shapes) cost no atomic operation each: serials stay unique and
// rise on each thread, though not in the order threads make their objects.
constexpr uint64_t SerialBlockSize = 256;

struct TSerialBlock
{
  uint64_t Next = 0;
  uint64_t End = 0;
};

// Constant-initialised too.
thread_local TSerialBlock ThreadSerials;

uint64_t NextSerial()
{
  TSerialBlock &block = ThreadSerials;
  if (block.Next == block.End) {
    block.Next = LastBaseObjectSerial.fetch_add(SerialBlockSize, std::memory_order_relaxed) + 1;
    block.End = block.Next + SerialBlockSize;
  }
  return block.Next++;
}
} // namespace

TGIS_Object::~TGIS_Object() = default;

TGIS_BaseObject::TGIS_BaseObject() : FSerial(NextSerial()) {}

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
