#pragma once

#include "app/voxDesignStyle.h"
#include "gis/core/GisViewerTypes.h"
#include "project/voxOrvandelCartevaCommonUnit.h"

#include <QString>

// The stored texts of typed settings parameters: strings as they are, Booleans "True" and
// "False", integers in decimal, enumerations by their identifiers ("gisZoom", "mcdtNative",
// "dsAuto").

QString ParameterToText(const QString &AValue);
QString ParameterToText(bool AValue);
QString ParameterToText(int AValue);
QString ParameterToText(TGIS_ViewerMode AValue);
QString ParameterToText(TMapCoordinateDisplayType AValue);
QString ParameterToText(TDesignStyle AValue);

// The value of a stored text. Booleans: exactly "True" is True, any other text False. Integers:
// EConvertError for a text that is no integer. Enumerations: the identifier in any letter case;
// false, leaving the value alone, for a text that names none.
bool ParameterFromText(const QString &AText, QString &AValue);
bool ParameterFromText(const QString &AText, bool &AValue);
bool ParameterFromText(const QString &AText, int &AValue);
bool ParameterFromText(const QString &AText, TGIS_ViewerMode &AValue);
bool ParameterFromText(const QString &AText, TMapCoordinateDisplayType &AValue);
bool ParameterFromText(const QString &AText, TDesignStyle &AValue);
