#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>

// Collects the Qt log messages of one category while it lives (warnings and above by default), so
// that a test can check what was logged instead of letting it reach the console:
//
//   CapturedMessages log("carteva.gis");
//   ... EXPECT_EQ(log.Messages().size(), 1);
class CapturedMessages
{
public:
  explicit CapturedMessages(const char *category, QtMsgType least = QtWarningMsg)
      : FCategory(category), FLeast(least)
  {
    Active() = this;
    FPrevious = qInstallMessageHandler(&CapturedMessages::Handle);
  }

  ~CapturedMessages()
  {
    qInstallMessageHandler(FPrevious);
    Active() = nullptr;
  }

  CapturedMessages(const CapturedMessages &) = delete;
  CapturedMessages &operator=(const CapturedMessages &) = delete;

  QStringList Messages() const
  {
    const std::lock_guard<std::mutex> guard(FLock);
    return FMessages;
  }

private:
  static CapturedMessages *&Active()
  {
    static CapturedMessages *active = nullptr;
    return active;
  }

  static bool Severe(QtMsgType type, QtMsgType least)
  {
    // The message types are not ordered by severity: info comes after fatal.
    auto rank = [](QtMsgType t) {
      switch (t) {
      case QtDebugMsg: return 0;
      case QtInfoMsg: return 1;
      case QtWarningMsg: return 2;
      case QtCriticalMsg: return 3;
      default: return 4;
      }
    };
    return rank(type) >= rank(least);
  }

  static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
  {
    CapturedMessages *self = Active();
    if (self && context.category && self->FCategory == context.category) {
      if (Severe(type, self->FLeast)) {
        const std::lock_guard<std::mutex> guard(self->FLock);
        self->FMessages << message;
      }
      return;
    }
    if (self && self->FPrevious)
      self->FPrevious(type, context, message);
  }

  QByteArray FCategory;
  QtMsgType FLeast;
  QtMessageHandler FPrevious = nullptr;
  mutable std::mutex FLock;
  QStringList FMessages;
};
