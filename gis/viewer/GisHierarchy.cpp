/*
 * Keeps the viewer's layers in a tree of named groups and converts that tree to project text and
 * back. The manager owns the top-level groups and each group owns its subgroups, while layers are
 * bare pointers owned elsewhere. Parsing cuts a line into a path and a layer list, walks the path
 * through CreateGroup and looks each layer name up in the viewer, so the viewer must be set before
 * parsing if layers are to be attached. Writing walks the same tree from parent to child. Changes
 * mark the group or the manager, and the manager's markModified can pass the news to the viewer.
 */
#include "gis/viewer/GisHierarchy.h"

#include "gis/viewer/GisIni.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisException.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisTokenizer.h"
#include "gis/viewer/GisLayerGroup.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/SysUtils.h"

#include <QRegularExpression>

#include <algorithm>
#include <mutex>

namespace {

using TGroupLock = std::lock_guard<const TGIS_ThreadClass>;

// The writing side of the separator at which addHierarchyLine splits a path; the two have to stay
// the same for a saved tree to read back.
const QString HierarchyPathSeparator = QStringLiteral("\\");
const QString HierarchyLineBreak = QStringLiteral("\r\n");

// The elements of a path or layer list: comma-separated-value splitting at the separator, so a
// double-quoted element may hold it.
QStringList splitHierarchyElements(const QString &_text, QChar _separator)
{
  TGIS_Tokenizer tokenizer;
  tokenizer.ExecuteEx(_text, _separator);
  return tokenizer.Result().Lines();
}

// Searches depth first: a group, then its whole subtree, then the next sibling. If A and B are
// top-level groups and A also holds a subgroup named B, the name B gives the one inside A.
TGIS_HierarchyGroup *findInList(const std::vector<std::unique_ptr<TGIS_HierarchyGroup>> &_groups,
                                const QString &_name)
{
  for (const auto &group : _groups) {
    if (group->Name() == _name)
      return group.get();
    if (TGIS_HierarchyGroup *inside = group->FindGroup(_name))
      return inside;
  }
  return nullptr;
}

// An index outside the list means the end. With three groups, -1 and 3 both append, while 1 puts
// the group between the first and the second.
void insertAt(std::vector<std::unique_ptr<TGIS_HierarchyGroup>> &_groups, std::unique_ptr<TGIS_HierarchyGroup> _group,
              int32_t _index)
{
  if (_index < 0 || size_t(_index) >= _groups.size())
    _groups.push_back(std::move(_group));
  else
    _groups.insert(_groups.begin() + _index, std::move(_group));
}

std::unique_ptr<TGIS_HierarchyGroup> takeFromList(std::vector<std::unique_ptr<TGIS_HierarchyGroup>> &_groups,
                                                  TGIS_HierarchyGroup *_group)
{
  const auto found = std::find_if(_groups.begin(), _groups.end(), [&](const auto &g) { return g.get() == _group; });
  if (found == _groups.end())
    return nullptr;
  // The pointer is moved out before the erase, because erasing an element that still owned the
  // group would destroy it.
  std::unique_ptr<TGIS_HierarchyGroup> taken = std::move(*found);
  _groups.erase(found);
  return taken;
}

} // namespace

// --- Group ---------------------------------------------------------------------------------------

TGIS_HierarchyGroup::TGIS_HierarchyGroup(const QString &_name) : FName(_name), FCaption(_name) {}

TGIS_HierarchyGroup::~TGIS_HierarchyGroup() { freeGroups(FGroups); }

// Works through a list instead of recursing, so the call depth does not grow with the tree. For A
// over B over C the list holds A, then B, then C, and each is destroyed after its children have
// been moved out.
void TGIS_HierarchyGroup::freeGroups(std::vector<std::unique_ptr<TGIS_HierarchyGroup>> &_groups)
{
  std::vector<std::unique_ptr<TGIS_HierarchyGroup>> pending = std::move(_groups);
  _groups.clear();
  // Each group hands its subgroups over before it goes, so it is destroyed without any.
  while (!pending.empty()) {
    std::unique_ptr<TGIS_HierarchyGroup> group = std::move(pending.back());
    pending.pop_back();
    for (auto &child : group->FGroups)
      pending.push_back(std::move(child));
    group->FGroups.clear();
  }
}

// Wraps the group in a list of one, so that a single deleted group is taken apart in the same flat
// way as a whole tree.
void TGIS_HierarchyGroup::freeGroup(std::unique_ptr<TGIS_HierarchyGroup> _group)
{
  std::vector<std::unique_ptr<TGIS_HierarchyGroup>> single;
  single.push_back(std::move(_group));
  freeGroups(single);
}

TGIS_HierarchyGroup *TGIS_HierarchyGroup::GetGroup(int32_t _index) const
{
  return _index >= 0 && size_t(_index) < FGroups.size() ? FGroups[size_t(_index)].get() : nullptr;
}

TGIS_LayerAbstract *TGIS_HierarchyGroup::GetLayer(int32_t _index) const
{
  return _index >= 0 && size_t(_index) < FLayers.size() ? FLayers[size_t(_index)] : nullptr;
}

void TGIS_HierarchyGroup::SetCaption(const QString &_value)
{
  // An unchanged caption ends here, which also spares the search through the manager's group
  // layers.
  if (_value == FCaption)
    return;
  FCaption = _value;
  if (!FManager)
    return;
  // The group and its group layer are tied by name alone, so the match is by name and ends at the
  // first hit. A group without a manager has no group layer to keep in step.
  for (const auto &layer : FManager->FLayers)
    if (layer->Name() == FName) {
      layer->SetCaption(_value);
      break;
    }
}

TGIS_HierarchyGroup *TGIS_HierarchyGroup::FindGroup(const QString &_name) const { return findInList(FGroups, _name); }

TGIS_HierarchyGroup *TGIS_HierarchyGroup::CreateGroup(const QString &_name)
{
  TGroupLock lock(*this);
  if (TGIS_HierarchyGroup *existing = FindGroup(_name))
    return existing;
  auto group = std::make_unique<TGIS_HierarchyGroup>(_name);
  TGIS_HierarchyGroup *created = group.get();
  // The manager is set before SetCaption runs below, because SetCaption uses it to carry the
  // project's caption over to the group layer of the same name.
  group->FManager = FManager;
  group->FParent = this;
  FGroups.push_back(std::move(group));
  if (FManager)
    created->SetCaption(FManager->captionFromProject(_name, created->Caption()));
  FIsModified = true;
  return created;
}

void TGIS_HierarchyGroup::AddGroup(std::unique_ptr<TGIS_HierarchyGroup> _group)
{
  InsertGroup(std::move(_group), -1);
}

// Takes ownership in every case: a group whose name already stands in this subtree is not inserted
// and is destroyed on return. The check covers this group's subtree, not its own name or the rest
// of the tree.
void TGIS_HierarchyGroup::InsertGroup(std::unique_ptr<TGIS_HierarchyGroup> _group, int32_t _index)
{
  if (!_group || FindGroup(_group->Name()))
    return;
  _group->FParent = this;
  _group->FManager = FManager;
  insertAt(FGroups, std::move(_group), _index);
  FIsModified = true;
}

void TGIS_HierarchyGroup::AddLayer(TGIS_LayerAbstract *_layer)
{
  if (!_layer)
    return;
  // The list keeps the bare pointer and does not look for duplicates. A layer must leave through
  // DeleteLayer before it is destroyed, since appendHierarchyLines later asks each pointer for its
  // name.
  FLayers.push_back(_layer);
  FIsModified = true;
}

void TGIS_HierarchyGroup::InsertLayer(TGIS_LayerAbstract *_layer, int32_t _index)
{
  if (!_layer)
    return;
  if (_index < 0 || size_t(_index) >= FLayers.size())
    FLayers.push_back(_layer);
  else
    FLayers.insert(FLayers.begin() + _index, _layer);
  FIsModified = true;
}

void TGIS_HierarchyGroup::ClearGroups()
{
  TGroupLock lock(*this);
  freeGroups(FGroups);
  FIsModified = true;
}

void TGIS_HierarchyGroup::DeleteGroup(const QString &_name)
{
  TGroupLock lock(*this);
  for (auto it = FGroups.begin(); it != FGroups.end(); ++it) {
    if ((*it)->Name() == _name) {
      // Ownership is taken out first, so the list no longer holds the group while freeGroup
      // dismantles its subtree. The return that follows matters too, as the erase has invalidated
      // the iterator.
      std::unique_ptr<TGIS_HierarchyGroup> deleted = std::move(*it);
      FGroups.erase(it);
      freeGroup(std::move(deleted));
      FIsModified = true;
      return;
    }
    (*it)->DeleteGroup(_name);
  }
}

void TGIS_HierarchyGroup::DeleteLayer(TGIS_LayerAbstract *_layer)
{
  if (!_layer)
    return;
  TGroupLock lock(*this);
  // Runs from the end so that an erase moves only entries already checked. For the list a, x, x
  // the two x entries go at indexes 2 and 1, and a is looked at last.
  for (size_t i = FLayers.size(); i-- > 0;)
    if (FLayers[i] == _layer) {
      FLayers.erase(FLayers.begin() + qsizetype(i));
      FIsModified = true;
    }
  for (const auto &group : FGroups)
    group->DeleteLayer(_layer);
}

bool TGIS_HierarchyGroup::holdsLayer(const TGIS_LayerAbstract *_layer) const
{
  if (std::find(FLayers.begin(), FLayers.end(), _layer) != FLayers.end())
    return true;
  return std::any_of(FGroups.begin(), FGroups.end(), [&](const auto &g) { return g->holdsLayer(_layer); });
}

void TGIS_HierarchyGroup::clearModifiedTree()
{
  FIsModified = false;
  for (const auto &group : FGroups)
    group->clearModifiedTree();
}

std::unique_ptr<TGIS_HierarchyGroup> TGIS_HierarchyGroup::takeGroup(TGIS_HierarchyGroup *_group)
{
  std::unique_ptr<TGIS_HierarchyGroup> taken = takeFromList(FGroups, _group);
  if (taken)
    FIsModified = true;
  return taken;
}

// Writes a line for a group that has layers or has no subgroups. A group with subgroups alone
// needs none, because their paths name it: A holding only B with layers x and y gives the one line
// A\B=x;y. An empty leaf still gets a line with nothing after the equals sign, or it would be lost
// on reading.
void TGIS_HierarchyGroup::appendHierarchyLines(const QString &_parentPath, QStringList &_lines) const
{
  const QString path = _parentPath.isEmpty() ? FName : _parentPath + HierarchyPathSeparator + FName;
  if (!FLayers.empty() || FGroups.empty()) {
    QStringList names;
    for (const TGIS_LayerAbstract *layer : FLayers)
      names << layer->Name();
    _lines << path + QLatin1Char('=') + names.join(QLatin1Char(';'));
  }
  for (const auto &group : FGroups)
    group->appendHierarchyLines(path, _lines);
}

void TGIS_HierarchyGroup::collectTree(std::vector<const TGIS_HierarchyGroup *> &_groups) const
{
  // A parent goes in before its children, which sets the order in which GetGroups creates missing
  // group layers.
  _groups.push_back(this);
  for (const auto &group : FGroups)
    group->collectTree(_groups);
}

// Counts the group itself as contained; MoveGroupEx relies on this to refuse moving a group into
// itself.
bool TGIS_HierarchyGroup::contains(const TGIS_HierarchyGroup *_group) const
{
  if (_group == this)
    return true;
  return std::any_of(FGroups.begin(), FGroups.end(), [&](const auto &g) { return g->contains(_group); });
}

// Counts upwards through the parent links, so the result is right only once the group has been
// attached and its FParent set.
int32_t TGIS_HierarchyGroup::depth() const
{
  int32_t levels = 1;
  for (const TGIS_HierarchyGroup *parent = FParent; parent; parent = parent->FParent)
    ++levels;
  return levels;
}

// The longest chain downwards, this group included: a group whose child has a child of its own
// gives 3.
int32_t TGIS_HierarchyGroup::subtreeHeight() const
{
  int32_t height = 0;
  for (const auto &group : FGroups)
    height = std::max(height, group->subtreeHeight());
  return height + 1;
}

// --- Manager -------------------------------------------------------------------------------------

TGIS_HierarchyManager::TGIS_HierarchyManager() = default;

TGIS_HierarchyManager::~TGIS_HierarchyManager()
{
  TGIS_HierarchyGroup::freeGroups(FGroups);
  FLayers.clear();
}

TGIS_HierarchyGroup *TGIS_HierarchyManager::GetGroup(int32_t _index) const
{
  return _index >= 0 && size_t(_index) < FGroups.size() ? FGroups[size_t(_index)].get() : nullptr;
}

void TGIS_HierarchyManager::SetIsModified(bool _value)
{
  TGroupLock lock(*this);
  FIsModified = _value;
  // Clearing runs through the whole tree, while setting marks the manager alone. Neither direction
  // tells the viewer.
  if (!_value)
    for (const auto &group : FGroups)
      group->clearModifiedTree();
}

void TGIS_HierarchyManager::markModified(bool _concernsViewer)
{
  FIsModified = true;
  if (FViewer && _concernsViewer)
    FViewer->MarkModified();
}

QString TGIS_HierarchyManager::captionFromProject(const QString &_name, const QString &_caption) const
{
  if (!FViewer || !FViewer->ProjectFile())
    return _caption;
  // A temporary group layer does the reading, so that captions come through the same ReadConfig as
  // a real group layer's. It gets its name, starting caption and viewer before the read.
  TGIS_LayerGroup reader;
  reader.SetName(_name);
  reader.SetCaption(_caption);
  reader.SetViewer(FViewer);
  reader.ReadConfig();
  const QString caption = reader.Caption();
  // The caption has been copied out by now; the viewer is detached before the temporary layer is
  // destroyed at the end of the scope.
  reader.SetViewer(nullptr);
  return caption;
}

TGIS_HierarchyGroup *TGIS_HierarchyManager::FindGroup(const QString &_name) const { return findInList(FGroups, _name); }

TGIS_LayerGroup *TGIS_HierarchyManager::AddGroupLayer(std::unique_ptr<TGIS_LayerGroup> _layer)
{
  if (!_layer)
    return nullptr;
  TGroupLock lock(*this);
  FLayers.push_back(std::move(_layer));
  // The list stays the owner. The pointer is good until RemoveGroupLayer or ClearGroups frees the
  // layer.
  return FLayers.back().get();
}

bool TGIS_HierarchyManager::RemoveGroupLayer(const TGIS_LayerGroup *_layer)
{
  TGroupLock lock(*this);
  const auto found =
      std::find_if(FLayers.begin(), FLayers.end(), [&](const auto &layer) { return layer.get() == _layer; });
  if (found == FLayers.end())
    return false;
  FLayers.erase(found);
  return true;
}

TGIS_HierarchyGroup *TGIS_HierarchyManager::CreateGroup(const QString &_name)
{
  TGroupLock lock(*this);
  // The name is looked for in the whole tree, so an existing group is returned wherever it is
  // nested, not just at the top level.
  if (TGIS_HierarchyGroup *existing = FindGroup(_name))
    return existing;
  auto group = std::make_unique<TGIS_HierarchyGroup>(_name);
  TGIS_HierarchyGroup *created = group.get();
  group->FManager = this;
  FGroups.push_back(std::move(group));
  created->SetCaption(captionFromProject(_name, created->Caption()));
  markModified(true);
  return created;
}

void TGIS_HierarchyManager::AddGroup(std::unique_ptr<TGIS_HierarchyGroup> _group)
{
  if (!_group)
    return;
  // A group that was moved up from a parent still points to it. The link is cleared because
  // takeGroup and depth read a null parent as top level.
  _group->FParent = nullptr;
  _group->FManager = this;
  FGroups.push_back(std::move(_group));
  markModified(true);
}

void TGIS_HierarchyManager::InsertGroup(std::unique_ptr<TGIS_HierarchyGroup> _group, int32_t _index)
{
  if (!_group || FindGroup(_group->Name()))
    return;
  _group->FParent = nullptr;
  _group->FManager = this;
  insertAt(FGroups, std::move(_group), _index);
  markModified(true);
}

void TGIS_HierarchyManager::DeleteGroup(const QString &_name)
{
  TGroupLock lock(*this);
  for (auto it = FGroups.begin(); it != FGroups.end(); ++it) {
    if ((*it)->Name() == _name) {
      std::unique_ptr<TGIS_HierarchyGroup> deleted = std::move(*it);
      FGroups.erase(it);
      TGIS_HierarchyGroup::freeGroup(std::move(deleted));
      markModified(true);
      return;
    }
    (*it)->DeleteGroup(_name);
    markModified(true);
  }
}

void TGIS_HierarchyManager::ClearGroups()
{
  TGroupLock lock(*this);
  TGIS_HierarchyGroup::freeGroups(FGroups);
  // The group layers go together with the groups, so pointers handed out by AddGroupLayer end here
  // as well.
  FLayers.clear();
  markModified(true);
}

void TGIS_HierarchyManager::AddLayer(TGIS_LayerAbstract *_layer) { InsertLayer(_layer, -1); }

void TGIS_HierarchyManager::InsertLayer(TGIS_LayerAbstract *_layer, int32_t _index)
{
  if (!_layer)
    return;
  // The index is applied in each top-level group separately, so a group with fewer layers than the
  // index gets the layer at its end.
  for (const auto &group : FGroups)
    group->InsertLayer(_layer, _index);
  if (_layer->IsPersistent())
    markModified(true);
}

void TGIS_HierarchyManager::DeleteLayer(TGIS_LayerAbstract *_layer)
{
  if (!_layer)
    return;
  TGroupLock lock(*this);
  for (const auto &group : FGroups)
    group->DeleteLayer(_layer);
  if (_layer->IsPersistent())
    markModified(true);
}

void TGIS_HierarchyManager::MoveGroup(const QString &_source, const QString &_target)
{
  MoveGroupEx(_source, _target, -1);
}

std::unique_ptr<TGIS_HierarchyGroup> TGIS_HierarchyManager::takeGroup(TGIS_HierarchyGroup *_group)
{
  // The group's owner is either its parent's list or the manager's own. The group keeps its old
  // parent link until it is attached again.
  if (_group->Parent())
    return _group->Parent()->takeGroup(_group);
  return takeFromList(FGroups, _group);
}

// Moves the source under the target, or to the top level when no group has the target's name. An
// unknown source, or a move the checks refuse, leaves the tree untouched.
void TGIS_HierarchyManager::MoveGroupEx(const QString &_source, const QString &_target, int32_t _index)
{
  TGroupLock lock(*this);
  TGIS_HierarchyGroup *source = FindGroup(_source);
  if (!source)
    return;
  TGIS_HierarchyGroup *target = FindGroup(_target);
  // A group never goes into its own subtree, nor deeper than the tree may nest.
  if (target && (source->contains(target) || target->depth() + source->subtreeHeight() > GisMaxHierarchyDepth))
    return;
  // Detached before it is inserted, because InsertGroup refuses a name it finds and the source
  // would block itself. The index therefore counts without the source: moving A to index 1 among
  // A, B, C gives B, A, C.
  std::unique_ptr<TGIS_HierarchyGroup> taken = takeGroup(source);
  if (target) {
    if (_index < 0)
      target->AddGroup(std::move(taken));
    else
      target->InsertGroup(std::move(taken), _index);
    // The target group marks only itself, so the manager is marked here. The top-level branches
    // below call methods that do this themselves.
    markModified(true);
  } else if (_index < 0) {
    AddGroup(std::move(taken));
  } else {
    InsertGroup(std::move(taken), _index);
  }
}

void TGIS_HierarchyManager::MoveLayer(const QString &_from, const QString &_to, TGIS_LayerAbstract *_layer)
{
  if (!_layer)
    return;
  TGroupLock lock(*this);
  TGIS_HierarchyGroup *from = FindGroup(_from);
  TGIS_HierarchyGroup *to = FindGroup(_to);
  if (!from || !to)
    return;
  // Removal comes first because it covers the whole subtree of the source group; if the target
  // lies inside it, a layer added earlier would be removed again.
  from->DeleteLayer(_layer);
  to->AddLayer(_layer);
  if (_layer->IsPersistent())
    markModified(true);
}

bool TGIS_HierarchyManager::holdsLayer(const TGIS_LayerAbstract *_layer) const
{
  return std::any_of(FGroups.begin(), FGroups.end(), [&](const auto &g) { return g->holdsLayer(_layer); });
}

void TGIS_HierarchyManager::AddOtherLayers()
{
  if (!FViewer)
    return;
  TGIS_HierarchyGroup *other = nullptr;
  for (const auto &layer : FViewer->Items()) {
    if (!layer->IsPersistent() || holdsLayer(layer.get()))
      continue;
    // The group is created when the first homeless layer turns up, so a tree that already holds
    // every persistent layer gains no empty group.
    if (!other)
      other = CreateGroup(GisLocalizedText(GIS_RS_LEGEND_OTHER));
    other->AddLayer(layer.get());
  }
}

void TGIS_HierarchyManager::ParseHierarchy(const QString &_text)
{
  ParseHierarchy(_text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts));
}

void TGIS_HierarchyManager::ParseHierarchy(const QStringList &_lines)
{
  // The lock is held over all lines, and CreateGroup takes it again on the same manager, so it has
  // to be re-entrant.
  TGroupLock lock(*this);
  for (qsizetype i = 0; i < _lines.size(); ++i) {
    const QString &line = _lines[i];
    const QString key = QStringLiteral("Index") + QString::number(i + 1);
    const qsizetype at = line.indexOf(key, 0, Qt::CaseInsensitive);
    // Drops the key and the one character after it. The first line Index1=A\B=x;y becomes A\B=x;y,
    // and the next equals sign divides path from layers. A line without its key is taken as it
    // stands.
    const QString text = at >= 0 ? line.mid(at + key.size() + 1) : line;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
      continue;
    addHierarchyLine(TrimRight(text.left(equals)), TrimLeft(text.mid(equals + 1)), int32_t(i + 1));
  }
}

void TGIS_HierarchyManager::AddHierarchyLine(const QString &_path, const QString &_layers)
{
  addHierarchyLine(_path, _layers, 0);
}

void TGIS_HierarchyManager::addHierarchyLine(const QString &_path, const QString &_layers, int32_t _lineNumber)
{
  const QStringList elements = splitHierarchyElements(_path, QLatin1Char('\\'));
  TGIS_HierarchyGroup *group = nullptr;
  for (const QString &element : elements) {
    if (element.isEmpty())
      continue;
    // The limit is checked before a new level is made; a name already present below is still
    // accepted. Groups made by earlier elements or lines stay in the tree when this throws.
    if (group && group->depth() >= GisMaxHierarchyDepth && !group->FindGroup(element))
      throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_TXTFILESTRUCT),
                           Exception(QStringLiteral("The group hierarchy nests deeper than ") +
                                     QString::number(GisMaxHierarchyDepth) + QStringLiteral(" levels.")),
                           FViewer ? FViewer->ProjectName() : QString(), _lineNumber);
    group = group ? group->CreateGroup(element) : CreateGroup(element);
  }
  // A path ending in the separator creates its groups but takes no layers, and without a viewer
  // there is nothing to look names up in.
  if (!group || elements.isEmpty() || elements.last().isEmpty() || !FViewer)
    return;
  for (const QString &name : splitHierarchyElements(_layers, QLatin1Char(';'))) {
    if (name.isEmpty())
      continue;
    // A name the viewer does not know is passed over, so a line may list layers that are absent
    // without failing.
    if (TGIS_LayerAbstract *layer = FViewer->Get(name))
      group->AddLayer(layer);
  }
}

QString TGIS_HierarchyManager::GetHierarchy()
{
  TGroupLock lock(*this);
  QStringList lines;
  for (const auto &group : FGroups)
    group->appendHierarchyLines(QString(), lines);
  QString text;
  // Numbers start at 1 and follow the line order, which is what ParseHierarchy expects when it
  // builds the key from a line's position.
  for (qsizetype i = 0; i < lines.size(); ++i)
    text += QStringLiteral("Index") + QString::number(i + 1) + QLatin1Char('=') + lines[i] + HierarchyLineBreak;
  return text;
}

QString TGIS_HierarchyManager::GetGroups()
{
  TGroupLock lock(*this);
  std::vector<const TGIS_HierarchyGroup *> tree;
  for (const auto &group : FGroups)
    group->collectTree(tree);
  for (const TGIS_HierarchyGroup *group : tree) {
    // Group layers already in the list are kept with their position and settings; only names
    // without one get a new layer at the end.
    const bool known = std::any_of(FLayers.begin(), FLayers.end(),
                                   [&](const auto &layer) { return layer->Name() == group->Name(); });
    if (known)
      continue;
    auto layer = std::make_unique<TGIS_LayerGroup>();
    layer->SetCaption(group->Caption());
    layer->SetName(group->Name());
    FLayers.push_back(std::move(layer));
  }
  QString text;
  for (size_t i = 0; i < FLayers.size(); ++i)
    text += QLatin1Char('[') + GIS_INI_GROUP_HEADER + QString::number(i + 1) + QStringLiteral("]") + HierarchyLineBreak +
            QStringLiteral("Name=") + FLayers[i]->Name() + HierarchyLineBreak;
  return text;
}
