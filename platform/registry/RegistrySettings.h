#pragma once

#include <QString>

#include <memory>

class QSettings;

// The store of the program's registry keys: an INI file "Kelvo/<program>.ini" under the user's
// XDG config folder, whose groups follow the key path below the program's key (such as
// "Settings/Client/MainForm"). Values missing there are read from the same file under the
// system's XDG config folders, where a deployment can set them for every user.
std::unique_ptr<QSettings> OpenRegistrySettings(const QString &programName);
