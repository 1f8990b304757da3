#pragma once

#include "app/voxAppInstances.h"
#include "app/voxEventTypes.h"
#include "app/voxLevelledLog.h"
#include "platform/vcl/Dialogs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class QObject;
class TvoxAppEvents;
class TvoxEventLogger;
class TvoxFileLogger;
class TvoxFileVersionInfo;

// A notification of the instance group: Kind 1 an instance started, 2 an instance ended,
// 3 a message from another instance (an activation request carries the activation message).
struct TvoxInstanceMessage
{
  int Kind = 0;
  QByteArray Data;
};

using TvoxInstanceMessageEvent = std::function<void(const TvoxInstanceMessage &message, bool &handled)>;

// The one process-wide object through which the program shows and logs its failures, warnings
// and notices, learns its names and version, and keeps itself to a single running instance.
// Reached through voxAppHelper(). Its own log entries carry event identifier 1 and category 0.
// The Log<Kind>Message calls (TvoxLevelledLog) log to the event log, then the log file (each
// when it exists); by default an entry carries event identifier 1 and category 0.
class TvoxAppHelper : public TvoxLevelledLog<TvoxAppHelper>
{
public:
  // Reads the version block, then creates the event logger (source OriginalProgramName) and the
  // file logger (default file). When a logger cannot be created it is left out, the reason is
  // logged by the other one and shown, and the creation failure flag is set.
  TvoxAppHelper();
  ~TvoxAppHelper();
  TvoxAppHelper(const TvoxAppHelper &) = delete;
  TvoxAppHelper &operator=(const TvoxAppHelper &) = delete;

  // The group this helper joined; nullptr before, after StopInstancesHandler, and once the
  // process left the group at shut-down.
  TvoxAppInstances *Instances() const { return FJoined ? TvoxAppInstances::Current() : nullptr; }
  uint16_t EnabledInstanceCount() const { return FEnabledInstanceCount; }
  void SetEnabledInstanceCount(uint16_t value) { FEnabledInstanceCount = value; }
  // The running instances of the group; 0 before it is joined.
  uint16_t InstanceCount() const;
  TvoxEventLogger *EventLogger() const { return FEventLogger.get(); }
  TvoxFileLogger *FileLogger() const { return FFileLogger.get(); }
  const TvoxFileVersionInfo *FileVersionInfo() const { return FFileVersionInfo.get(); }
  // The version block's OriginalFilename, else the program file's name.
  const QString &OriginalProgramName() const { return FOriginalProgramName; }
  const QString &InstanceGuid() const { return FInstanceGuid; }
  // Joins the instance group of the GUID (StartInstancesHandler with no denomination).
  void SetInstanceGuid(const QString &value);
  // InstanceGuid without "{", "}" and "-".
  QString CompactInstanceGuid() const;
  bool AeroEnabled() const;
  const QString &Denomination() const { return FDenomination; }

  // The pass phrase of the resource cipher: the stored text, else the program file's name
  // without extension.
  QString AESEncryptionMask() const;
  void SetAESEncryptionMask(const QString &value) { FAESEncryptionMask = value; }
  // The pass phrase a deployment configured: the setting "Settings/Client/AESEncryptionMask" of
  // the program's registry store, by default the lower-cased OriginalProgramName.
  QString ConfiguredAESEncryptionMask() const;

  TvoxInstanceMessageEvent OnInstanceCreated;
  TvoxInstanceMessageEvent OnInstanceDestroyed;
  TvoxInstanceMessageEvent OnUserMsg;

  // Joins the group of the GUID under the denomination (the built-in one when empty).
  // EvoxAppInstanceException "AppInstances created with different instance Guid" when a group
  // of another GUID was joined before; a group that cannot be reached or taken leaves the helper
  // without one and raises as TvoxAppInstances::Join does (EvoxAppInstanceBusy when its first
  // instance does not answer in time). Without arguments: InstanceGuid and the built-in
  // denomination.
  void StartInstancesHandler(const QString &instanceGuid, const QString &denomination);
  void StartInstancesHandler();
  // Forgets the group and clears InstanceGuid; the process stays in the group until it ends.
  void StopInstancesHandler();
  // Asks the group's first instance to bring its main window forward (here, when this is it);
  // false when the request could not be delivered (Instances()->ActivationError() says why).
  bool SwitchToPreviousInstance();
  // Ends the process at once with exit code 0.
  [[noreturn]] void KillInstance();
  // Passes an instance-group notification to its event; one without a kind's event is marked
  // handled and goes no further.
  void HandleInstanceMessage(const TvoxInstanceMessage &message, bool &handled);

  // Message boxes; each first closes the splash window. The Show... boxes have the single
  // button Close, which is the default.
  TModalResult MessageDlg(const QString &dlgMessage, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpContext,
                          TMsgDlgBtn defaultButton);
  TModalResult ShowErrorMessage(const QString &dlgMessage);
  TModalResult ShowWarningMessage(const QString &dlgMessage);
  TModalResult ShowInformationMessage(const QString &dlgMessage);

  // The log text (or lines) is logged, then the box text shown in a box of the same kind.
  TModalResult ShowAndLogErrorMessage(const QString &dlgMessage, const QString &logMessage, uint32_t messageId = 1,
                                      uint16_t category = 0);
  TModalResult ShowAndLogErrorMessage(const QString &dlgMessage, const QStringList &logMessages,
                                      uint32_t messageId = 1, uint16_t category = 0);
  TModalResult ShowAndLogWarningMessage(const QString &dlgMessage, const QString &logMessage, uint32_t messageId = 1,
                                        uint16_t category = 0);
  TModalResult ShowAndLogWarningMessage(const QString &dlgMessage, const QStringList &logMessages,
                                        uint32_t messageId = 1, uint16_t category = 0);
  TModalResult ShowAndLogInformationMessage(const QString &dlgMessage, const QString &logMessage,
                                            uint32_t messageId = 1, uint16_t category = 0);
  TModalResult ShowAndLogInformationMessage(const QString &dlgMessage, const QStringList &logMessages,
                                            uint32_t messageId = 1, uint16_t category = 0);

  // A failure while the helper was made: "Exception Message: '<message>', Exception Class:
  // '<class>'" is logged as an error, the message shown, the creation failure flag set and the
  // application asked to end.
  void InCreateExceptionHandler(const QString &message, const QString &className);
  // An error that escaped an event handler: logged in the same form, then shown.
  void DefaultOnExceptionHandler(QObject *sender, const std::exception &error);

private:
  // Logs a failure report as an error to the file logger, then the event logger, each when it
  // exists; a logger that fails is passed over.
  void LogFailure(const QString &text);
  friend class TvoxLevelledLog<TvoxAppHelper>;
  template <typename Text>
  void LogMessage(const Text &text, uint32_t messageId, TvoxEventType eventType, uint16_t category);
  // A box of the kind's dialog type with the single button Close.
  TModalResult ShowMessage(const QString &dlgMessage, TvoxEventType eventType);
  template <typename Text>
  TModalResult ShowAndLog(const QString &dlgMessage, const Text &logText, TvoxEventType eventType,
                          uint32_t messageId, uint16_t category);

  bool FJoined = false;
  std::unique_ptr<TvoxAppEvents> FEvents;
  uint16_t FEnabledInstanceCount = 65535;
  std::unique_ptr<TvoxEventLogger> FEventLogger;
  std::unique_ptr<TvoxFileLogger> FFileLogger;
  std::unique_ptr<TvoxFileVersionInfo> FFileVersionInfo;
  QString FOriginalProgramName;
  QString FInstanceGuid;
  QString FDenomination;
  QString FAESEncryptionMask;
};

// The helper, created on the first call.
TvoxAppHelper &voxAppHelper();
// Frees the helper at shut-down (before the application object goes).
void FreeAppHelper();
// Set when creating the helper failed; start-up then does nothing.
bool &voxAppHelperCreationFailed();

// The class name of an error, for log texts ("EConvertError").
QString ExceptionClassName(const std::exception &error);
// The message of an error: Message() of the program's own, what() of others.
QString ExceptionMessage(const std::exception &error);
