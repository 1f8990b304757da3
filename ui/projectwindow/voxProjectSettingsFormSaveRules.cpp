/*
 * Holds the rules and document calls that the writers of layers share. A writer runs the checks,
 * which throw on a wrong node or a missing layer, and asks whether the document may be written. It
 * then builds an address of map, view, parents and name and passes it to a function that reads,
 * stores or deletes. An address with a view name leads to the document's view calls, one without
 * to its map calls. Storing and deleting tell whether the document changed, and the writer hands
 * that to NoteDocumentChange.
 */
#include "ui/projectwindow/voxProjectSettingsFormSaveRules.h"

#include "app/voxBasicFunctions.h"
#include "app/voxTreeListHelpers.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/MemIniFile.h"
#include "project/voxJSONValues.h"
#include "project/voxProjectFile.h"
#include "services/voxLayerKinds.h"
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include <QTreeWidget>

namespace {

// The text as the document keeps it: read as INI text and written out again.
QString StoredIniForm(const QString &AText)
{
  // Only what the INI reader takes in comes out again, so the stored text can differ from the one
  // passed.
  TMemIniFile ini;
  SetMemIniFileText(ini, AText);
  return GetMemIniFileText(ini);
}

bool IsView(const TvoxStoredLayerAddress &AAddress) { return !AAddress.View.isEmpty(); }

} // namespace

void CheckWriterMapNode(const QTreeWidgetItem *ANode)
{
  // Maps are the top level of the tree and views the level below, so a view passed by mistake
  // throws here.
  if (!ANode || NodeLevel(ANode) != 0)
    throw Exception(QStringLiteral("Missing map node!"));
}

void CheckWriterViewNode(const QTreeWidgetItem *ANode)
{
  if (!ANode || NodeLevel(ANode) != 1)
    throw Exception(QStringLiteral("Missing view node!"));
}

void CheckWriterChapterNode(const QTreeWidgetItem *ANode)
{
  // Unlike the two checks above, a chapter may stand at any level.
  if (!ANode)
    throw Exception(QStringLiteral("Missing chapter node!"));
}

void CheckWriterLayer(const TGIS_LayerAbstract *ALayer)
{
  if (!ALayer)
    throw Exception(QStringLiteral("Missing layer!"));
}

bool MayWriteDocument(const TvoxProjectSettingsForm &AForm, bool AForced)
{
  // Forcing overrides only the closed form, not a missing document: a closed form with a document
  // is written when forced, a form without one is not. After true the document pointer may be
  // dereferenced.
  return AForm.ProjectFile() && (AForced || !AForm.FClosed);
}

bool IsFocusedMapOrViewNode(const TvoxProjectSettingsForm &AForm, const QTreeWidgetItem *ANode)
{
  // With nothing selected the current item is null, so without the first test a null node would
  // count as focused.
  return ANode && AForm.FMapsAndViews->currentItem() == ANode;
}

// The node must not be null. The result is a separate list of the direct children in tree order.
std::vector<QTreeWidgetItem *> ViewNodesOf(const QTreeWidgetItem *AMapNode)
{
  std::vector<QTreeWidgetItem *> views;
  for (int i = 0; i < AMapNode->childCount(); ++i)
    views.push_back(AMapNode->child(i));
  return views;
}

void NoteDocumentChange(TvoxProjectSettingsForm &AForm, bool AChanged)
{
  // Only ever sets the mark; an unchanged write leaves an earlier modification standing.
  if (AChanged)
    AForm.SetProjectModified(true);
}

TGIS_LayerAbstract *StoredLayerOf(TGIS_LayerAbstract *ALayer)
{
  TGIS_LayerAbstract *layer = ALayer;
  // Goes up through nested sub-layers to the first layer that is none. Null comes back as null, as
  // does a chain of sub-layers that ends without an owner.
  while (layer && TGIS_LayerAbstractHelper::voxIsSubLayer(*layer))
    layer = layer->ParentLayer();
  return layer;
}

TvoxStoredLayerAddress StoredLayerAddress(const TvoxProjectSettingsForm &AForm, QTreeWidgetItem *AMapOrViewNode,
                                          const TGIS_LayerAbstract &ALayer)
{
  // The address consists of names, not of pointers, so it finds the entry under the names that
  // hold now; build it anew after a rename.
  TvoxStoredLayerAddress address;
  address.Map = AForm.MapName(AMapOrViewNode);
  address.View = AForm.ViewName(AMapOrViewNode);
  TvoxProjectSettingsForm::SetLayerParentsStringArray(&ALayer, address.Parents);
  address.Name = ALayer.Name();
  return address;
}

QString StoredLayerConfiguration(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress)
{
  return IsView(AAddress) ? ADocument.GetMapViewLayerConfigurationString(AAddress.Map, AAddress.View, AAddress.Parents,
                                                                          AAddress.Name, false, false)
                          : ADocument.GetMapLayerConfigurationString(AAddress.Map, AAddress.Parents, AAddress.Name,
                                                                     false, false);
}

namespace {

// Writes the configuration text as it is; whether the document changed.
bool SetStoredLayerConfiguration(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress,
                                 const QString &AStored)
{
  // Starts as false and is passed to the document's call, which reports a change through it.
  bool modified = false;
  if (IsView(AAddress))
    ADocument.SetMapViewLayerConfiguration(modified, AAddress.Map, AAddress.View, AAddress.Parents, AAddress.Name,
                                           AStored);
  else
    ADocument.SetMapLayerConfiguration(modified, AAddress.Map, AAddress.Parents, AAddress.Name, AStored);
  return modified;
}

} // namespace

bool StoreLayerConfiguration(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress,
                             const QString &AConfiguration)
{
  return SetStoredLayerConfiguration(ADocument, AAddress, StoredIniForm(AConfiguration));
}

// Call it only when the stored configuration reads as empty: a filled one does not stop it and
// would be replaced by the empty object.
bool StoreEmptyLayerConfiguration(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress)
{
  const TJSONValue *present =
      IsView(AAddress) ? ADocument.GetMapViewLayerConfigurationValue(AAddress.Map, AAddress.View, AAddress.Parents,
                                                                     AAddress.Name, false, false)
                       : ADocument.GetMapLayerConfigurationValue(AAddress.Map, AAddress.Parents, AAddress.Name, false,
                                                                 false);
  // A missing entry also reads as empty text, so the value itself must be looked at. Only an
  // object already there and empty is left alone, which keeps the project from being marked
  // modified for nothing.
  if (present && present->IsObject() && StoredLayerConfiguration(ADocument, AAddress).isEmpty())
    return false;
  // Written directly, past the INI round trip of StoreLayerConfiguration, because this text is an
  // empty JSON object and not INI text.
  return SetStoredLayerConfiguration(ADocument, AAddress, QStringLiteral("{}"));
}

QString StoredLayerPath(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress)
{
  return IsView(AAddress) ? ADocument.GetMapViewLayerPathWithoutDriverString(AAddress.Map, AAddress.View,
                                                                              AAddress.Parents, AAddress.Name, false,
                                                                              false)
                          : ADocument.GetMapLayerPathWithoutDriverString(AAddress.Map, AAddress.Parents,
                                                                         AAddress.Name, false, false);
}

// The path is stored as given, without the INI round trip used for configurations.
bool StoreLayerPath(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress, const QString &APath)
{
  bool modified = false;
  if (IsView(AAddress))
    ADocument.SetMapViewLayerPathWithoutDriver(modified, AAddress.Map, AAddress.View, AAddress.Parents, AAddress.Name,
                                               APath);
  else
    ADocument.SetMapLayerPathWithoutDriver(modified, AAddress.Map, AAddress.Parents, AAddress.Name, APath);
  return modified;
}

bool DeleteStoredLayer(TvoxProjectFile &ADocument, const TvoxStoredLayerAddress &AAddress)
{
  bool modified = false;
  // The view's branch deletes only that view's entry; the map and its other views need calls with
  // their own addresses.
  if (IsView(AAddress))
    ADocument.DeleteMapViewLayer(modified, AAddress.Map, AAddress.View, AAddress.Parents, AAddress.Name);
  else
    ADocument.DeleteMapLayer(modified, AAddress.Map, AAddress.Parents, AAddress.Name);
  return modified;
}
