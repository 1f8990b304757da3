/*
 * Checks the glyphs, the collapsible layout groups and the shared file dialogs that the data
 * module provides. Each test but the last makes its own module on the stack, and the dialogs are
 * used through references into it, so the module must outlive them. Changes of file type are
 * driven both through the dialog's signal and by calling the handler directly.
 */
#include "app/voxMainDataModul.h"
#include "app/voxOpenDialog.h"

#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(MainDataModul, ALayoutGroupButtonTogglesItsGroupGlyphAndHint)
{
  TvoxMainDataModul dataModule;
  // An index without an image gives a null icon instead of failing.
  EXPECT_TRUE(dataModule.cxImageList1(10).isNull());
  // Copies of an icon share its cache key, so the key tells later which glyph the button shows.
  const qint64 collapse = dataModule.cxImageList1(TvoxMainDataModul::ImageCollapse).cacheKey();
  const qint64 expand = dataModule.cxImageList1(TvoxMainDataModul::ImageExpand).cacheKey();
  ASSERT_NE(collapse, expand);

  // The button and the content are siblings in the group: collapsing hides the content but must
  // leave the button, or the group could not be opened again. The group is never shown, so the
  // checks use isHidden, which tells a widget's own state.
  QWidget group;
  auto *button = new QToolButton(&group);
  auto *content = new QLabel(QStringLiteral("content"), &group);
  button->setIcon(dataModule.cxImageList1(TvoxMainDataModul::ImageCollapse));
  button->setToolTip(QStringLiteral("Collapse"));
  button->setStatusTip(QStringLiteral("Shows or hides the map settings"));

  dataModule.ExpandCollapseLayoutGroup(button);
  EXPECT_TRUE(content->isHidden());
  EXPECT_FALSE(button->isHidden());
  EXPECT_EQ(button->icon().cacheKey(), expand);
  EXPECT_EQ(button->toolTip(), QStringLiteral("Expand"));

  dataModule.ExpandCollapseLayoutGroup(button);
  EXPECT_FALSE(content->isHidden());
  EXPECT_EQ(button->icon().cacheKey(), collapse);
  EXPECT_EQ(button->toolTip(), QStringLiteral("Collapse"));
  EXPECT_EQ(button->statusTip(), QStringLiteral("Shows or hides the map settings"));

  // A missing button must be accepted.
  dataModule.ExpandCollapseLayoutGroup(nullptr);
}

TEST(MainDataModul, TheSharedDialogsAreSetUpAsTheirUsesNeed)
{
  TvoxMainDataModul dataModule;
  struct Case
  {
    TOpenDialog &dialog;
    const char *title;
    const char *defaultExt;
    QFileDialog::AcceptMode acceptMode;
    QFileDialog::FileMode fileMode;
    int filters;
  };
  const Case cases[] = {
      {dataModule.odlAddLayerDialog(), "Open project...", "ini", QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, 2},
      {dataModule.odlOpenProjectDialog(), "Open project...", "ini", QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, 2},
      {dataModule.odlLoadClientAboutFormImageDialog(), "Load image...", "png", QFileDialog::AcceptOpen, QFileDialog::AnyFile, 7},
      {dataModule.sdlSaveProjectDialog(), "Save project file as...", "ini", QFileDialog::AcceptSave, QFileDialog::AnyFile, 2},
      {dataModule.sdlSaveAsExeDialog(), "Save exe file as...", "exe", QFileDialog::AcceptSave, QFileDialog::AnyFile, 2},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.dialog.Dialog().windowTitle(), QLatin1String(c.title));
    EXPECT_EQ(c.dialog.DefaultExt(), QLatin1String(c.defaultExt)) << c.title;
    EXPECT_EQ(c.dialog.Dialog().acceptMode(), c.acceptMode) << c.title;
    EXPECT_EQ(c.dialog.Dialog().fileMode(), c.fileMode) << c.title;
    EXPECT_EQ(c.dialog.Dialog().nameFilters().size(), c.filters) << c.title;
  }
  EXPECT_TRUE(dataModule.odlAddLayerDialog().Dialog().filter().testFlag(QDir::Hidden));
  // A second call returns the same dialog, so settings made on it last as long as the module.
  EXPECT_EQ(&dataModule.odlAddLayerDialog(), &cases[0].dialog);  // made once
}

TEST(MainDataModul, TheSaveDialogsFollowTheChosenFileType)
{
  QTemporaryDir temp;
  TvoxMainDataModul dataModule;
  TOpenDialog &project = dataModule.sdlSaveProjectDialog();
  project.Dialog().setDirectory(temp.path());
  project.SetTypedFileName(QStringLiteral("roads.txt"));
  project.SetFilterIndex(2);  // All files: the typed name keeps "ini"
  // Sends by hand the signal that a user's choice of a type would send. The all-files entry offers
  // no extension of its own, so "txt" gives way to the default "ini".
  emit project.Dialog().filterSelected(project.Dialog().selectedNameFilter());
  EXPECT_EQ(project.DefaultExt(), QStringLiteral("ini"));
  EXPECT_EQ(project.TypedFileName(), QStringLiteral("roads.ini"));

  TOpenDialog &exe = dataModule.sdlSaveAsExeDialog();
  exe.SetTypedFileName(QStringLiteral("viewer.ini"));
  exe.SetFilterIndex(1);
  // The handler works on the dialog it is given, here the exe one, whose first entry turns
  // "viewer.ini" into "viewer.exe".
  dataModule.sdlSaveProjectDialogTypeChange(&exe);
  EXPECT_EQ(exe.TypedFileName(), QStringLiteral("viewer.exe"));
  dataModule.sdlSaveProjectDialogTypeChange(nullptr);
}

TEST(MainDataModul, IsMadeByTheStartAlone)
{
  // Asking for the shared module doesn't create it; without one the answer is null.
  EXPECT_EQ(voxMainDataModul(), nullptr);
}
