#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <type_traits>

// One argument of Format: an integer, a float, a text or a boolean (which no conversion
// accepts, as in Delphi, so it always gives the format error).
class TVarRec
{
public:
  enum Kind { vtInteger, vtFloat, vtString, vtBoolean };

  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  TVarRec(T value) : FKind(vtInteger), FInteger(int64_t(value)) {}
  TVarRec(bool value) : FKind(vtBoolean), FInteger(value ? 1 : 0) {}
  TVarRec(double value) : FKind(vtFloat), FFloat(value) {}
  TVarRec(float value) : FKind(vtFloat), FFloat(value) {}
  TVarRec(const QString &value) : FKind(vtString), FString(&value) {}
  TVarRec(const char *value) = delete;  // say QStringLiteral: the text must outlive the call

  Kind VKind() const { return FKind; }
  int64_t VInteger() const { return FInteger; }
  double VFloat() const { return FFloat; }
  const QString &VString() const { return *FString; }

private:
  Kind FKind;
  int64_t FInteger = 0;
  double FFloat = 0;
  const QString *FString = nullptr;
};

// Delphi's Format: "%" ["index:"] ["-"] [width] ["." precision] type, with the types
// d u x e f g n s and "%%"; width and precision may be "*" (taken from the arguments).
// %d pads its digits to the precision after the sign ("%.3d" of -5 is "-005"); %f and %n
// default to two decimals; %e writes "d.ddd...E+ddd" with precision digits (15 by
// default); %g is the general number form; %s cuts the text to the precision.
// A conversion that does not fit its argument, or a missing argument, raises EConvertError.
// Numbers use "." as decimal and "," as thousand separator: stored texts never depend on
// the locale.
QString Format(const QString &format, std::initializer_list<TVarRec> args);
QString Format(const QString &format, const TVarRec *args, qsizetype count);
