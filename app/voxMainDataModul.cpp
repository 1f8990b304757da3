/*
 * Creates the shared file dialogs on demand from a table, and draws and swaps the chevrons of
 * collapsible layout groups. The dialog getters all go through Dialog, which fills a slot of
 * FDialogs on the first call and hands out the same object afterwards, so what one caller changes
 * on a dialog is still there for the next. The save dialogs call back into this object when their
 * file type changes.
 */
#include "app/voxMainDataModul.h"

#include "app/voxOpenDialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPixmap>

namespace {

const char kProjectFilter[] = "Project files (*.ini)|*.ini|All files (*.*)|*.*";
const char kImageFilter[] =
    "All files (*.*)|*.*|All graphics (*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.tif;*.tiff)|*.bmp;*.gif;*.jpg;*.jpeg;*.png;"
    "*.tif;*.tiff|Bitmaps (*.bmp)|*.bmp|CompuServe GIF Image (*.gif)|*.gif|JPEG Image File (*.jpg;*.jpeg)|*.jpg;"
    "*.jpeg|Portable Network Graphics (*.png)|*.png|TIFF Images (*.tif;*.tiff)|*.tif;*.tiff";
const char kExeFilter[] = "Application files (*.exe)|*.exe|All files (*.*)|*.*";

// One row of kDialogSetups. Dialog uses the dialog kind as the row index without a check, so a new
// kind needs its row at the same position as in the enumeration.
struct TDialogSetup
{
  TvoxFileKind FileKind;
  const char *Title;
  const char *Filter;
  const char *DefaultExt;
  bool Save;
  bool MultiSelect;  // several existing files
  bool ShowHidden;
  bool TypeChangeHandler;
};

// In the order of the data module's dialog kinds.
const TDialogSetup kDialogSetups[] = {
    {fkLayers, "Open project...", kProjectFilter, "ini", false, true, true, false},
    {fkPictures, "Load image...", kImageFilter, "png", false, false, false, false},
    {fkProjects, "Open project...", kProjectFilter, "ini", false, true, true, false},
    {fkProjects, "Save project file as...", kProjectFilter, "ini", true, false, false, true},
    {fkPrograms, "Save exe file as...", kExeFilter, "exe", true, false, false, true},
};

// A chevron glyph pointing up (collapse) or down (expand).
QIcon ChevronGlyph(bool up)
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Y grows downwards, so the upward chevron has its middle point at 6.0 above ends at 10.5, and
  // the downward one has it at 10.0 below ends at 5.5.
  const QPointF points[] = {{3.5, up ? 10.5 : 5.5}, {8.0, up ? 6.0 : 10.0}, {12.5, up ? 10.5 : 5.5}};
  painter.drawPolyline(points, 3);
  return QIcon(pixmap);
}

const char *const kExpanded = "Expanded";

} // namespace

TvoxMainDataModul::TvoxMainDataModul() : FCollapseGlyph(ChevronGlyph(true)), FExpandGlyph(ChevronGlyph(false))
{
  // The file dialogs are always the toolkit's own (see TOpenDialog), the newest style there is.
}

TvoxMainDataModul::~TvoxMainDataModul() = default;

QIcon TvoxMainDataModul::cxImageList1(int index) const
{
  switch (index) {
  case ImageCollapse: return FCollapseGlyph;
  case ImageExpand: return FExpandGlyph;
  default: return QIcon();
  }
}

TOpenDialog &TvoxMainDataModul::Dialog(TDialogKind kind)
{
  // A reference to the slot itself, so that the assignment below keeps the new dialog for later
  // calls.
  std::unique_ptr<TOpenDialog> &dialog = FDialogs[kind];
  if (dialog)
    return *dialog;
  const TDialogSetup &setup = kDialogSetups[kind];
  dialog = std::make_unique<TOpenDialog>(setup.FileKind);
  dialog->Dialog().setWindowTitle(QString::fromUtf8(setup.Title));
  dialog->SetFilter(QString::fromUtf8(setup.Filter));
  dialog->SetDefaultExt(QString::fromUtf8(setup.DefaultExt));
  if (setup.Save)
    dialog->Dialog().setAcceptMode(QFileDialog::AcceptSave);
  if (setup.MultiSelect) {
    dialog->SetFileMustExist(true);
    dialog->Dialog().setFileMode(QFileDialog::ExistingFiles);
  }
  // Added to the flags already set; passing QDir::Hidden alone would drop the ones that let files
  // and folders be listed.
  if (setup.ShowHidden)
    dialog->Dialog().setFilter(dialog->Dialog().filter() | QDir::Hidden);
  // The captured pointer stays valid because this object owns the dialog and cannot be copied.
  if (setup.TypeChangeHandler)
    dialog->OnTypeChange = [this](TOpenDialog &sender) { sdlSaveProjectDialogTypeChange(&sender); };
  return *dialog;
}

TOpenDialog &TvoxMainDataModul::odlAddLayerDialog() { return Dialog(dkAddLayer); }
TOpenDialog &TvoxMainDataModul::odlLoadClientAboutFormImageDialog() { return Dialog(dkLoadImage); }
TOpenDialog &TvoxMainDataModul::odlOpenProjectDialog() { return Dialog(dkOpenProject); }
TOpenDialog &TvoxMainDataModul::sdlSaveProjectDialog() { return Dialog(dkSaveProject); }
TOpenDialog &TvoxMainDataModul::sdlSaveAsExeDialog() { return Dialog(dkSaveAsExe); }

void TvoxMainDataModul::ExpandCollapseLayoutGroup(QAbstractButton *AButton)
{
  QWidget *group = AButton ? AButton->parentWidget() : nullptr;
  if (!group)
    return;
  const QVariant state = group->property(kExpanded);
  // A group that was never toggled has no such property and counts as expanded, so its first click
  // gives false and hides the content.
  const bool expanded = !(state.isValid() ? state.toBool() : true);
  group->setProperty(kExpanded, expanded);
  // Only direct children are switched: a nested group disappears with its parent but keeps its own
  // expanded state. The button must stay visible to undo the toggle, and child windows such as
  // dialogs are not part of the content.
  for (QWidget *content : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (content != AButton && !content->isWindow())
      content->setVisible(expanded);
  AButton->setIcon(cxImageList1(expanded ? ImageCollapse : ImageExpand));
  AButton->setToolTip(expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
}

void TvoxMainDataModul::sdlSaveProjectDialogTypeChange(TOpenDialog *Sender)
{
  if (!Sender)
    return;
  const QString extension = TOpenDialogHelper::FilterExtension(*Sender);
  Sender->SetDefaultExt(extension == QLatin1String("*") ? QStringLiteral("ini") : extension);
  TOpenDialogHelper::ChangeFileNameExt(Sender);
}

// Returned by reference so that the start-up can fill and reset this one pointer; other callers
// must expect it to be null outside that span.
std::unique_ptr<TvoxMainDataModul> &voxMainDataModul()
{
  static std::unique_ptr<TvoxMainDataModul> dataModule;
  return dataModule;
}
