/*
 * Picks a picture from a file and holds it as a bitmap for the caller to read after the modal run.
 * Both Execute calls fill the bitmap first, clear FChanged last and then show the dialog. Whatever
 * replaces the bitmap ends in ShowBitmap, so the preview follows FBitmap. FChanged is set by the
 * reader's own actions alone, not by SetBitmap or LoadBitmap.
 */
#include "ui/legend/GisControlLegendBMP.h"

#include "gis/core/GisBitmap.h"
#include "gis/core/GisResource.h"
#include "platform/rtl/Exception.h"

#include <QFileDialog>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int BitmapPreviewSize = 160;

} // namespace

TGIS_ControlLegendBMP::TGIS_ControlLegendBMP(QWidget *_parent)
    : TGIS_ControlPicker(_parent, QStringLiteral("GIS_ControlLegendBMP"))
{
  setWindowTitle(GisLocalizedText(GIS_RS_LEGEND_DLGBITMAP));
  imgBitmap = new QLabel(pnlMain);
  imgBitmap->setObjectName(QStringLiteral("imgBitmap"));
  imgBitmap->setAlignment(Qt::AlignCenter);
  imgBitmap->setFixedSize(BitmapPreviewSize, BitmapPreviewSize);
  auto *panelLayout = new QVBoxLayout(pnlMain);
  FitIntoPanel(panelLayout);
  panelLayout->addWidget(imgBitmap);

  btnSelect = MakeSideButton(GIS_RS_BTN_SELECT, "btnSelect");
  connect(btnSelect, &QPushButton::clicked, this, [this] { ChooseFile(); });
  FinishPicker({btnSelect}, fkPictures, GisLocalizedText(GIS_RS_LEGEND_DLGBITMAP_FILTER), [this] {
    SetBitmap(nullptr);
    FChanged = true;
  });
  ShowBitmap();
}

// Defined here, where TGIS_Bitmap is complete: the header only declares it, and unique_ptr needs
// the whole type to delete it.
TGIS_ControlLegendBMP::~TGIS_ControlLegendBMP() = default;

int TGIS_ControlLegendBMP::Execute(const QString &_path, const TGIS_HelpEvent &_onhelp)
{
  SetHelpHandler(_onhelp);
  dlgOpen->selectFile(_path);
  LoadBitmap(_path);
  FChanged = false;
  return ShowModal();
}

int TGIS_ControlLegendBMP::Execute(const QImage &_picture, const QString &_path, const TGIS_HelpEvent &_onhelp)
{
  SetHelpHandler(_onhelp);
  dlgOpen->selectFile(_path);
  TGIS_Bitmap picture;
  picture.Assign(_picture);
  SetBitmap(&picture);
  FChanged = false;
  return ShowModal();
}

void TGIS_ControlLegendBMP::SetBitmap(const TGIS_Bitmap *_bitmap)
{
  if (_bitmap && !_bitmap->isNull()) {
    if (!FBitmap)
      FBitmap = std::make_unique<TGIS_Bitmap>();
    FBitmap->Assign(*_bitmap);
  } else {
    FBitmap.reset();
  }
  ShowBitmap();
}

void TGIS_ControlLegendBMP::LoadBitmap(const QString &_path)
{
  // Dropped before loading, so a failed file leaves no bitmap instead of the one held before.
  FBitmap.reset();
  if (!_path.isEmpty()) {
    auto bitmap = std::make_unique<TGIS_Bitmap>();
    try {
      bitmap->LoadFromFile(_path);
      if (!bitmap->isNull())
        FBitmap = std::move(bitmap);
    } catch (const Exception &) {
      // A file that does not load gives no bitmap, without a message.
    }
  }
  ShowBitmap();
}

void TGIS_ControlLegendBMP::ShowBitmap()
{
  if (!FBitmap) {
    imgBitmap->setPixmap(QPixmap());
    imgBitmap->setText(GisLocalizedText(GIS_RS_LEGEND_NONE));
    return;
  }
  QImage shown = *FBitmap;
  // Only shrinks, keeping the proportions: 320 x 80 is shown as 160 x 40, while a 16 x 16 pattern
  // keeps its size.
  if (shown.width() > imgBitmap->width() || shown.height() > imgBitmap->height())
    shown = shown.scaled(imgBitmap->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  imgBitmap->setPixmap(QPixmap::fromImage(shown));
}

void TGIS_ControlLegendBMP::ChooseFile()
{
  const QString path = RunOpenDialog();
  // An empty path leaves both the bitmap and FChanged as they were.
  if (path.isEmpty())
    return;
  LoadBitmap(path);
  FChanged = true;
}
