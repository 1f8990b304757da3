#include "ui/projectwindow/voxProjectSettingsFormWriteBack.h"

#include "project/voxProjectFile.h"
#include "ui/projectwindow/voxMainFormLink.h"
#include "ui/projectwindow/voxMapCoordinateSystemChange.h"
#include "ui/projectwindow/voxProjectSettingsForm.h"

#include <QTreeWidget>

namespace {

bool MayWriteSettings(const TvoxProjectSettingsForm &form)
{
  return !form.FClosed && form.ProjectFile() && !form.ProjectModificationLocked();
}

template <typename T>
bool WriteNodeSetting(TvoxProjectSettingsForm &form, QTreeWidgetItem *node, const QString &section,
                      const QString &key, const T &value)
{
  TvoxProjectFile &document = *form.ProjectFile();
  bool modified = false;
  const QString view = form.ViewName(node);
  if (view.isEmpty())
    document.SetMapSettingsSectionParameter<T>(modified, form.MapName(node), section, key, value);
  else
    document.SetMapViewSettingsSectionParameter<T>(modified, form.MapName(node), view, section, key, value);
  return modified;
}

// Defaults of a window without main window: the link's own.
class TvoxBuiltInDefaultsLink final : public TvoxMainFormLink
{
public:
  QToolBar *ToolsBar() const override { return nullptr; }
  int ToolsBarFloatClientHeight() const override { return 0; }
  void SetToolsBarFloatClientHeight(int) override {}
  void ShowMapCoordinateSystemDisplayFields() override {}
  void HideMapCoordinateSystemDisplayFields() override {}
};

const TvoxBuiltInDefaultsLink &BuiltInDefaults()
{
  static const TvoxBuiltInDefaultsLink builtIn;
  return builtIn;
}

// The main window's record once it has filled it, else the built-in one.
template <typename TRecord>
TRecord DefaultsOf(const TvoxProjectSettingsForm &form, TRecord (TvoxMainFormLink::*read)() const)
{
  if (const TvoxMainFormLink *link = form.MainFormLink()) {
    TRecord record = (link->*read)();
    if (record.IsFilled)
      return record;
  }
  return (BuiltInDefaults().*read)();
}

} // namespace

template <typename T>
void WriteSelectedMapOrViewSetting(TvoxProjectSettingsForm &AForm, const QString &ASection, const QString &AKey,
                                   const T &AValue)
{
  if (!MayWriteSettings(AForm))
    return;
  bool modified = false;
  for (QTreeWidgetItem *node : AForm.FMapsAndViews->selectedItems())
    modified |= WriteNodeSetting(AForm, node, ASection, AKey, AValue);
  if (modified)
    AForm.SetProjectModified(true);
}

template <typename T>
void WriteActiveMapOrViewSetting(TvoxProjectSettingsForm &AForm, const QString &ASection, const QString &AKey,
                                 const T &AValue)
{
  if (!MayWriteSettings(AForm))
    return;
  if (QTreeWidgetItem *node = AForm.ActiveMapOrViewNode())
    if (WriteNodeSetting(AForm, node, ASection, AKey, AValue))
      AForm.SetProjectModified(true);
}

#define VOX_WRITE_BACK(T)                                                                                              \
  template void WriteSelectedMapOrViewSetting<T>(TvoxProjectSettingsForm &, const QString &, const QString &,         \
                                                 const T &);                                                           \
  template void WriteActiveMapOrViewSetting<T>(TvoxProjectSettingsForm &, const QString &, const QString &, const T &);
VOX_WRITE_BACK(QString)
VOX_WRITE_BACK(bool)
VOX_WRITE_BACK(int)
VOX_WRITE_BACK(TGIS_ViewerMode)
VOX_WRITE_BACK(TMapCoordinateDisplayType)
#undef VOX_WRITE_BACK

void DoAfterChangeOfSetting(TvoxProjectSettingsForm &AForm)
{
  if (!AForm.AfterChangeEventLocked())
    AForm.DoAfterChange();
}

TMapOrViewCommonSettings DefaultMapOrViewCommonSettingsOf(const TvoxProjectSettingsForm &AForm)
{
  return DefaultsOf(AForm, &TvoxMainFormLink::DefaultMapOrViewCommonSettings);
}

TMapOrViewClientSettings DefaultMapOrViewClientSettingsOf(const TvoxProjectSettingsForm &AForm)
{
  return DefaultsOf(AForm, &TvoxMainFormLink::DefaultMapOrViewClientSettings);
}

TTemporaryMapOrViewCommonSettings DefaultTemporaryMapOrViewCommonSettingsOf(const TvoxProjectSettingsForm &AForm)
{
  return DefaultsOf(AForm, &TvoxMainFormLink::DefaultTemporaryMapOrViewCommonSettings);
}

TTemporaryMapOrViewSettings DefaultTemporaryMapOrViewClientSettingsOf(const TvoxProjectSettingsForm &AForm)
{
  return DefaultsOf(AForm, &TvoxMainFormLink::DefaultTemporaryMapOrViewClientSettings);
}

std::vector<TvoxMapOrViewTreeEntry> MapsAndViewsTreeEntries(const TvoxProjectSettingsForm &AForm)
{
  std::vector<TvoxMapOrViewTreeEntry> entries;
  QTreeWidget *tree = AForm.FMapsAndViews;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem *map = tree->topLevelItem(i);
    entries.push_back({map->text(TvoxProjectSettingsForm::tlcMapsAndViewsName), QString(), map->isSelected()});
    for (int j = 0; j < map->childCount(); ++j) {
      QTreeWidgetItem *view = map->child(j);
      entries.push_back({map->text(TvoxProjectSettingsForm::tlcMapsAndViewsName),
                         view->text(TvoxProjectSettingsForm::tlcMapsAndViewsName), view->isSelected()});
    }
  }
  return entries;
}
