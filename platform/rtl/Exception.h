#pragma once

#include <QString>

#include <exception>
#include <string>

// The root of every failure the program raises: a message text and nothing else.
class Exception : public std::exception
{
public:
  explicit Exception(const QString &message);
  ~Exception() override;

  const QString &Message() const { return FMessage; }
  void SetMessage(const QString &message);

  const char *what() const noexcept override { return FUtf8.c_str(); }

private:
  QString FMessage;
  std::string FUtf8;
};

// A text that does not convert to the asked type, or a format that does not fit its arguments.
class EConvertError : public Exception
{
public:
  using Exception::Exception;
};

// The silent abort: ends the surrounding operation without a message to the user.
class EAbort : public Exception
{
public:
  EAbort();
  using Exception::Exception;
};

// A list index out of range, or a duplicate where a list forbids them.
class EListError : public Exception
{
public:
  using Exception::Exception;
  static EListError IndexOutOfBounds(qsizetype index);
  static EListError DuplicatesNotAllowed();
};

// Raises the silent abort.
[[noreturn]] void Abort();
