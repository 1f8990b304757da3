#pragma once

#include <QString>

// Names and texts the project window's parts share: the sections of a map's or view's settings
// and the messages several commands give.
inline const QString voxClientSection = QStringLiteral("Client");
inline const QString voxCommonSection = QStringLiteral("Common");
inline const QString voxMissingProjectFileText = QStringLiteral("Missing project file!");
inline const QString voxCoordinateSystemErrorBox =
    QStringLiteral("Can't change coordinate system, because an exception occurred. Please see the event log!");
inline const QString voxCoordinateSystemErrorLog =
    QStringLiteral("Can't change coordinate system, because an exception occurred: ");
