#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QTreeWidgetItem;
class TGIS_LayerAbstract;
class TvoxProjectFile;
class TvoxProjectSettingsForm;

// The rules every writer of the project window into its document shares, and the addresses of
// the layers it writes.

// Raise "Missing map node!" (no node or not a map), "Missing view node!" (no node or not a view),
// "Missing chapter node!" and "Missing layer!".
void CheckWriterMapNode(const QTreeWidgetItem *ANode);
void CheckWriterViewNode(const QTreeWidgetItem *ANode);
void CheckWriterChapterNode(const QTreeWidgetItem *ANode);
void CheckWriterLayer(const TGIS_LayerAbstract *ALayer);

// A write may happen: the window has a document, and it is not closing unless forced.
bool MayWriteDocument(const TvoxProjectSettingsForm &AForm, bool AForced);
// The node is the focused node of the maps-and-views tree (the shown map or view).
bool IsFocusedMapOrViewNode(const TvoxProjectSettingsForm &AForm, const QTreeWidgetItem *ANode);
// The view nodes of a map node, in tree order.
std::vector<QTreeWidgetItem *> ViewNodesOf(const QTreeWidgetItem *AMapNode);
// Ors a write's report into the window's modified flag: only a change reaches it.
void NoteDocumentChange(TvoxProjectSettingsForm &AForm, bool AChanged);

// A sub-layer of a compound layer is stored with the layer that owns it.
TGIS_LayerAbstract *StoredLayerOf(TGIS_LayerAbstract *ALayer);

// Where one layer lives in the document: in a map (View empty) or in a view of it.
struct TvoxStoredLayerAddress
{
  QString Map;
  QString View;
  QStringList Parents;
  QString Name;
};
// The address of ALayer (already climbed where it must be) in the map or view of the node.
TvoxStoredLayerAddress StoredLayerAddress(const TvoxProjectSettingsForm &AForm, QTreeWidgetItem *AMapOrViewNode,
                                          const TGIS_LayerAbstract &ALayer);

// The layer's stored configuration and path, and their writes; each write reports a change.
// A configuration is compared in its stored form, so text that only differs in line breaks or
// blank lines changes nothing.
QString StoredLayerConfiguration(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress);
bool StoreLayerConfiguration(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress,
                             const QString &AConfiguration);
// The empty configuration ("{}") that marks a layer as known, written only where the layer has
// no configuration node yet.
bool StoreEmptyLayerConfiguration(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress);
QString StoredLayerPath(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress);
bool StoreLayerPath(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress, const QString &APath);
bool DeleteStoredLayer(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress);
