#include "ui/legend/GisControlLegendBMP.h"

#include "gis/core/GisBitmap.h"
#include "gis/core/GisResource.h"
#include "platform/rtl/Exception.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int BitmapPreviewSize = 160;

} // namespace

TGIS_ControlLegendBMP::TGIS_ControlLegendBMP(QWidget *_parent)
    : TGIS_ControlDialog(_parent, QStringLiteral("GIS_ControlLegendBMP"))
{
  setWindowTitle(GisLocalizedText(GIS_RS_LEGEND_DLGBITMAP));
  pnlMain = new QFrame(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  pnlMain->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  imgBitmap = new QLabel(pnlMain);
  imgBitmap->setObjectName(QStringLiteral("imgBitmap"));
  imgBitmap->setAlignment(Qt::AlignCenter);
  imgBitmap->setFixedSize(BitmapPreviewSize, BitmapPreviewSize);
  auto *panelLayout = new QVBoxLayout(pnlMain);
  panelLayout->setContentsMargins(pnlMain->frameWidth(), pnlMain->frameWidth(), pnlMain->frameWidth(),
                                  pnlMain->frameWidth());
  panelLayout->addWidget(imgBitmap);

  btnSelect = new QPushButton(GisLocalizedText(GIS_RS_BTN_SELECT), this);
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  btnSelect->setAutoDefault(false);
  btnReset = new QPushButton(GisLocalizedText(GIS_RS_BTN_RESET), this);
  btnReset->setObjectName(QStringLiteral("btnReset"));
  btnReset->setAutoDefault(false);
  connect(btnSelect, &QPushButton::clicked, this, [this] { ChooseFile(); });
  connect(btnReset, &QPushButton::clicked, this, [this] {
    SetBitmap(nullptr);
    FChanged = true;
  });

  const TStandardButtons standard = MakeStandardButtons();
  auto *buttons = standard.Box;
  btnOK = standard.OK;
  btnCancel = standard.Cancel;
  btnHelp = standard.Help;

  dlgOpen = MakeOpenFileDialog(GisLocalizedText(GIS_RS_LEGEND_DLGBITMAP_FILTER));
  LayOutPicker(pnlMain, {btnSelect}, btnReset, buttons);
  ShowBitmap();
}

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
  if (shown.width() > imgBitmap->width() || shown.height() > imgBitmap->height())
    shown = shown.scaled(imgBitmap->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  imgBitmap->setPixmap(QPixmap::fromImage(shown));
}

void TGIS_ControlLegendBMP::ChooseFile()
{
  if (dlgOpen->exec() != QDialog::Accepted || dlgOpen->selectedFiles().isEmpty())
    return;
  LoadBitmap(dlgOpen->selectedFiles().constFirst());
  FChanged = true;
}
