#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The JSON object model of the program's documents: an ordered tree that keeps what a project
// document needs and the common object models lose. An object is an ordered list of pairs whose
// names may repeat; a number keeps its text exactly as written (12.50 stays 12.50); strings are
// UTF-16 code units, lone surrogates included.
//
// Every value knows its kind, so tests and casts need no run-time type information. A number is
// also a string (TJSONNumber derives from TJSONString), as the pair operations expect: a number
// passes wherever a string is asked for.

enum class TJSONKind : std::uint8_t { Object, Array, String, Number, True, False, Null };

class TJSONObject;
class TJSONArray;
class TJSONString;

// A value or a pair: what the text writers accept.
class TJSONAncestor
{
public:
  TJSONAncestor(const TJSONAncestor &) = delete;
  TJSONAncestor &operator=(const TJSONAncestor &) = delete;
  virtual ~TJSONAncestor();

  // A pair is no value: it stands only inside an object.
  bool IsPair() const { return FIsPair; }

protected:
  explicit TJSONAncestor(bool isPair) : FIsPair(isPair) {}
  TJSONAncestor(TJSONAncestor &&) = default;
  TJSONAncestor &operator=(TJSONAncestor &&) = default;

private:
  bool FIsPair;
};

class TJSONValue : public TJSONAncestor
{
public:
  TJSONKind Kind() const { return FKind; }

  bool IsObject() const { return FKind == TJSONKind::Object; }
  bool IsArray() const { return FKind == TJSONKind::Array; }
  // A string or a number.
  bool IsString() const { return FKind == TJSONKind::String || FKind == TJSONKind::Number; }
  bool IsNumber() const { return FKind == TJSONKind::Number; }

  // The value itself when it is of that kind, else nullptr.
  TJSONObject *AsObject();
  const TJSONObject *AsObject() const;
  TJSONArray *AsArray();
  const TJSONArray *AsArray() const;
  TJSONString *AsString();
  const TJSONString *AsString() const;

  // Whether the value may stand where the template asks for a value of its kind: the same kind,
  // or a number where the template is a string.
  bool FitsKindOf(const TJSONValue &templateValue) const;

  // A deep copy.
  virtual std::unique_ptr<TJSONValue> Clone() const = 0;

protected:
  explicit TJSONValue(TJSONKind kind) : TJSONAncestor(false), FKind(kind) {}

private:
  TJSONKind FKind;
};

class TJSONString : public TJSONValue
{
public:
  explicit TJSONString(QString value = QString()) : TJSONValue(TJSONKind::String), FValue(std::move(value)) {}

  // The string's text; for a number the number text as written.
  const QString &Value() const { return FValue; }

  std::unique_ptr<TJSONValue> Clone() const override;

protected:
  TJSONString(TJSONKind kind, QString value) : TJSONValue(kind), FValue(std::move(value)) {}

private:
  QString FValue;
};

// A number; its text is kept as the parser read it (valid JSON number grammar).
class TJSONNumber : public TJSONString
{
public:
  explicit TJSONNumber(QString text) : TJSONString(TJSONKind::Number, std::move(text)) {}

  double AsDouble() const { return Value().toDouble(); }

  std::unique_ptr<TJSONValue> Clone() const override;
};

class TJSONTrue : public TJSONValue
{
public:
  TJSONTrue() : TJSONValue(TJSONKind::True) {}
  std::unique_ptr<TJSONValue> Clone() const override;
};

class TJSONFalse : public TJSONValue
{
public:
  TJSONFalse() : TJSONValue(TJSONKind::False) {}
  std::unique_ptr<TJSONValue> Clone() const override;
};

class TJSONNull : public TJSONValue
{
public:
  TJSONNull() : TJSONValue(TJSONKind::Null) {}
  std::unique_ptr<TJSONValue> Clone() const override;
};

class TJSONArray : public TJSONValue
{
public:
  TJSONArray() : TJSONValue(TJSONKind::Array) {}

  qsizetype Count() const { return qsizetype(FElements.size()); }
  TJSONValue *Items(qsizetype index) { return FElements[size_t(index)].get(); }
  const TJSONValue *Items(qsizetype index) const { return FElements[size_t(index)].get(); }

  TJSONValue *Add(std::unique_ptr<TJSONValue> value);

  std::unique_ptr<TJSONValue> Clone() const override;

private:
  std::vector<std::unique_ptr<TJSONValue>> FElements;
};

// A name and the value it holds; the value is owned.
class TJSONPair : public TJSONAncestor
{
public:
  TJSONPair(QString name, std::unique_ptr<TJSONValue> value)
      : TJSONAncestor(true), FName(std::move(name)), FValue(std::move(value))
  {
  }
  TJSONPair(TJSONPair &&) = default;
  TJSONPair &operator=(TJSONPair &&) = default;

  const QString &Name() const { return FName; }
  TJSONValue *Value() { return FValue.get(); }
  const TJSONValue *Value() const { return FValue.get(); }

private:
  QString FName;
  std::unique_ptr<TJSONValue> FValue;
};

class TJSONObject : public TJSONValue
{
public:
  TJSONObject() : TJSONValue(TJSONKind::Object) {}

  qsizetype Count() const { return qsizetype(FPairs.size()); }
  TJSONPair &Pairs(qsizetype index) { return FPairs[size_t(index)]; }
  const TJSONPair &Pairs(qsizetype index) const { return FPairs[size_t(index)]; }

  // Appends a pair at the end (names may repeat) and returns its value.
  TJSONValue *AddPair(QString name, std::unique_ptr<TJSONValue> value);
  // Removes and frees the pair at the index.
  void RemovePair(qsizetype index);
  // Removes and frees every pair.
  void Clear() { FPairs.clear(); }

  std::unique_ptr<TJSONValue> Clone() const override;

  std::vector<TJSONPair>::iterator begin() { return FPairs.begin(); }
  std::vector<TJSONPair>::iterator end() { return FPairs.end(); }
  std::vector<TJSONPair>::const_iterator begin() const { return FPairs.begin(); }
  std::vector<TJSONPair>::const_iterator end() const { return FPairs.end(); }

private:
  std::vector<TJSONPair> FPairs;
};
