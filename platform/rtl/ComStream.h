#pragma once

#include "platform/rtl/Exception.h"

#include <cstdint>

// What stands in for the COM stream interface: its result codes, its status record and the
// error raised for a failing result. The streams themselves are QIODevice objects.

using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
inline constexpr HRESULT STG_E_SEEKERROR = static_cast<HRESULT>(0x80030019u);
inline constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
inline constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);

// Kinds of storage element and lock kinds of the status record.
inline constexpr uint32_t STGTY_STREAM = 2;
inline constexpr uint32_t LOCK_WRITE = 1;

// Flags of Stat: whether the name is wanted.
inline constexpr uint32_t STATFLAG_DEFAULT = 0;
inline constexpr uint32_t STATFLAG_NONAME = 1;

// A point in time as 100-nanosecond intervals since 1601-01-01 00:00.
struct TFileTime
{
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};

// The status record of a storage element. Its size follows the width of the name pointer
// (72 bytes with 32-bit pointers, 80 with 64-bit ones).
struct TStatStg
{
  char16_t *pwcsName;
  uint32_t dwType;
  uint64_t cbSize;
  TFileTime mtime;
  TFileTime ctime;
  TFileTime atime;
  uint32_t grfMode;
  uint32_t grfLocksSupported;
  uint8_t clsid[16];
  uint32_t grfStateBits;
  uint32_t reserved;
};

// A COM call that answered a failing result code.
class EOleSysError : public Exception
{
public:
  EOleSysError(const QString &message, HRESULT errorCode) : Exception(message), ErrorCode(errorCode) {}

  HRESULT ErrorCode;
};
