#pragma once

#include <QString>

#include <memory>

class TCustomConnection;
class TGIS_LayerAbstract;
class TGIS_Viewer;
class TvoxOpenLayerFromSQLDialog;

// Adding a layer kept in the SQL layer stores: the store's open dialog and the layer made from
// the reader's choice.

// The open dialog ("Add layer...", every kind offered, "all" selected) set up for the caller's
// connection (an ADO one without a connection string first takes LastADOConnectionString) and
// shown. The dialog, holding the connection it listed the store over, when the reader chose a
// vector layer, an image store or a grid store; nullptr otherwise.
std::unique_ptr<TvoxOpenLayerFromSQLDialog> voxAskSQLStoreLayer(TCustomConnection *AConnection);

// The chosen layer made from the dialog's connection and opened, in a system the map can take:
// nullptr with 7 in AResult when the dialog's connection is neither an ADO nor a dbExpress one or
// the store of the kind has no such name (nothing shown), when no connector can be composed for it
// ("Can't add layer '<name>'!", logged with " - Invalid SQL link") or no layer kind takes the
// connector (" - Unknown type"); with 2 when the reader cancelled the coordinate-system chooser.
// Failures while opening raise.
std::unique_ptr<TGIS_LayerAbstract> voxOpenSQLStoreLayer(TGIS_Viewer &AViewer, TvoxOpenLayerFromSQLDialog &ADialog,
                                                         int &AResult);
