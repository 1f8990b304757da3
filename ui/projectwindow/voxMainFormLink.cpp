/*
 * Turns whatever a command throws into one logged line; the second handler covers thrown values
 * that are no std::exception and so carry no message.
 */
#include "ui/projectwindow/voxMainFormLink.h"

#include "app/voxAppHelper.h"

void RunLoggingFailure(const std::function<void()> &AOperation)
{
  try {
    AOperation();
  } catch (const std::exception &error) {
    voxAppHelper().LogErrorMessage(QStringLiteral("Command failed: ") + ExceptionMessage(error));
  } catch (...) {
    voxAppHelper().LogErrorMessage(QStringLiteral("Command failed: unknown error."));
  }
}
