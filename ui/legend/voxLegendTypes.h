#pragma once

#include <functional>

class QObject;
class QTreeWidgetItem;
class TGIS_LayerAbstract;

// How a legend cell behaves for the item of its row.
enum TCellTypeEx { cteEnabledText, cteDisabledText, cteEnabledBoolean, cteDisabledBoolean, cteDisabledEmpty };

// What a value row shows: a grid zone or a section that is not a vector one, or a vector
// section's marker, line, area, chart or label look.
enum TLegendValueType { lvtUnknown, lvtPixel, lvtMarker, lvtLine, lvtArea, lvtChart, lvtLabel };

// Whether the layer-properties dialog may be opened: for every layer, never, or as the host
// answers per layer.
enum TAllowToSetLayerProperties { aslpAllowed, aslpDisallowed, aslpPerLayerControlled };

enum TvoxControlLegendMode { clmControlLegendModeLayers, clmControlLegendModeGroups };

// Whether the children of a node carry check boxes.
enum TvoxNodeCheckGroupType { ncgNone, ncgCheckGroup };

// The legend's eight built-in columns by position.
enum TvoxBuiltInColumn {
  bicCaption,
  bicName,
  bicPath,
  bicCoordinateSystem,
  bicIncludeInLegend,
  bicSectionVisible,
  bicLabelVisible,
  bicAllowToSetLayerPropertiesPerLayer,
};
inline constexpr int BuiltInColumnCount = 8;

using TvoxGISLayerEvent = std::function<void(QObject *Sender, TGIS_LayerAbstract *ALayer)>;
using TvoxLegendNotifyEvent = std::function<void(QObject *Sender)>;
using TvoxGISControlLegendAfterAddLayerEvent =
    std::function<void(QObject *Sender, TGIS_LayerAbstract *ALayer, QTreeWidgetItem *ANode)>;
using TvoxGISControlLegendAfterAddNodeEvent = std::function<void(QObject *Sender, QTreeWidgetItem *ANode)>;
// The handler must assign AValue; ADefault is what the legend assumes without a handler.
using TvoxGISControlLegendGetAllowToSetLayerPropertiesForLayerEvent =
    std::function<void(QObject *Sender, TGIS_LayerAbstract *ALayer, bool &AValue, bool ADefault)>;
using TvoxGISControlLegendSetAllowToSetLayerPropertiesForLayerEvent =
    std::function<void(QObject *Sender, TGIS_LayerAbstract *ALayer, bool AValue)>;
