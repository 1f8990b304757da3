#pragma once

#include "AddLayerTestSupport.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <functional>

namespace viewer_helper_test {

// What a file dialog of the project operations showed.
struct ShownFileDialog
{
  QString Title;
  QString TypedName;
  QString Folder;
  QStringList Filters;
  QString SelectedFilter;
  bool ForSaving = false;
  bool ConfirmsOverwrite = true;
};

inline QByteArray FileBytes(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The opening and saving operations of project files on a viewer with a folder of its own; the
// file dialogs are answered as the reader would answer them.
class ProjectFileFixture : public AddLayerFixture
{
protected:
  // In the next file dialog: records what it shows, then types the path's file name in the path's
  // folder and confirms (the dialog's own accept checks the name, as the reader's button would);
  // afterConfirm runs once the dialog was confirmed, before the operation goes on.
  void ChooseFile(const QString &path, const std::function<void()> &afterConfirm = {})
  {
    WhenDialog<QFileDialog>([this, path, afterConfirm](QFileDialog &dialog) {
      Record(dialog);
      for (const QString &filter : dialog.nameFilters())
        if (filter.startsWith(QStringLiteral("All Files")))
          dialog.selectNameFilter(filter);
      dialog.setDirectory(QFileInfo(path).path());
      auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(edit, nullptr);
      auto *list = dialog.findChild<QListView *>(QStringLiteral("listView"));
      ASSERT_NE(list, nullptr);
      const bool typed = QTest::qWaitFor(
          [&] {
            edit->setText(QFileInfo(path).fileName());
            QTest::qWait(20);
            list->selectionModel()->clearSelection();
            return dialog.selectedFiles() == QStringList{path};
          },
          3000);
      ASSERT_TRUE(typed) << dialog.selectedFiles().join(u',').toStdString();
      static_cast<QDialog &>(dialog).accept();
      if (afterConfirm)
        afterConfirm();
    });
  }
  // In the next file dialog: records what it shows and cancels.
  void CancelFileDialog()
  {
    WhenDialog<QFileDialog>([this](QFileDialog &dialog) {
      Record(dialog);
      dialog.reject();
    });
  }

  void Record(QFileDialog &dialog)
  {
    Shown.Title = dialog.windowTitle();
    if (auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
      Shown.TypedName = edit->text();
    Shown.Folder = dialog.directory().absolutePath();
    Shown.Filters = dialog.nameFilters();
    Shown.SelectedFilter = dialog.selectedNameFilter();
    Shown.ForSaving = dialog.acceptMode() == QFileDialog::AcceptSave;
    Shown.ConfirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
  }

  // The names of the files in the folder (hidden ones too).
  QStringList FolderEntries() const
  {
    return QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  ShownFileDialog Shown;
};

} // namespace viewer_helper_test
