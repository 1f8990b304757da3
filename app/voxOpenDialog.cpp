/*
 * Wraps the toolkit's file dialog so that callers can work with a filter text and 1-based entry
 * indexes. FilterPairs is the one parser of that text: the dialog's name filters and the helpers'
 * extension list are both built from it, so an index means the same pair in both. The helpers keep
 * the selected entry, the default extension and the typed name in step through TOpenDialog's
 * public methods. The filter has to be set before an index or an extension can be looked up.
 */
#include "app/voxOpenDialog.h"

#include "platform/rtl/FileNames.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// One entry of the filter text. Patterns may be empty; the pair still takes up an index.
struct FilterPair
{
  QString Description;
  QStringList Patterns;
};

// The pairs of a filter text, up to the first pair without a pattern part.
QList<FilterPair> FilterPairs(const QString &filter)
{
  QList<FilterPair> pairs;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Takes a description and its pattern part together, so a last description without a partner is
  // dropped: "Text|*.txt;*.csv|All" has three parts and gives one pair with two patterns. An empty
  // text is a single part and gives no pair.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    FilterPair pair{parts[i], {}};
    for (const QString &pattern : parts[i + 1].split(QLatin1Char(';')))
      if (!pattern.trimmed().isEmpty())
        pair.Patterns << pattern.trimmed();
    pairs << pair;
  }
  return pairs;
}

} // namespace

// The parent must not be destroyed before this object: it would delete its child dialog, which
// FDialog owns as well.
TOpenDialog::TOpenDialog(TvoxFileKind AFileKind, QWidget *parent)
    : FDialog(std::make_unique<QFileDialog>(parent)), FFileKind(AFileKind)
{
  FDialog->setDirectory(voxFileDialogStartFolder(AFileKind));
  FDialog->setOption(QFileDialog::DontUseNativeDialog, true);
  FDialog->setOption(QFileDialog::HideNameFilterDetails, true);
  QObject::connect(FDialog.get(), &QFileDialog::filterSelected, [this] {
    if (OnTypeChange)
      OnTypeChange(*this);
  });
}

// Defined here, where QFileDialog is a complete type, as unique_ptr needs to delete it.
TOpenDialog::~TOpenDialog() = default;

void TOpenDialog::SetFilter(const QString &value)
{
  FFilter = value;
  FDialog->setNameFilters(FilterToNameFilters(value));
}

int TOpenDialog::FilterIndex() const
{
  // The dialog names its selected entry as it shows it: by the description alone.
  const QString selected = FDialog->selectedNameFilter();
  const QList<FilterPair> pairs = FilterPairs(FFilter);
  const QStringList filters = FDialog->nameFilters();
  // An entry matches by its full name filter or by its bare description. The first match wins, so
  // of two pairs with equal descriptions the lower index is returned.
  for (qsizetype i = 0; i < filters.size(); ++i)
    if (filters[i] == selected || (i < pairs.size() && pairs[i].Description.trimmed() == selected))
      return int(i) + 1;
  return 0;
}

void TOpenDialog::SetFilterIndex(int value)
{
  const QStringList filters = FDialog->nameFilters();
  // An index outside the entries leaves the selection as it is.
  if (value >= 1 && value <= filters.size())
    FDialog->selectNameFilter(filters[value - 1]);
}

QString TOpenDialog::DefaultExt() const
{
  return FDialog->defaultSuffix();
}

void TOpenDialog::SetDefaultExt(const QString &value)
{
  FDialog->setDefaultSuffix(value);
}

void TOpenDialog::SetFileMustExist(bool value)
{
  FFileMustExist = value;
  FDialog->setFileMode(value ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
}

QString TOpenDialog::TypedFileName() const
{
  // The line edit is found by the object name the toolkit gives it. Without such a child the name
  // reads as empty, and setting it does nothing.
  const auto *edit = FDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  return edit ? edit->text() : QString();
}

void TOpenDialog::SetTypedFileName(const QString &value)
{
  if (auto *edit = FDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
    edit->setText(value);
}

QString TOpenDialog::Folder() const
{
  return FDialog->directory().absolutePath();
}

bool TOpenDialog::Execute()
{
  // Where it stands now: the kind's start folder, or the one its caller pointed it to.
  return voxExecFileDialog(*FDialog, FFileKind, Folder());
}

QStringList TOpenDialog::Files() const
{
  return FDialog->selectedFiles();
}

QStringList FilterToNameFilters(const QString &filter)
{
  QStringList filters;
  for (const FilterPair &pair : FilterPairs(filter))
    filters << pair.Description + QStringLiteral(" (") + pair.Patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  return filters;
}

namespace TOpenDialogHelper {

QList<TFilterExtension> GetFilterExtensionList(const QString &filter)
{
  QList<TFilterExtension> list;
  int index = 0;
  for (const FilterPair &pair : FilterPairs(filter)) {
    // Pairs without patterns are counted too, which keeps the index equal to the dialog's entry.
    // "Images|*.jpg;*.png|All|*.*" gives jpg with 1, png with 1 and * with 2.
    ++index;
    for (const QString &pattern : pair.Patterns)
      list << TFilterExtension{pattern.mid(2), index};
  }
  return list;
}

QString GetFilterExtension(int filterIndex, const QString &filter)
{
  for (const TFilterExtension &entry : GetFilterExtensionList(filter))
    if (entry.FilterIndex == filterIndex)
      return entry.Extension;
  return QString();
}

QString GetFilterExtension(const TOpenDialog &dialog, int filterIndex)
{
  return GetFilterExtension(filterIndex, dialog.Filter());
}

QString FilterExtension(const TOpenDialog &dialog)
{
  return GetFilterExtension(dialog, dialog.FilterIndex());
}

int GetFilterIndex(const QString &extension, const QString &filter)
{
  for (const TFilterExtension &entry : GetFilterExtensionList(filter))
    if (AnsiSameText(entry.Extension, extension))
      return entry.FilterIndex;
  return 0;
}

int GetFilterIndex(const TOpenDialog &dialog, const QString &extension)
{
  return GetFilterIndex(extension, dialog.Filter());
}

void SetFilterIndexToDefaultExt(TOpenDialog &dialog)
{
  const int index = GetFilterIndex(dialog, dialog.DefaultExt());
  if (index > 0)
    dialog.SetFilterIndex(index);
}

void SetDefaultExtToFilterIndex(TOpenDialog &dialog)
{
  const QString extension = FilterExtension(dialog);
  // "*" stands for all files and cannot be appended to a name, so the previous default extension
  // stays.
  if (extension != QLatin1String("*"))
    dialog.SetDefaultExt(extension);
}

void SetDefaultExtAndFilterIndex(TOpenDialog &dialog, const QString &extension)
{
  if (extension == QLatin1String("*"))
    return;
  const int index = GetFilterIndex(dialog, extension);
  if (index > 0) {
    dialog.SetDefaultExt(extension);
    dialog.SetFilterIndex(index);
  }
}

void SetDefaultExtAndFilterIndex(TOpenDialog &dialog, int filterIndex)
{
  if (filterIndex <= 0)
    return;
  const QString extension = GetFilterExtension(dialog, filterIndex);
  // Also empty for an index past the last pair. With "Text|*.txt|All|*.*", index 2 selects All and
  // keeps the default extension, while index 3 changes nothing.
  if (extension.isEmpty())
    return;
  dialog.SetFilterIndex(filterIndex);
  if (extension != QLatin1String("*"))
    dialog.SetDefaultExt(extension);
}

void DefOnTypeChange(TOpenDialog *sender)
{
  if (!sender)
    return;
  // This must come first, because ChangeFileNameExt reads the default extension set here.
  SetDefaultExtToFilterIndex(*sender);
  ChangeFileNameExt(sender);
}

void ChangeFileNameExt(TOpenDialog *sender)
{
  if (!sender)
    return;
  const QString typed = sender->TypedFileName();
  if (typed.isEmpty())
    return;
  const QString changed = ChangeFileExt(typed, QLatin1Char('.') + sender->DefaultExt());
  // filePath joins a relative name to the folder and returns an absolute one unchanged, so both
  // kinds of typed name are checked correctly.
  if (sender->FileMustExist() && !QFileInfo::exists(QDir(sender->Folder()).filePath(changed)))
    return;
  sender->SetTypedFileName(changed);
}

} // namespace TOpenDialogHelper
