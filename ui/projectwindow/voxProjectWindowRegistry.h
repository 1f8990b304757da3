#pragma once

#include <QList>

class TvoxProjectSettingsForm;

// The project windows of the main window that are alive, in the order they were made; the
// look-ups by project identifier, file name and noname number walk it.
QList<TvoxProjectSettingsForm *> &voxProjectWindowRegistry();
