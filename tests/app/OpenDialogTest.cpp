/*
 * Checks the helpers that keep a dialog's filter, default extension and typed file name in step.
 * The first tests take filter strings apart; the later ones apply them to a dialog and follow a
 * change from the chosen entry to the extension and on to the typed name.
 */
#include "app/voxOpenDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TOpenDialogHelper;

namespace {

// Descriptions and masks alternate, and entries count from 1: jpg and jpeg belong to 1, bmp to 2,
// all files to 3. The numbers expected below rest on this order.
const QString Images = QStringLiteral("Jpeg (*.jpg)|*.jpg;*.jpeg|Bitmap|*.bmp|All files|*.*");

} // namespace

TEST(OpenDialogHelper, ListsTheExtensionsOfAFilter)
{
  struct Case { QString filter; QList<TFilterExtension> list; };
  // Each extension carries the number of its entry. A description without masks adds nothing.
  const Case cases[] = {
      {Images, {{"jpg", 1}, {"jpeg", 1}, {"bmp", 2}, {"*", 3}}},
      {QStringLiteral("A|*.a|B|*.b;*.c"), {{"a", 1}, {"b", 2}, {"c", 2}}},
      {QStringLiteral("A|*.a|Described only"), {{"a", 1}}},
      {QString(), {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GetFilterExtensionList(c.filter), c.list) << c.filter.toStdString();

  EXPECT_EQ(GetFilterExtension(1, Images), QStringLiteral("jpg"));
  // An entry number past the end gives an empty extension.
  EXPECT_EQ(GetFilterExtension(4, Images), QString());
  EXPECT_EQ(GetFilterIndex(QStringLiteral("JPEG"), Images), 1);
  EXPECT_EQ(GetFilterIndex(QStringLiteral("*"), Images), 3);
  // Since entries count from 1, 0 means not found.
  EXPECT_EQ(GetFilterIndex(QStringLiteral("png"), Images), 0);
}

TEST(OpenDialogHelper, FiltersBecomeNameFiltersOfTheDialog)
{
  EXPECT_EQ(FilterToNameFilters(Images),
            (QStringList{QStringLiteral("Jpeg (*.jpg) (*.jpg *.jpeg)"), QStringLiteral("Bitmap (*.bmp)"),
                         QStringLiteral("All files (*.*)")}));
  TOpenDialog dialog(fkLayers);
  dialog.SetFilter(Images);
  EXPECT_EQ(dialog.Dialog().nameFilters().size(), 3);
  dialog.SetFilterIndex(2);
  EXPECT_EQ(dialog.FilterIndex(), 2);
  EXPECT_EQ(FilterExtension(dialog), QStringLiteral("bmp"));
}

TEST(OpenDialogHelper, DefaultExtensionAndFilterIndexFollowEachOther)
{
  TOpenDialog dialog(fkLayers);
  dialog.SetFilter(Images);
  dialog.SetDefaultExt(QStringLiteral("bmp"));
  SetFilterIndexToDefaultExt(dialog);
  EXPECT_EQ(dialog.FilterIndex(), 2);

  SetDefaultExtAndFilterIndex(dialog, QStringLiteral("*"));  // changes nothing
  EXPECT_EQ(dialog.FilterIndex(), 2);
  EXPECT_EQ(dialog.DefaultExt(), QStringLiteral("bmp"));

  // The extension asked for is kept, although jpg comes first in entry 1.
  SetDefaultExtAndFilterIndex(dialog, QStringLiteral("jpeg"));
  EXPECT_EQ(dialog.FilterIndex(), 1);
  EXPECT_EQ(dialog.DefaultExt(), QStringLiteral("jpeg"));

  SetDefaultExtAndFilterIndex(dialog, 3);  // the all-files entry keeps the extension
  EXPECT_EQ(dialog.FilterIndex(), 3);
  EXPECT_EQ(dialog.DefaultExt(), QStringLiteral("jpeg"));
  SetDefaultExtToFilterIndex(dialog);
  EXPECT_EQ(dialog.DefaultExt(), QStringLiteral("jpeg"));
}

TEST(OpenDialogHelper, ChangingTheTypeChangesTheTypedExtension)
{
  QTemporaryDir temp;
  TOpenDialog dialog(fkLayers);
  dialog.SetFilter(Images);
  // The check for existing files further down looks in this folder.
  dialog.Dialog().setDirectory(temp.path());
  dialog.OnTypeChange = [](TOpenDialog &sender) { DefOnTypeChange(&sender); };

  // Only the last suffix is replaced, so ".v1" stays.
  dialog.SetTypedFileName(QStringLiteral("roads.v1.jpg"));
  dialog.SetFilterIndex(2);
  emit dialog.Dialog().filterSelected(dialog.Dialog().selectedNameFilter());
  EXPECT_EQ(dialog.DefaultExt(), QStringLiteral("bmp"));
  EXPECT_EQ(dialog.TypedFileName(), QStringLiteral("roads.v1.bmp"));

  // A dialog for existing files changes the name only to one that exists.
  dialog.SetFileMustExist(true);
  dialog.SetDefaultExt(QStringLiteral("jpeg"));
  ChangeFileNameExt(&dialog);
  EXPECT_EQ(dialog.TypedFileName(), QStringLiteral("roads.v1.bmp"));
  // Creates an empty file, closed again as the temporary object goes.
  QFile(temp.path() + QStringLiteral("/roads.v1.jpeg")).open(QIODevice::WriteOnly);
  ChangeFileNameExt(&dialog);
  EXPECT_EQ(dialog.TypedFileName(), QStringLiteral("roads.v1.jpeg"));

  // Without a typed name no bare extension may appear.
  dialog.SetTypedFileName(QString());
  ChangeFileNameExt(&dialog);
  EXPECT_EQ(dialog.TypedFileName(), QString());
}
