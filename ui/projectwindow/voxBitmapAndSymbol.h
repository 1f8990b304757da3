#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class TGIS_LayerAbstract;
class TvoxProjectSettingsDataModul;

// The pictures and symbols a layer configuration names from the program database's table
// voxBitmapAndSymbol: the key "vox" + a style parameter (voxArea.Bitmap=forest.png) names a row by
// its ExtID ("forest") whose Resource is the file's content. Every problem is shown and logged per
// parameter; the layer then keeps its other styles.

// Applies the resources the configuration text names to the vector layer (its own sections and
// those of its sub-layers), each read from the database through AData with its own connection.
// A text that cannot be walked is "Error: Configuration error. Please see the event log!".
void ApplyConfigurationBitmapsAndSymbols(TGIS_LayerAbstract &ALayer, const QString &AConfiguration,
                                         TvoxProjectSettingsDataModul &AData, const QString &ADBFileName);

// Raises when the text is no INI text: lines before the first section, or lines in a section that
// are neither a key nor a comment.
void CheckConfigurationText(const QString &AConfiguration);

// A picture of the database decoded into a bitmap without transparency (drawn over white). A
// picture larger than 8192 x 8192 pixels, or one that would take more than 64 MB decoded, is
// refused before it is decoded; every refusal raises with its reason.
QImage DecodeResourceBitmap(const QByteArray &AContent);
