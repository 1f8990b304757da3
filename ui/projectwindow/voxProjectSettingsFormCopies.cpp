// Copying a map's project or layers, or a view's layers, onto another map or view of the document.
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include "app/voxTreeListHelpers.h"
#include "platform/rtl/Exception.h"
#include "project/voxProjectFile.h"

#include <QTreeWidgetItem>

namespace {

// Stands in for an empty text read from the source, so the setters below are handed "{}" and never
// an empty string.
const QString EmptyObjectText = QStringLiteral("{}");

// The node when it stands on the level (0 for maps, 1 for views); else the message is raised.
const QTreeWidgetItem *NodeOnLevel(const QTreeWidgetItem *ANode, int ALevel, const QString &AMessage)
{
  // The null test comes first, so NodeLevel is asked only about a real node.
  if (!ANode || NodeLevel(ANode) != ALevel)
    throw Exception(AMessage);
  return ANode;
}

QString NodeText(const QTreeWidgetItem *ANode)
{
  return ANode->text(TvoxProjectSettingsForm::tlcMapsAndViewsName);
}

// A null QString counts as empty as well; any other text passes through unchanged.
QString OrEmptyObject(const QString &AText)
{
  return AText.isEmpty() ? EmptyObjectText : AText;
}

} // namespace

// The nodes serve only as keys: the text of their name column picks the map to read and the map to
// write. Both nodes and the project file are checked before the first write, so an exception from
// these checks leaves the document as it was.
void TvoxProjectSettingsForm::CopyMapProject(QTreeWidgetItem *AMapNode, QTreeWidgetItem *AMapNodeClone)
{
  const QTreeWidgetItem *source = NodeOnLevel(AMapNode, 0, QStringLiteral("Missing map node!"));
  const QTreeWidgetItem *clone = NodeOnLevel(AMapNodeClone, 0, QStringLiteral("Missing map clone node!"));
  if (!FProjectFile)
    throw Exception(QStringLiteral("Missing project file!"));
  bool modified = false;
  FProjectFile->SetMapProject(modified, NodeText(clone),
                              OrEmptyObject(FProjectFile->GetMapProjectString(NodeText(source), false, false)));
  // The OR keeps an earlier unsaved change marked: with FProjectModified true and modified false
  // the result is still true.
  SetProjectModified(FProjectModified || modified);
}

void TvoxProjectSettingsForm::CopyMapLayers(QTreeWidgetItem *AMapNode, QTreeWidgetItem *AMapNodeClone)
{
  const QTreeWidgetItem *source = NodeOnLevel(AMapNode, 0, QStringLiteral("Missing map node!"));
  const QTreeWidgetItem *clone = NodeOnLevel(AMapNodeClone, 0, QStringLiteral("Missing map clone node!"));
  if (!FProjectFile)
    throw Exception(QStringLiteral("Missing project file!"));
  bool modified = false;
  FProjectFile->SetMapLayers(
      modified, NodeText(clone), {}, QString(),
      OrEmptyObject(FProjectFile->GetMapLayersString(NodeText(source), {}, QString(), false, false)));
  SetProjectModified(FProjectModified || modified);
}

// Crosses levels: the source must be a map (level 0) and the target a view (level 1). A view is
// addressed by two names, its map's and its own, so the target's map name comes from the parent
// node, which a node on level 1 has.
void TvoxProjectSettingsForm::CopyMapLayersToMapView(QTreeWidgetItem *AMapNode, QTreeWidgetItem *AViewNodeClone)
{
  const QTreeWidgetItem *source = NodeOnLevel(AMapNode, 0, QStringLiteral("Missing map node!"));
  const QTreeWidgetItem *clone = NodeOnLevel(AViewNodeClone, 1, QStringLiteral("Missing view clone node!"));
  if (!FProjectFile)
    throw Exception(QStringLiteral("Missing project file!"));
  bool modified = false;
  FProjectFile->SetMapViewLayers(
      modified, NodeText(clone->parent()), NodeText(clone), {}, QString(),
      OrEmptyObject(FProjectFile->GetMapLayersString(NodeText(source), {}, QString(), false, false)));
  SetProjectModified(FProjectModified || modified);
}

// Each side takes the map name from its own parent, so the two views may belong to different maps.
void TvoxProjectSettingsForm::CopyMapViewLayers(QTreeWidgetItem *AViewNode, QTreeWidgetItem *AViewNodeClone)
{
  const QTreeWidgetItem *source = NodeOnLevel(AViewNode, 1, QStringLiteral("Missing view node!"));
  const QTreeWidgetItem *clone = NodeOnLevel(AViewNodeClone, 1, QStringLiteral("Missing view clone node!"));
  if (!FProjectFile)
    throw Exception(QStringLiteral("Missing project file!"));
  bool modified = false;
  // The source text is read in full as an argument before the setter runs, so the write cannot
  // disturb what is being copied.
  FProjectFile->SetMapViewLayers(modified, NodeText(clone->parent()), NodeText(clone), {}, QString(),
                                 OrEmptyObject(FProjectFile->GetMapViewLayersString(
                                     NodeText(source->parent()), NodeText(source), {}, QString(), false, false)));
  SetProjectModified(FProjectModified || modified);
}
