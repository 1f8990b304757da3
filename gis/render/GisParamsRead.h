#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisParamsCodecs.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TGIS_Bitmap;
class TGIS_Ini;
class TGIS_ParamsField;
class TGIS_SymbolAbstract;

// A value codec: how one value type is read from and written to its stored text.
template <typename T>
struct TGIS_ParamsCodec
{
  T (*Parse)(const QString &text, T defaultValue);
  QString (*Format)(T value);
};

inline constexpr TGIS_ParamsCodec<int32_t> GisParamsCodecInteger{ParseParamInteger, FormatParamInteger};
inline constexpr TGIS_ParamsCodec<double> GisParamsCodecFloat{ParseParamFloat, FormatParamFloat};
inline constexpr TGIS_ParamsCodec<bool> GisParamsCodecBoolean{ParseParamBoolean, FormatParamBoolean};
inline constexpr TGIS_ParamsCodec<TColor> GisParamsCodecColor{ParseParamColor, FormatParamColor};
inline constexpr TGIS_ParamsCodec<TPenStyle> GisParamsCodecPen{ParseParamPen, FormatParamPen};
inline constexpr TGIS_ParamsCodec<TBrushStyle> GisParamsCodecPattern{ParseParamPattern, FormatParamPattern};
inline constexpr TGIS_ParamsCodec<TGIS_MarkerStyle> GisParamsCodecMarker{ParseParamMarker, FormatParamMarker};
inline constexpr TGIS_ParamsCodec<TGIS_LabelPositions> GisParamsCodecPosition{ParseParamPosition,
                                                                              FormatParamPosition};
inline constexpr TGIS_ParamsCodec<TGIS_LabelAlignment> GisParamsCodecAlignment{ParseParamAlignment,
                                                                               FormatParamAlignment};
inline constexpr TGIS_ParamsCodec<TGIS_ChartStyle> GisParamsCodecChart{ParseParamChart, FormatParamChart};
inline constexpr TGIS_ParamsCodec<TGIS_3DGroundType> GisParamsCodecGround{ParseParamGround, FormatParamGround};
inline constexpr TGIS_ParamsCodec<TGIS_3DBasementType> GisParamsCodecBasement{ParseParamBasement,
                                                                              FormatParamBasement};

// Deferred readers: one per key, collected while a section is read and applied when the outermost
// read ends, with the key's stored text.
class T_read
{
public:
  virtual ~T_read() = default;
  virtual void Read(const QString &name, const QString &value) = 0;
  // True for readers of files (symbols, pictures): a value with a file extension reaches them made
  // absolute against the INI's folder.
  virtual bool ReadsPath() const { return false; }
};

// A value read through its codec, the property's value when the reader was made as default.
template <typename T>
class T_readValue : public T_read
{
public:
  T_readValue(TGIS_ParamsCodec<T> codec, std::function<void(T)> fn, T def)
    : codec(codec), fn(std::move(fn)), def(def)
  {
  }
  void Read(const QString &, const QString &value) override { fn(codec.Parse(value, def)); }

private:
  TGIS_ParamsCodec<T> codec;
  std::function<void(T)> fn;
  T def;
};

using T_readFloat = T_readValue<double>;
using T_readInteger = T_readValue<int32_t>;
using T_readColor = T_readValue<TColor>;
using T_readBoolean = T_readValue<bool>;
using T_readPen = T_readValue<TPenStyle>;
using T_readPattern = T_readValue<TBrushStyle>;
using T_readMarker = T_readValue<TGIS_MarkerStyle>;
using T_readPosition = T_readValue<TGIS_LabelPositions>;
using T_readAlignment = T_readValue<TGIS_LabelAlignment>;
using T_readChart = T_readValue<TGIS_ChartStyle>;
using T_readGround = T_readValue<TGIS_3DGroundType>;
using T_readBasement = T_readValue<TGIS_3DBasementType>;

// A string: an empty value clears the property, any other goes through the string codec.
class T_readString : public T_read
{
public:
  T_readString(std::function<void(const QString &)> fn, QString def) : fn(std::move(fn)), def(std::move(def)) {}
  void Read(const QString &name, const QString &value) override;

private:
  std::function<void(const QString &)> fn;
  QString def;
};

// A shared symbol by name (its value already resolved against the INI's folder).
class T_readSymbol : public T_read
{
public:
  T_readSymbol(std::function<void(TGIS_SymbolAbstract *)> fn, TGIS_SymbolAbstract *def) : fn(std::move(fn)), def(def) {}
  void Read(const QString &name, const QString &value) override;
  bool ReadsPath() const override { return true; }

private:
  std::function<void(TGIS_SymbolAbstract *)> fn;
  TGIS_SymbolAbstract *def;
};

// A picture by file (its value already resolved): an empty value clears the picture, one that does
// not load keeps the present one.
class T_readBitmapSafe : public T_read
{
public:
  explicit T_readBitmapSafe(std::function<void(const TGIS_Bitmap *)> fn) : fn(std::move(fn)) {}
  void Read(const QString &name, const QString &value) override;
  bool ReadsPath() const override { return true; }

private:
  std::function<void(const TGIS_Bitmap *)> fn;
};

// A field-driven triple, registered under its ".Field" key and read whole when that key is present.
class T_readField : public T_read
{
public:
  T_readField(TGIS_Ini &ini, TGIS_ParamsField *prm) : ini(ini), prm(prm), def(prm) {}
  void Read(const QString &name, const QString &value) override;

private:
  TGIS_Ini &ini;
  TGIS_ParamsField *prm;
  const TGIS_ParamsField *def;
};

// Opens a deferred read on the INI (the collection of readers; nested reads share it).
void GisParamsReadBegin(TGIS_Ini &ini);
// Closes one level; the outermost applies the collected readers, in the order they were added, to
// the INI's current section, then frees them. The collection is gone and the level 0 afterwards even
// when a setter raises.
void GisParamsReadEnd(TGIS_Ini &ini);
// Adds a reader for the key (replacing one added for the same key) to the open read.
void GisParamsReadAdd(TGIS_Ini &ini, const QString &key, std::unique_ptr<T_read> reader);

// The read bracket as a scope: Begin at construction, End through Close; a scope left by an
// exception drops the readers and sets the level to 0, so the next read starts clean.
class TGIS_ParamsReadScope
{
public:
  explicit TGIS_ParamsReadScope(TGIS_Ini &ini);
  ~TGIS_ParamsReadScope();
  TGIS_ParamsReadScope(const TGIS_ParamsReadScope &) = delete;
  TGIS_ParamsReadScope &operator=(const TGIS_ParamsReadScope &) = delete;
  void Close();

private:
  TGIS_Ini &ini;
  bool closed = false;
};

// A read of one object's keys in a bracket of its own (nested in any bracket already open).
template <typename Describe>
void GisParamsReadKeys(TGIS_Ini &ini, Describe describe);

// One description of a params object's keys serves both directions: while reading, each key
// registers a deferred reader bound to the setter (the present value as default); while writing,
// the value is written against the reference value (deleted when equal, unless WriteFull).
class TGIS_ParamsKeys
{
public:
  enum TMode { Reading, Writing };
  TGIS_ParamsKeys(TGIS_Ini &ini, TMode mode) : ini(ini), mode(mode) {}

  TGIS_Ini &Ini() const { return ini; }
  bool IsReading() const { return mode == Reading; }

  template <typename T>
  void Value(const QString &key, const TGIS_ParamsCodec<T> &codec, T value, T reference, std::function<void(T)> set)
  {
    if (mode == Reading)
      Register(key, std::make_unique<T_readValue<T>>(codec, std::move(set), value));
    else
      WriteText(key, codec.Format(value), codec.Format(reference));
  }
  void String(const QString &key, const QString &value, const QString &reference,
              std::function<void(const QString &)> set);
  void Symbol(const QString &key, TGIS_SymbolAbstract *value, TGIS_SymbolAbstract *reference,
              std::function<void(TGIS_SymbolAbstract *)> set);
  void Bitmap(const QString &key, const TGIS_Bitmap *value, const TGIS_Bitmap *reference,
              std::function<void(const TGIS_Bitmap *)> set);
  void Field(const QString &key, TGIS_ParamsField *value, const TGIS_ParamsField *reference);

private:
  void Register(const QString &key, std::unique_ptr<T_read> reader);
  void WriteText(const QString &key, const QString &value, const QString &reference);

  TGIS_Ini &ini;
  TMode mode;
};

template <typename Describe>
void GisParamsReadKeys(TGIS_Ini &ini, Describe describe)
{
  TGIS_ParamsReadScope scope(ini);
  TGIS_ParamsKeys keys(ini, TGIS_ParamsKeys::Reading);
  describe(keys);
  scope.Close();
}

// The shared symbol of that name from the process-wide symbol list; "nil" gives the default.
TGIS_SymbolAbstract *ParseParamSymbol(const QString &text, TGIS_SymbolAbstract *defaultValue);
