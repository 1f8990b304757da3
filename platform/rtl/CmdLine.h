#pragma once

#include <QString>
#include <QStringList>

// Whether the command line holds the switch: an argument that is the name after a "-" or a "/",
// compared without regard to case. The first item of the list is the program and never a switch.
bool FindCmdLineSwitch(const QStringList &arguments, const QString &name);
