/*
 * Builds the QSettings object for one program's INI file and hands its ownership to the caller.
 */
#include "platform/registry/RegistrySettings.h"

#include <QSettings>

std::unique_ptr<QSettings> OpenRegistrySettings(const QString &programName)
{
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvo"),
                                     programName);
}
