#pragma once

#include <QString>

#include <cstdint>

// Section names of configuration and project texts.
inline const QString GIS_INI_LAYER_HEADER = QStringLiteral("VarovEDE Layer");
inline const QString GIS_INI_GROUP_HEADER = QStringLiteral("VarovEDE Group");
inline const QString GIS_INI_PROJECT_HEADER = QStringLiteral("VarovEDE");
inline const QString GIS_INI_HIERARCHY_HEADER = QStringLiteral("VarovEDE Hierarchy");

// The first family number that names no section (and gives the empty section name).
inline constexpr int32_t GIS_INI_NO_SECTION = 1000000;
