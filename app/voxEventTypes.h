/*
 * Defines the kinds of log entries and a small set of them, stored as one bit per kind and usable
 * in constant expressions.
 */
#pragma once

#include <cstdint>
#include <initializer_list>

// The kinds of log entries.
enum TvoxEventType { etDebug, etInformation, etWarning, etError };

// A set of kinds.
class TvoxEventTypes
{
public:
  constexpr TvoxEventTypes() = default;
  constexpr TvoxEventTypes(std::initializer_list<TvoxEventType> types)
  {
    for (TvoxEventType type : types)
      FBits |= Bit(type);
  }
  static constexpr TvoxEventTypes All() { return {etDebug, etInformation, etWarning, etError}; }

  constexpr bool Contains(TvoxEventType type) const { return (FBits & Bit(type)) != 0; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr bool operator==(const TvoxEventTypes &other) const = default;

private:
  // The set {etDebug, etError} has bits 1 and 8, so FBits is 9; Contains(etWarning) tests bit 4
  // and gives false. The byte has room for eight kinds.
  static constexpr uint8_t Bit(TvoxEventType type) { return uint8_t(1u << type); }
  uint8_t FBits = 0;
};
