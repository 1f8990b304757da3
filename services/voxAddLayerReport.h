#pragma once

#include <QString>

#include <exception>

// How the adding operations tell the reader that a layer could not be added. A layer is named by
// the display form of its path with every secret masked, since an SQL or web layer's path may be
// a connector carrying a password; the layer's own path is never changed.

// The text that names a layer path in messages and log lines.
QString voxLayerPathForMessage(const QString &APath);

// "Can't add layer '<path>'!" in a box, logged with ALogSuffix behind it (" - Unknown type",
// " (<message>)", or nothing): a warning when AWarningOnly, else an error.
void voxReportCantAddLayer(const QString &APath, const QString &ALogSuffix, bool AWarningOnly);

// The same for a web service address, as an error whose box also gives the reason the log has: a
// service that does not answer leaves nothing else for the reader to look at.
void voxReportCantAddWebServiceLayer(const QString &AAddress, const QString &ALogSuffix);

// The log suffixes of the two usual causes: no layer kind takes the path, and a failure (its
// message in parentheses).
QString voxUnknownTypeSuffix();
QString voxExceptionSuffix(const std::exception &AError);
