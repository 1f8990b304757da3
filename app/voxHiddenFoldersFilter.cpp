#include "app/voxHiddenFoldersFilter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace {

class THiddenFoldersFilter : public QSortFilterProxyModel
{
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void setSourceModel(QAbstractItemModel *AModel) override
  {
    QSortFilterProxyModel::setSourceModel(AModel);
    // The dialog enters a folder by the model's root and then looks for it among the rows: a hidden
    // folder entered (and those on the way to it) must be among them by then.
    if (auto *files = qobject_cast<QFileSystemModel *>(AModel))
      QObject::connect(files, &QFileSystemModel::rootPathChanged, this, [this] { invalidateFilter(); });
  }

protected:
  bool filterAcceptsRow(int ARow, const QModelIndex &AParent) const override
  {
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!files)
      return true;
    const QFileInfo info = files->fileInfo(files->index(ARow, 0, AParent));
    if (!info.isDir() || !info.isHidden())
      return true;
    const QString folder = info.absoluteFilePath();
    const QString shown = QDir(files->rootPath()).absolutePath();
    return shown == folder || shown.startsWith(folder + QLatin1Char('/'));
  }
};

} // namespace

void voxListHiddenFilesButNotHiddenFolders(QFileDialog &ADialog)
{
  ADialog.setFilter(ADialog.filter() | QDir::Hidden);
  ADialog.setProxyModel(new THiddenFoldersFilter(&ADialog));
}
