#pragma once

#include <QString>
#include <QStringList>

// Windows font faces named by the program's windows and stored texts, and the faces installed on
// Linux that stand in for them. Faces compare without regard to case, as Windows compares them.

// The stand-ins of the face, best first; empty for a face without an entry.
QStringList FontSubstitutes(const QString &face);

// The families to ask for when the face is wanted: the face itself, so that it is used where it
// is installed, then its stand-ins.
QStringList FontFamiliesFor(const QString &face);

// The installed family that stands for the face: the face itself when it is installed, else its
// first installed stand-in; empty when there is none. Needs a QGuiApplication.
QString InstalledFontFamily(const QString &face);
