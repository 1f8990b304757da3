#pragma once

#include <QtGlobal>

#include <cstdint>
#include <type_traits>

// Handles, raw bytes and small sets seen as their bits.

// True when the handle or pointer value is not 0.
template <typename T>
constexpr bool GisIsAssigned(T handle)
{
  if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
    return handle != nullptr;
  else
    return handle != 0;
}

// Copies count bytes from source + sourceOffset to destination + destinationOffset; the two
// ranges may overlap. Nothing for a count of 0 or less.
void GisMoveBytes(const void *source, qsizetype sourceOffset, void *destination, qsizetype destinationOffset,
                  qsizetype count);

namespace GisUtilsBitsImpl {

// The bits of an ordinal, an enumeration or a flag type (anything with toInt()).
template <typename T>
constexpr uint32_t BitsOf(T value)
{
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return uint32_t(value);
  else
    return uint32_t(value.toInt());
}

template <typename T>
constexpr T FromBits(uint32_t bits)
{
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return T(bits);
  else
    return T::fromInt(typename T::Int(bits));
}

} // namespace GisUtilsBitsImpl

// A set or ordinal seen as the other type with the same 8, 16 or 32 bits: GisCastSet16(set)
// gives the bits as a number, GisCastSet16<TSet>(bits) the set of those bits.
template <typename To = uint8_t, typename From>
constexpr To GisCastSet8(From value)
{
  return GisUtilsBitsImpl::FromBits<To>(GisUtilsBitsImpl::BitsOf(value) & 0xFFu);
}

template <typename To = uint16_t, typename From>
constexpr To GisCastSet16(From value)
{
  return GisUtilsBitsImpl::FromBits<To>(GisUtilsBitsImpl::BitsOf(value) & 0xFFFFu);
}

template <typename To = uint32_t, typename From>
constexpr To GisCastSet32(From value)
{
  return GisUtilsBitsImpl::FromBits<To>(GisUtilsBitsImpl::BitsOf(value));
}

// True when every element of the 16-bit set part is in whole.
template <typename Set>
constexpr bool GisSetIncludes16(Set part, Set whole)
{
  return (GisUtilsBitsImpl::BitsOf(part) & ~GisUtilsBitsImpl::BitsOf(whole) & 0xFFFFu) == 0;
}
