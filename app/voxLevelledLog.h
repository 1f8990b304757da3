#pragma once

#include "app/voxEventTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The named logging calls of a logger whose entries carry an event identifier and a category.
// Each passes its text (or lines) on to the logger's LogMessage(text, messageId, eventType,
// category) with the kind its name gives, so the kinds are spelled out in one place.
template <typename Logger>
class TvoxLevelledLog
{
public:
  void LogErrorMessage(const QString &message, uint32_t messageId = 1, uint16_t category = 0)
  {
    Self().LogMessage(message, messageId, etError, category);
  }
  void LogErrorMessage(const QStringList &messages, uint32_t messageId = 1, uint16_t category = 0)
  {
    Self().LogMessage(messages, messageId, etError, category);
  }
  void LogWarningMessage(const QString &message, uint32_t messageId = 1, uint16_t category = 0)
  {
    Self().LogMessage(message, messageId, etWarning, category);
  }
  void LogWarningMessage(const QStringList &messages, uint32_t messageId = 1, uint16_t category = 0)
  {
    Self().LogMessage(messages, messageId, etWarning, category);
  }
  void LogInformationMessage(const QString &message, uint32_t messageId = 1, uint16_t category = 0)
  {
    Self().LogMessage(message, messageId, etInformation, category);
  }
  void LogInformationMessage(const QStringList &messages, uint32_t messageId = 1, uint16_t category = 0)
  {
    Self().LogMessage(messages, messageId, etInformation, category);
  }

protected:
  TvoxLevelledLog() = default;
  ~TvoxLevelledLog() = default;

private:
  Logger &Self() { return static_cast<Logger &>(*this); }
};
