// The "Can't add layer" reports of the adding operations.

#include "services/voxAddLayerReport.h"

#include "app/voxAppHelper.h"
#include "gis/core/GisLayerPaths.h"
#include "platform/rtl/Exception.h"
#include "platform/security/SecretMasking.h"

QString voxLayerPathForMessage(const QString &APath)
{
  // Masking comes last, so it works on the very text that is returned.
  return MaskSecrets(GisPathForDisplay(APath));
}

namespace {

QString cantAddLayerMessage(const QString &APath)
{
  return QStringLiteral("Can't add layer '") + voxLayerPathForMessage(APath) + QStringLiteral("'!");
}

} // namespace

void voxReportCantAddLayer(const QString &APath, const QString &ALogSuffix, bool AWarningOnly)
{
  // The box shows this text alone and the suffix goes only to the log: for a path displayed as
  // roads, the log line reads "Can't add layer 'roads'! - Unknown type".
  const QString message = cantAddLayerMessage(APath);
  // The log suffix may quote an exception, which can repeat the path it failed on.
  const QString logText = message + MaskSecrets(ALogSuffix);
  if (AWarningOnly)
    voxAppHelper().ShowAndLogWarningMessage(message, logText, 1, 0);
  else
    voxAppHelper().ShowAndLogErrorMessage(message, logText, 1, 0);
}

void voxReportCantAddWebServiceLayer(const QString &AAddress, const QString &ALogSuffix)
{
  // The reason is shown in the box as well, so the masked suffix is part of the one text used for
  // both.
  const QString text = cantAddLayerMessage(AAddress) + MaskSecrets(ALogSuffix);
  voxAppHelper().ShowAndLogErrorMessage(text, text, 1, 0);
}

QString voxUnknownTypeSuffix()
{
  return QStringLiteral(" - Unknown type");
}

QString voxExceptionSuffix(const std::exception &AError)
{
  // The pointer form of the cast gives null for a foreign exception, whose what() is then read in
  // the local 8-bit encoding. The message is not masked here; the report functions do that.
  const auto *own = dynamic_cast<const Exception *>(&AError);
  const QString message = own ? own->Message() : QString::fromLocal8Bit(AError.what());
  return QStringLiteral(" (") + message + QStringLiteral(")");
}
