// The project layer's members: loading them from the project file, adding (naming, nesting
// guard, configuration), finding and removing them, its own configuration and extents.

#include "gis/viewer/GisLayerProject.h"

#include "gis/core/GisCodePages.h"
#include "gis/core/GisException.h"
#include "gis/core/GisIniFile.h"
#include "gis/viewer/GisIniProject.h"
#include "gis/core/GisLayerPaths.h"
#include "gis/core/GisPointsAndExtents.h"
#include "gis/core/GisResource.h"
#include "gis/core/GisUtilsFileNames.h"
#include "gis/core/GisUtilsFiles.h"
#include "gis/cs/GisCsUnknown.h"
#include "gis/render/GisParamsList.h"
#include "gis/render/GisParamsSection.h"
#include "gis/core/GisLayerConnector.h"
#include "gis/viewer/GisLayerMembers.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "gis/viewer/GisViewer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString ProjectExtension = QStringLiteral(".dezed");

// The check goes by the extension alone, in any case; the file need not exist.
bool IsProjectPath(const QString &_path)
{
  return _path.endsWith(ProjectExtension, Qt::CaseInsensitive);
}

// One spelling for every way of naming a project file ("./a.dezed", "../x/a.dezed", a link), so
// that a project reaching itself is recognised; texts that are not file paths stay as they are.
QString CanonicalProjectPath(const QString &_path)
{
  if (_path.isEmpty() || GisIsNonFilePath(_path))
    return _path;
  const QFileInfo info(GisAbsolutePath(QString(), _path));
  const QString canonical = info.canonicalFilePath();
  // Qt returns an empty canonical path for a file that does not exist. The cleaned absolute path
  // then stands in, which still resolves "." and ".." but not links.
  return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool IsSameProjectPath(const QString &_a, const QString &_b)
{
  // Two empty paths do not count as the same project, so layers and viewers without a path do not
  // block each other. Case is ignored, also where the file system tells it apart.
  return !_a.isEmpty() && !_b.isEmpty() && SameText(CanonicalProjectPath(_a), CanonicalProjectPath(_b));
}

// A message may name the member's path, which may hold a connector's password.
QString MessageForDisplay(const QString &_message, const QString &_path)
{
  if (_path.isEmpty())
    return _message;
  QString text = _message;
  return text.replace(_path, GisPathForDisplay(_path));
}

} // namespace

TGIS_LayerProject::TGIS_LayerProject()
{
  ParamsList()->SetUp(std::make_unique<TGIS_ParamsSection>());
  // Marks the layer as one a project can store; Add and Delete check the same property on members
  // before they set IsModified.
  FSubType |= gisLayerSubTypePersistent;
  IsModified = false;
}

TGIS_LayerProject::~TGIS_LayerProject() = default;

QString TGIS_LayerProject::FileCopyrights() const
{
  return GisMembersCopyrights(FItems);
}

void TGIS_LayerProject::SetViewer(TGIS_Viewer *value)
{
  TGIS_LayerAbstract::SetViewer(value);
  for (const auto &member : FItems)
    member->SetViewer(value);
}

void TGIS_LayerProject::StampAndReadConfig()
{
  TGIS_LayerAbstract::StampAndReadConfig();
  FFileInfo = QStringLiteral("Generic Project Layer");
  // Members are loaded after the base class has done its part. An exception from here means either
  // that the project could not be read or that some members failed while the others are in place.
  LoadProjectLayers();
}

void TGIS_LayerProject::ReadConfig()
{
  if (!FProjectFile)
    return;
  // With no layer selected, the reads below concern the project itself and not one of its members.
  FProjectFile->SetLayer(nullptr);
  // The code page is set first because OutCodePage is passed to the project file next. A project
  // without the entry gets the system's code page.
  SetCodePage(FProjectFile->ReadInteger(QStringLiteral("CodePage"), GisSystemCodePage()));
  FProjectFile->SetGisCodePage(OutCodePage());
  FProjectFile->SetSysCodePage(GisSystemCodePage());
  TGIS_ConfigSectionScope scope(*this, *FProjectFile);
  ReadConfigCS();
}

void TGIS_LayerProject::RereadConfig()
{
  if (FProjectFile)
    ReadConfig();
  // Members are reread from the last in the list to the first, whether or not this layer has a
  // project file.
  for (auto member = FItems.rbegin(); member != FItems.rend(); ++member)
    (*member)->RereadConfig();
}

// Frees the present members, so pointers obtained earlier from Add or Get are no longer valid. The
// project file made here has no path, and FInMemory keeps LoadProjectLayers from replacing it.
void TGIS_LayerProject::MakeInMemory()
{
  FInMemory = true;
  FItems.clear();
  FProjectFile = std::make_unique<TGIS_IniProject>(nullptr, QString());
}

// A failing member does not stop the others: its message is collected in errors and raised once at
// the end, when the rest are loaded. A failure of the project itself, such as a missing file, is
// raised at once.
void TGIS_LayerProject::LoadProjectLayers()
{
  // A layer built in memory has its members already; its path names no file to read them from.
  if (Path().isEmpty() || FInMemory)
    return;
  QString errors;
  // Opening again starts from the file, not from what an earlier opening left.
  FItems.clear();
  FProjectFile.reset();
  try {
    if (IsProjectPath(Path())) {
      // A missing project must say so: an empty text would open as a layer without members.
      if (!GisFileExists(Path()))
        throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_FILEREAD), GisPathForDisplay(Path()), 2);
      FProjectFile = std::make_unique<TGIS_IniProject>(nullptr, Path());
      // The layer's own code page and coordinate system are read before any member, since Add
      // looks at FCS when the first member arrives.
      ReadConfig();
    }
    IsModified = false;
    const QString baseFolder = GisExistingFileDir(Path());

    if (FProjectFile) {
      std::vector<std::unique_ptr<TGIS_LayerAbstract>> loaded;
      const int32_t count = FProjectFile->PrjLayersCount();
      // Sections of the project file are numbered from 1, which leaves 0 free to mean that no
      // section is being loaded.
      for (int32_t n = 1; n <= count; ++n) {
        const QString memberPath = GisAbsolutePath(baseFolder, FProjectFile->GetPrjLayerPath(n));
        QString failure;
        try {
          std::unique_ptr<TGIS_LayerAbstract> member = CreateLayerForPath(FProjectFile->GetPrjLayerName(n), memberPath);
          // Relative member paths are resolved against the project's folder. A member that cannot
          // be created or whose path does not exist is passed over without an entry in errors.
          if (!member || !GisPathExists(GisAbsolutePath(baseFolder, member->Path())))
            continue;
          // Set before Add, because Add reads the member's configuration.
          member->SetConfigName(GisAbsolutePath(baseFolder, FProjectFile->GetPrjLayerConfig(n)));
          // Tells Add which section the member comes from, so that it need not search for it.
          loadingSection = n;
          Add(std::move(member));
          loadingSection = 0;
        } catch (const Exception &e) {
          failure = e.Message();
        } catch (const std::exception &e) {
          failure = QString::fromLocal8Bit(e.what());
        }
        // Also reached after an exception. A number left over would give a layer added later the
        // settings of the wrong section.
        loadingSection = 0;
        if (!failure.isEmpty())
          errors += QStringLiteral("\r\n") + MessageForDisplay(failure, memberPath);
      }

      FHierarchy.clear();
      if (TGIS_IniFile *ini = FProjectFile->IniObj()) {
        TStringList lines;
        ini->ReadSectionValues(GIS_INI_HIERARCHY_HEADER, lines);
        for (int32_t i = 0; i < lines.Count(); ++i)
          FHierarchy << lines[i];
      }

      // The lock is released on both ways out, so a failed read does not leave the layer locked.
      Lock();
      try {
        FProjectFile->SetLayer(nullptr);
        const TGIS_Extent current = Extent();
        // Each side falls back to the current extent by itself, so a project that stores just some
        // of the four values still gives a full rectangle.
        SetExtent({FProjectFile->ReadFloat(QStringLiteral("VisibleExtent.XMin"), current.XMin),
                   FProjectFile->ReadFloat(QStringLiteral("VisibleExtent.YMin"), current.YMin),
                   FProjectFile->ReadFloat(QStringLiteral("VisibleExtent.XMax"), current.XMax),
                   FProjectFile->ReadFloat(QStringLiteral("VisibleExtent.YMax"), current.YMax)});
      } catch (...) {
        Unlock();
        throw;
      }
      Unlock();

      // One member with an unknown coordinate system is enough to make the whole layer's unknown.
      // This runs after the loop because Add may have taken the system over from the first member.
      const auto unknown = std::find_if(FItems.begin(), FItems.end(), [](const auto &member) {
        return dynamic_cast<TGIS_CSUnknownCoordinateSystem *>(member->CS()) != nullptr;
      });
      if (unknown != FItems.end())
        FCS = GisCSUnknownCoordinateSystemInstance();
    }
  } catch (...) {
    loadingSection = 0;
    IsModified = false;
    throw;
  }
  // Add marks the layer as modified for each persistent member, but loading is not a change, so
  // the mark is taken back.
  IsModified = false;
  // Thrown outside the try block, with the members that did load kept in FItems.
  if (!errors.isEmpty())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERMISSED), errors, 0);
}

int32_t TGIS_LayerProject::NestingDepth() const
{
  // Counts this layer too. Parents of other kinds are walked through but not counted: a project
  // inside a compound layer inside a project has depth 2.
  int32_t depth = 0;
  for (const TGIS_LayerAbstract *layer = this; layer; layer = layer->ParentLayer())
    if (dynamic_cast<const TGIS_LayerProject *>(layer))
      ++depth;
  return depth;
}

// Refuses the project open in the viewer, this layer's own path and that of each parent, so that
// no project can contain itself.
bool TGIS_LayerProject::IsNestingAllowed(const QString &_path) const
{
  if (Viewer() && IsSameProjectPath(_path, Viewer()->ProjectName()))
    return false;
  for (const TGIS_LayerAbstract *layer = this; layer; layer = layer->ParentLayer())
    if (IsSameProjectPath(_path, layer->Path()))
      return false;
  // However it is spelled, a chain of projects must end somewhere.
  return !(IsProjectPath(_path) && NestingDepth() >= GIS_PROJECT_LAYER_MAX_DEPTH);
}

QString TGIS_LayerProject::UniqueMemberName(const QString &_name) const
{
  // In a layer named "Base", "roads" becomes "Base.roads", then "Base.roads [1]" and "Base.roads
  // [2]" while the earlier ones are taken. Get ignores case, so "Roads" collides with "roads". The
  // loop ends because the members are finite in number.
  const QString qualified = Name() + QLatin1Char('.') + _name;
  if (!Get(qualified))
    return qualified;
  for (int32_t n = 1;; ++n) {
    const QString candidate = Format(QStringLiteral("%s [%d]"), {qualified, n});
    if (!Get(candidate))
      return candidate;
  }
}

QString TGIS_LayerProject::DerivedMemberName(const TGIS_LayerAbstract &_layer) const
{
  // The sources are tried from the most telling to the least: an existing file's name
  // ("/data/roads.shp" gives "roads"), the connector's Layer value, the name part of the path and
  // at last a general default.
  const QString path = _layer.Path();
  if (!GisIsNonFilePath(path) && GisFileExists(path))
    return GisExtractFileNameNoExt(path);
  TStringList connector;
  GisSqlConnectionKind(path, connector);
  const QString layerName = connector.Values(QStringLiteral("Layer"));
  if (!layerName.isEmpty())
    return layerName;
  const QString fileName = GisExtractFileNameNoExt(path);
  // A name equal to the whole path means there was no folder or extension to strip, so it is not
  // taken for a file name.
  if (!fileName.isEmpty() && fileName != path)
    return fileName;
  return GisLocalizedText(GIS_RS_GENERAL_DEFAULT_LAYERNAME);
}

// Takes ownership and returns a plain pointer that is valid while the member stays in the list.
// When it throws, the layer is destroyed, whether it had reached FItems or not, so a pointer kept
// by the caller must not be used. A null layer gives a null result.
TGIS_LayerAbstract *TGIS_LayerProject::Add(std::unique_ptr<TGIS_LayerAbstract> _layer)
{
  TGIS_LayerAbstract *const layer = _layer.get();
  if (!layer)
    return nullptr;
  layer->SetViewer(Viewer());
  // The parent has to be set before Open: a nested project loads its members there, and its
  // nesting checks climb through ParentLayer.
  layer->SetParentLayer(this);
  // Must come before Open, or a project that contains itself would go on loading itself.
  if (!IsNestingAllowed(layer->Path()))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYEREXIST), GisPathForDisplay(layer->Path()), 0);

  // Members carry this layer's name before their own; a name given already qualified is kept, so
  // that adding the same qualified name twice is refused below.
  const QString prefix = Name() + QLatin1Char('.');
  if (!layer->Name().startsWith(prefix, Qt::CaseInsensitive)) {
    const QString own = layer->Name().isEmpty() ? DerivedMemberName(*layer) : layer->Name();
    // Unbound for the rename: the viewer's uniqueness rule is for its own list.
    layer->SetViewer(nullptr);
    layer->SetName(UniqueMemberName(own));
    layer->SetViewer(Viewer());
  }

  // Layers are no event senders here: the viewer sends, and the member's ParentLayer tells where
  // it goes.
  if (Viewer() && Viewer()->OnLayerAdd)
    Viewer()->OnLayerAdd(Viewer(), layer);
  if (!layer->IsOpened())
    layer->Open();
  if (layer->Caption().isEmpty())
    layer->SetCaption(layer->Name());
  if (Get(layer->Name()))
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYEREXIST), layer->Name(), 0);

  // Listed before it is configured, because RecalcExtent and the test for the first member both
  // work on FItems. The catch block takes it out again if a later step fails.
  FItems.push_back(std::move(_layer));
  try {
    int32_t section = GIS_INI_NO_SECTION;
    // While a project is loading the section is known; otherwise the project file is searched for
    // one that belongs to this layer.
    if (FProjectFile)
      section = loadingSection > 0 ? loadingSection : FProjectFile->FindLayerSection(layer);
    const bool hasSection = section > 0 && section != GIS_INI_NO_SECTION;

    // The coordinate system is read ahead of the other options because RecalcExtent below works
    // with projected extents.
    if (hasSection && layer->IsPersistent()) {
      FProjectFile->SetLayerNumber(section);
      TGIS_ConfigSectionScope scope(*layer, *FProjectFile);
      layer->ReadConfigCS();
    }
    // The first member lends its coordinate system to a layer that has none known. Later members
    // do not change it.
    if (dynamic_cast<TGIS_CSUnknownCoordinateSystem *>(FCS) && FItems.size() == 1)
      FCS = layer->CS();
    RecalcExtent();

    layer->ReadConfig();
    layer->HasViewer();
    if (hasSection) {
      // The project's settings win over the member's own configuration file.
      FProjectFile->SetLayerNumber(section);
      TGIS_ConfigSectionScope scope(*layer, *FProjectFile);
      layer->ReadConfigOptions();
      layer->ParamsList()->LoadFromIni(*FProjectFile);
    }
    if (layer->IsPersistent())
      IsModified = true;
  } catch (...) {
    // Removed by address, which also destroys the layer. The extent is then computed again without
    // it.
    std::erase_if(FItems, [layer](const auto &item) { return item.get() == layer; });
    RecalcExtent();
    throw;
  }
  return layer;
}

void TGIS_LayerProject::Delete(const QString &_name)
{
  const auto found =
      std::find_if(FItems.begin(), FItems.end(), [&](const auto &member) { return member->Name() == _name; });
  if (found == FItems.end())
    throw EGIS_Exception(GisLocalizedText(GIS_RS_ERR_LAYERNOEXIST), _name, 0);
  TGIS_LayerAbstract *member = found->get();
  // The handler is called while the member is still alive and listed; the erase below destroys it.
  if (Viewer() && Viewer()->OnLayerDelete)
    Viewer()->OnLayerDelete(Viewer(), member);
  if (member->IsPersistent())
    IsModified = true;
  FItems.erase(found);
}

TGIS_LayerAbstract *TGIS_LayerProject::Get(const QString &_name) const
{
  // Looks at direct members and not inside nested projects. Names are compared without regard to
  // case.
  for (const auto &member : FItems)
    if (SameText(member->Name(), _name))
      return member.get();
  return nullptr;
}

// Searches nested project layers as well, depth first. The pointer passed in is compared but not
// read through; null gives null, since Add lets no null member in.
TGIS_LayerAbstract *TGIS_LayerProject::Get(const TGIS_LayerAbstract *_layer) const
{
  for (const auto &member : FItems) {
    if (member.get() == _layer)
      return member.get();
    if (const auto *project = dynamic_cast<const TGIS_LayerProject *>(member.get()))
      if (TGIS_LayerAbstract *found = project->Get(_layer))
        return found;
  }
  return nullptr;
}

void TGIS_LayerProject::RecalcExtent()
{
  // Members may have different coordinate systems, so this extent too is built from their
  // projected ones.
  FExtent = GisMembersProjectedExtent(FItems);
}

void TGIS_LayerProject::RecalcProjectedExtent()
{
  FProjectedExtent = GisMembersProjectedExtent(FItems);
}

void TGIS_LayerProject::RevertAll()
{
  // Inactive members are reverted as well.
  for (const auto &member : FItems)
    member->RevertAll();
}
