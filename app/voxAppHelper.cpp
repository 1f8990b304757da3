/*
 * Builds the process-wide helper on first use and sends the program's log entries, message boxes
 * and instance-group notifications through it. Construction settles the program name first,
 * because the event logger is created under it, then makes the two loggers independently. The
 * ShowAndLog calls meet in one template that runs LogMessage, then ShowMessage and MessageDlg.
 * Failure reports take a separate path, LogFailure, which passes over a logger that raises. Group
 * membership hangs on FJoined: StartInstancesHandler sets it, StopInstancesHandler clears it, and
 * Instances() answers nullptr while it is false.
 */
#include "app/voxAppHelper.h"

#include "app/voxApplication.h"
#include "app/voxApplicationWindow.h"
#include "app/voxBasicFunctions.h"
#include "app/voxEventLogger.h"
#include "app/voxFileLogger.h"
#include "app/voxFileVersionInfo.h"
#include "app/voxMessageDialog.h"
#include "app/voxProgramFile.h"
#include "platform/registry/RegistrySettings.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QSettings>
#include <QThread>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

const QString DefaultDenomination = QStringLiteral("Carteva instance");
constexpr uint32_t OwnEventId = 1;
constexpr uint16_t OwnCategory = 0;

// Both voxAppHelper and FreeAppHelper work on this one static slot. After FreeAppHelper the slot
// is empty, so a later voxAppHelper() call makes a new helper instead of failing.
std::unique_ptr<TvoxAppHelper> &HelperSlot()
{
  static std::unique_ptr<TvoxAppHelper> helper;
  return helper;
}

// For the message "Disk full" and the class "EConvertError" this gives: Exception Message: 'Disk
// full', Exception Class: 'EConvertError'.
QString CreationFailureText(const QString &message, const QString &className)
{
  return Format(QStringLiteral("Exception Message: '%s', Exception Class: '%s'"), {message, className});
}

} // namespace

// Because std::exception is polymorphic, typeid on the reference names the class actually thrown,
// not the base. The demangled text is allocated with malloc, hence std::free, which also accepts
// the null left by a failed demangling; the mangled name is used then.
QString ExceptionClassName(const std::exception &error)
{
  const char *mangled = typeid(error).name();
  int status = 0;
  char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
  std::free(demangled);
  return name;
}

QString ExceptionMessage(const std::exception &error)
{
  if (const auto *own = dynamic_cast<const Exception *>(&error))
    return own->Message();
  return QString::fromLocal8Bit(error.what());
}

TvoxAppHelper &voxAppHelper()
{
  std::unique_ptr<TvoxAppHelper> &helper = HelperSlot();
  if (!helper)
    helper = std::make_unique<TvoxAppHelper>();
  return *helper;
}

void FreeAppHelper()
{
  HelperSlot().reset();
}

// Lives outside the helper so that it can be set while the constructor still runs, when the slot
// holds no helper yet, and so that it outlasts FreeAppHelper.
bool &voxAppHelperCreationFailed()
{
  static bool failed = false;
  return failed;
}

// The slot is filled only after this constructor returns, so code reached from here must not call
// voxAppHelper(): it would find the slot empty and start making a second helper.
TvoxAppHelper::TvoxAppHelper()
{
  FFileVersionInfo = std::make_unique<TvoxFileVersionInfo>();
  FOriginalProgramName = FFileVersionInfo->OriginalFilename();
  if (FOriginalProgramName.isEmpty())
    FOriginalProgramName = ActualExeName();

  FEvents = std::make_unique<TvoxAppEvents>();
  // The handler captures this; the helper owns FEvents.
  FEvents->OnException = [this](QObject *sender, const std::exception &error) {
    DefaultOnExceptionHandler(sender, error);
  };

  // A logger that cannot be made is left out; the last failure is the one reported.
  QString failure, failureClass;
  try {
    FEventLogger = std::make_unique<TvoxEventLogger>(FOriginalProgramName);
  } catch (const std::exception &error) {
    failure = ExceptionMessage(error);
    failureClass = ExceptionClassName(error);
  }
  try {
    FFileLogger = std::make_unique<TvoxFileLogger>();
  } catch (const std::exception &error) {
    failure = ExceptionMessage(error);
    failureClass = ExceptionClassName(error);
  }
  // Reported only after both attempts, so that a logger which was created can record why the other
  // one was not.
  if (!failure.isEmpty())
    InCreateExceptionHandler(failure, failureClass);

  // The group is joined by start-up; until then the GUID only names the program.
  FInstanceGuid = FOriginalProgramName;
}

// The group object can outlive the helper, and its activation callback captures this.
// StopInstancesHandler detaches it, so a late request does not reach a destroyed helper.
TvoxAppHelper::~TvoxAppHelper()
{
  StopInstancesHandler();
  OnInstanceCreated = nullptr;
  OnInstanceDestroyed = nullptr;
  OnUserMsg = nullptr;
}

bool TvoxAppHelper::AeroEnabled() const
{
  return IsLayeredSplashSupported();
}

uint16_t TvoxAppHelper::InstanceCount() const
{
  const TvoxAppInstances *instances = Instances();
  return instances ? uint16_t(instances->InstanceCount()) : 0;
}

void TvoxAppHelper::SetInstanceGuid(const QString &value)
{
  StartInstancesHandler(value, QString());
}

QString TvoxAppHelper::CompactInstanceGuid() const
{
  return CompactGUIDString(FInstanceGuid);
}

QString TvoxAppHelper::AESEncryptionMask() const
{
  return FAESEncryptionMask.isEmpty() ? ActualExeNameWoExt() : FAESEncryptionMask;
}

// Looks in the store named after the program file but falls back to the original program name, so
// the two can differ when the file is renamed. The result is only returned; AESEncryptionMask()
// changes once it is passed to SetAESEncryptionMask.
QString TvoxAppHelper::ConfiguredAESEncryptionMask() const
{
  const QString fallback = LowerCase(FOriginalProgramName);
  const std::unique_ptr<QSettings> settings = OpenRegistrySettings(ActualExeNameWoExt());
  const QString value = settings->value(QStringLiteral("Settings/Client/AESEncryptionMask")).toString();
  return value.isEmpty() ? fallback : value;
}

// GUIDs are compared without regard to case, so "{ab}" rejoins "{AB}". Starting again with the
// group already joined only renews the GUID and the callback; the denomination passed then is
// ignored. With no group and an empty GUID nothing happens.
void TvoxAppHelper::StartInstancesHandler(const QString &instanceGuid, const QString &denomination)
{
  TvoxAppInstances *instances = Instances();
  if (instances && instances->InstanceGuid().compare(instanceGuid, Qt::CaseInsensitive) != 0)
    throw EvoxAppInstanceException(QStringLiteral("AppInstances created with different instance Guid"));
  if (!instances && !instanceGuid.isEmpty()) {
    try {
      // When Join throws, instances stays nullptr and FJoined false, so the block that sets up the
      // callback below is skipped.
      instances = &TvoxAppInstances::Join(instanceGuid);
      FJoined = true;
      FDenomination = denomination.isEmpty() ? DefaultDenomination : denomination;
    } catch (const EvoxAppInstanceUnavailable &error) {
      // No group can be made and no instance answers: there is nothing to stand beside, so the
      // process goes on alone, and the log says why a later start will not find it.
      StopInstancesHandler();
      LogWarningMessage(error.Message() + QStringLiteral(". Running without an instance group."));
    } catch (const Exception &) {
      // A start that can neither reach the group nor take its place must not run as a second
      // program beside the first: its caller reports why and ends it.
      StopInstancesHandler();
      throw;
    }
  }
  if (instances) {
    FInstanceGuid = instanceGuid;
    instances->OnActivationRequest = [this] {
      ActivateApplicationMainForm();
      bool handled = false;
      HandleInstanceMessage(TvoxInstanceMessage{3, TvoxAppInstances::ActivationMessage()}, handled);
    };
  }
}

// FInstanceGuid goes in by reference, so a failed join that clears it empties the parameter too;
// the other overload does not read it after that. Once StopInstancesHandler has run, the GUID is
// empty and this call does nothing.
void TvoxAppHelper::StartInstancesHandler()
{
  StartInstancesHandler(FInstanceGuid, QString());
}

// The callback has to be detached before FJoined falls, because Instances() returns nullptr from
// then on and the group could no longer be reached through it.
void TvoxAppHelper::StopInstancesHandler()
{
  if (TvoxAppInstances *instances = Instances())
    instances->OnActivationRequest = nullptr;
  FJoined = false;
  FInstanceGuid.clear();
}

// Without a group there is nobody to ask and the result is true, so true alone does not prove that
// another instance exists.
bool TvoxAppHelper::SwitchToPreviousInstance()
{
  TvoxAppInstances *instances = Instances();
  return !instances || instances->ActivateFirstInstance();
}

// std::exit still destroys static objects, the helper slot among them, but not the local objects
// of the calling functions.
void TvoxAppHelper::KillInstance()
{
  std::exit(0);
}

// An event that leaves handled alone yields false. Kind 4, or Kind 1 with no OnInstanceCreated
// set, yields true.
void TvoxAppHelper::HandleInstanceMessage(const TvoxInstanceMessage &message, bool &handled)
{
  handled = false;
  const TvoxInstanceMessageEvent *event = message.Kind == 1   ? &OnInstanceCreated
                                          : message.Kind == 2 ? &OnInstanceDestroyed
                                          : message.Kind == 3 ? &OnUserMsg
                                                              : nullptr;
  if (event && *event) {
    (*event)(message, handled);
    return;
  }
  handled = true;
}

TModalResult TvoxAppHelper::MessageDlg(const QString &dlgMessage, TMsgDlgType dlgType, TMsgDlgButtons buttons,
                                       int helpContext, TMsgDlgBtn defaultButton)
{
  CloseSplashWindow();
  return ShowClassicMessageDialog(dlgMessage, dlgType, buttons, helpContext, defaultButton);
}

// Event types other than error and warning show as information.
TModalResult TvoxAppHelper::ShowMessage(const QString &dlgMessage, TvoxEventType eventType)
{
  const TMsgDlgType dlgType = eventType == etError     ? mtError
                              : eventType == etWarning ? mtWarning
                                                       : mtInformation;
  return MessageDlg(dlgMessage, dlgType, mbClose, 0, mbClose);
}

TModalResult TvoxAppHelper::ShowErrorMessage(const QString &dlgMessage)
{
  return ShowMessage(dlgMessage, etError);
}

TModalResult TvoxAppHelper::ShowWarningMessage(const QString &dlgMessage)
{
  return ShowMessage(dlgMessage, etWarning);
}

TModalResult TvoxAppHelper::ShowInformationMessage(const QString &dlgMessage)
{
  return ShowMessage(dlgMessage, etInformation);
}

// Unlike LogFailure, this lets a logger's exception through to the caller, and the file logger is
// then not reached if the event logger raised it.
template <typename Text>
void TvoxAppHelper::LogMessage(const Text &text, uint32_t messageId, TvoxEventType eventType, uint16_t category)
{
  if (FEventLogger)
    FEventLogger->LogMessage(text, messageId, eventType, category);
  if (FFileLogger)
    FFileLogger->LogMessage(text, eventType);
}

// The named logging calls are inline and reach these from every caller.
template void TvoxAppHelper::LogMessage(const QString &, uint32_t, TvoxEventType, uint16_t);
// The template body is visible only here, so a further text type needs its own instantiation line.
template void TvoxAppHelper::LogMessage(const QStringList &, uint32_t, TvoxEventType, uint16_t);

// Logging comes first because the box returns only when it is answered; the entry is already
// written while it is open.
template <typename Text>
TModalResult TvoxAppHelper::ShowAndLog(const QString &dlgMessage, const Text &logText, TvoxEventType eventType,
                                       uint32_t messageId, uint16_t category)
{
  LogMessage(logText, messageId, eventType, category);
  return ShowMessage(dlgMessage, eventType);
}

TModalResult TvoxAppHelper::ShowAndLogErrorMessage(const QString &dlgMessage, const QString &logMessage,
                                                   uint32_t messageId, uint16_t category)
{
  return ShowAndLog(dlgMessage, logMessage, etError, messageId, category);
}

TModalResult TvoxAppHelper::ShowAndLogErrorMessage(const QString &dlgMessage, const QStringList &logMessages,
                                                   uint32_t messageId, uint16_t category)
{
  return ShowAndLog(dlgMessage, logMessages, etError, messageId, category);
}

TModalResult TvoxAppHelper::ShowAndLogWarningMessage(const QString &dlgMessage, const QString &logMessage,
                                                     uint32_t messageId, uint16_t category)
{
  return ShowAndLog(dlgMessage, logMessage, etWarning, messageId, category);
}

TModalResult TvoxAppHelper::ShowAndLogWarningMessage(const QString &dlgMessage, const QStringList &logMessages,
                                                     uint32_t messageId, uint16_t category)
{
  return ShowAndLog(dlgMessage, logMessages, etWarning, messageId, category);
}

TModalResult TvoxAppHelper::ShowAndLogInformationMessage(const QString &dlgMessage, const QString &logMessage,
                                                         uint32_t messageId, uint16_t category)
{
  return ShowAndLog(dlgMessage, logMessage, etInformation, messageId, category);
}

TModalResult TvoxAppHelper::ShowAndLogInformationMessage(const QString &dlgMessage, const QStringList &logMessages,
                                                         uint32_t messageId, uint16_t category)
{
  return ShowAndLog(dlgMessage, logMessages, etInformation, messageId, category);
}

void TvoxAppHelper::LogFailure(const QString &text)
{
  // A failure is being reported already; a logger failing as well has nobody left to tell.
  try {
    if (FFileLogger)
      FFileLogger->LogErrorMessage(text);
  } catch (const Exception &) {
  }
  try {
    if (FEventLogger)
      FEventLogger->LogErrorMessage(text, OwnEventId, OwnCategory);
  } catch (const Exception &) {
  }
}

// Called from the constructor, so it works through members and not through voxAppHelper(). The
// flag is set after the box closes, and during start-up, at loop level 0, it is the only signal to
// end.
void TvoxAppHelper::InCreateExceptionHandler(const QString &message, const QString &className)
{
  LogFailure(CreationFailureText(message, className));
  ShowErrorMessage(message);
  voxAppHelperCreationFailed() = true;
  // A running event loop is ended; before it runs, start-up reads the flag. (Asking a loop that
  // does not run yet to end would make every later modal loop return at once.)
  if (QThread::currentThread()->loopLevel() > 0)
    QCoreApplication::exit(1);
}

// Shows its box directly instead of through ShowMessage, so it has an OK button instead of Close
// and leaves the splash window alone.
void TvoxAppHelper::DefaultOnExceptionHandler(QObject *, const std::exception &error)
{
  const QString message = ExceptionMessage(error);
  LogFailure(CreationFailureText(message, ExceptionClassName(error)));
  ShowClassicMessageDialog(message, mtError, mbOK, 0, mbOK);
}
