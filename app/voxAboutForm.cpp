/*
 * Shows a splash or about window in one of two styles, each a picture with four texts over it, and
 * can fade it in and out. A loader puts the picture into a label or, where translucency is
 * possible, into FWICImage. BuildNewStyleReadyImage then draws logo and texts into
 * FNewStyleReadyBitmap, and InitializePicture applies opacity and size to the window. Setters end
 * in RefreshPicture; between Lock and Unlock the work is only marked as pending and done once at
 * the last Unlock. The fades share BlendFunction.SourceConstantAlpha as the current opacity, so
 * whatever touches the picture or closes the window first ends a running fade. The form deletes
 * itself on close, so code that runs events holds a QPointer to it.
 */
#include "app/voxAboutForm.h"

#include "app/voxAboutFormPictures.h"
#include "app/voxAboutTextLayout.h"
#include "app/voxAppHelper.h"
#include "app/voxApplicationWindow.h"
#include "app/voxBasicFunctions.h"
#include "app/voxFilesAndFolders.h"
#include "app/voxFileVersionInfo.h"
#include "app/voxFormFadeThread.h"
#include "app/voxImageFunctions.h"
#include "app/voxProgramFile.h"
#include "app/voxResourceReaders.h"
#include "app/voxStateGroups.h"
#include "platform/fonts/FontSubstitution.h"
#include "platform/registry/RegistrySettings.h"
#include "platform/resources/ResourceStream.h"
#include "platform/rtl/Exception.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QWindow>

#include <utility>

namespace {

// The designed client size, and the logo's place: 65 x 65 pixels, 40 from the top and 35 from the
// right edge.
constexpr int DesignedClientWidth = 420;
constexpr int DesignedClientHeight = 240;
constexpr int LogoSize = 65;
constexpr int LogoTop = 40;
constexpr int LogoRightSpace = 35;

// The side spaces and bottom margin of the texts' arrangement in each style.
constexpr int OldStyleSideSpace = 5;
constexpr int NewStyleSideSpace = 25;

// The designed texts of the message and the version labels.
const QString DesignedMessage = QStringLiteral("Please wait...");
const QString DesignedVersion = QStringLiteral("Ver. 1.0.0.0");

// Kept inside a function so that it exists at its first use, whatever the order of static
// initialisation. An empty value means that the constructor asks IsLayeredSplashSupported()
// instead.
std::optional<bool> &NewStyleIsPossibleOverride()
{
  static std::optional<bool> value;
  return value;
}

// The picture kinds the window takes from a resource, by content.
struct TPictureKind
{
  TFileKind Kind;
  const char *Format;
};
constexpr TPictureKind PictureKinds[] = {
    {fkBmp, "bmp"}, {fkGif, "gif"}, {fkJpeg, "jpeg"}, {fkPng, "png"}, {fkTiff, "tiff"}};

// The reader format of the stream's content; Exception "Unknown image type!" for anything but a
// bitmap, GIF, JPEG, PNG or TIFF picture.
QByteArray DetectPictureKind(QIODevice &stream)
{
  // The whole stream is read for the check and then rewound, because LoadNewStyleImageFromResource
  // hands the same stream straight on to FWICImage, which would otherwise begin at its end.
  stream.seek(0);
  const QByteArray data = stream.readAll();
  stream.seek(0);
  const TFileKind kind = DetectFileKind(data.constData(), data.size());
  for (const TPictureKind &known : PictureKinds)
    if (kind == known.Kind)
      return QByteArray(known.Format);
  throw Exception(QStringLiteral("Unknown image type!"));
}

// Turns a failed decode into an Exception with the reader's own text, so a loader needs just one
// catch block for a bad resource, an unknown kind and a broken picture.
QImage ReadPicture(QIODevice &stream, const QByteArray &kind)
{
  stream.seek(0);
  QImageReader reader(&stream, kind);
  const QImage picture = reader.read();
  if (picture.isNull())
    throw Exception(reader.errorString());
  return picture;
}

// A label without a picture gives a null image, which the FromGraphic loaders reject with "Graphic
// is empty!".
QImage PictureOf(const QLabel *image)
{
  return IsImageEmpty(image) ? QImage() : image->pixmap().toImage();
}

// An image control takes the picture and its size.
void SetPicture(QLabel *image, const QImage &picture)
{
  image->setPixmap(QPixmap::fromImage(picture));
  image->resize(picture.size());
}

// A TColor holds red in its lowest byte, the reverse of the usual RRGGBB order: 0xC08040 gives red
// 0x40, green 0x80 and blue 0xC0.
QColor TColorToQColor(TColor color)
{
  const TColor rgb = ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The reverse of TColorToQColor; alpha is dropped. Red 64, green 128 and blue 192 give 0xC08040.
TColor QColorToTColor(const QColor &color)
{
  return TColor(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QColor TextColor(const QLabel *label)
{
  return label->palette().color(QPalette::WindowText);
}

// The main form or the active window decides only if it exists and has a screen. Other settings,
// and a missing form, end at the primary screen, so callers must still expect null when there is
// no screen at all.
QScreen *MonitorOf(TDefaultMonitor monitor)
{
  QWidget *form = nullptr;
  if (monitor == dmMainForm)
    form = ApplicationMainForm();
  else if (monitor == dmActiveForm)
    form = QApplication::activeWindow();
  if (form && form->screen())
    return form->screen();
  return QGuiApplication::primaryScreen();
}

// Half of the spare space goes to each side: a 420 x 240 window in a 1920 x 1080 area at 0,0 lands
// at 750,420. A size larger than the area gives a negative half, so it overhangs on both sides
// about equally.
QRect Centred(const QRect &area, const QSize &size)
{
  const QPoint topLeft(area.left() + (area.width() - size.width()) / 2,
                       area.top() + (area.height() - size.height()) / 2);
  return QRect(topLeft, size);
}

// The picture as the translucent window takes it: as it reads back from PNG. Eight-bit RGB with
// or without alpha reads back as it is (the codec is lossless and keeps the format), so only
// other formats take the trip through the encoder, which costs a noticeable part of the start-up.
QImage AsReadBackFromPng(const QImage &picture)
{
  if (picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32)
    return picture;
  TvoxWICImage pngCopy;
  pngCopy.SetImage(picture);
  pngCopy.SetImageFormat("png");
  QBuffer encoded;
  encoded.open(QIODevice::ReadWrite);
  pngCopy.FixedSaveToStream(encoded);
  QImage png;
  if (!png.loadFromData(encoded.data(), "PNG"))
    throw Exception(QStringLiteral("Unknown image type!"));
  return png;
}

} // namespace

// Returned by reference, so a caller can assign to it or pass its address as AAddrOfSelfRefVar;
// the form then sets the variable itself and clears it again on closing.
TvoxAboutForm *&voxAboutForm()
{
  static TvoxAboutForm *form = nullptr;
  return form;
}

// The constructor reads the value, so it has to be set before the form is made; a form that
// already exists keeps its mode. An empty value gives the decision back to the platform check.
void SetAboutFormNewStyleIsPossibleOverride(std::optional<bool> value)
{
  NewStyleIsPossibleOverride() = value;
}

// Kept only to refuse: without the address of a self reference the form cannot be made. As the
// constructor throws, the destructor's body does not run for this object.
TvoxAboutForm::TvoxAboutForm(QWidget *AOwner) : QDialog(AOwner)
{
  throw Exception(QStringLiteral("'TvoxAboutForm.Create(AOwner: TComponent) deprecated', "
                                 "use 'Create(AOwner, AAddrOfSelfRefVar)'!"));
}

// The order matters: the locker has to exist before Lock, and the components before their layouts
// are stored. The lock keeps the setup from building pictures. WA_DeleteOnClose means that the
// form must be made with new, since closing deletes it.
TvoxAboutForm::TvoxAboutForm(QWidget *AOwner, TvoxAboutForm **AAddrOfSelfRefVar, TDefaultMonitor ADefaultMonitor,
                             TPosition APosition)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
  setAttribute(Qt::WA_DeleteOnClose);
  FLocker = std::make_unique<TLocker>();
  CreateComponents();

  Lock();
  // The designed arrangements are stored before anything can change them. RebuildPicture restores
  // the layout from these texts, so without them the first refresh would have nothing valid to
  // restore.
  FOldStyleTextLayoutText = lcoOldStyleTextLayout->StoreToText();
  FNewStyleTextLayoutText = lcoNewStyleTextLayout->StoreToText();
  lcoOldStyleTextLayout->OnCustomization = [this](TvoxAboutTextLayout *layout) { LayoutCustomizationChanged(layout); };
  lcoNewStyleTextLayout->OnCustomization = [this](TvoxAboutTextLayout *layout) { LayoutCustomizationChanged(layout); };
  // Fixed here and read by OldStyle, NewStyle and NewStyleWithNewMode. FWICImage is made only when
  // this is true, so code has to test the mode before it uses that pointer.
  FNewStyleIsPossible = NewStyleIsPossibleOverride().value_or(IsLayeredSplashSupported());
  if (FNewStyleIsPossible)
    FWICImage = std::make_unique<TvoxWICImage>();
  FDefaultMonitor = ADefaultMonitor;
  FPosition = APosition;
  FAddrOfSelfRefVar = AAddrOfSelfRefVar;
  if (FAddrOfSelfRefVar)
    *FAddrOfSelfRefVar = this;

  if (const TvoxFileVersionInfo *info = voxAppHelper().FileVersionInfo()) {
    if (const QString version = info->ProductVersion(); !version.isEmpty()) {
      lblOldStyleFileVersion->setText(QStringLiteral("Ver. ") + version);
      lblNewStyleFileVersion->setText(QStringLiteral("Ver. ") + version);
    }
    if (const QString legal = info->LegalCopyright(); !legal.isEmpty()) {
      lblOldStyleLegalCopyright->setText(legal);
      lblNewStyleLegalCopyright->setText(legal);
    }
    if (const QString comments = info->Comments(); !comments.isEmpty()) {
      lblOldStyleComments->setText(comments);
      lblNewStyleComments->setText(comments);
    }
  }
  // Opacity starts at zero, so a translucent window that is shown by a fade is invisible at first.
  // ShowNormal and ShowModal pass 255 instead.
  BlendFunction.SourceConstantAlpha = 0;
  UpdateVisibility();
  // Both text layouts customize in the layout helpers' restricted customization window.
  Unlock();
}

// Giving the form a parent with the plain Qt::Widget flag makes isWindow() false, and that is all
// InDesignerMode looks at. Visibility is worked out again afterwards, because the checkerboard
// behind a translucent picture belongs to designer mode only and the constructor ran while this
// was still a window.
TvoxAboutForm *TvoxAboutForm::CreateEmbedded(QWidget *AOwner, TvoxAboutForm **AAddrOfSelfRefVar, QWidget *AParent)
{
  auto *form = new TvoxAboutForm(AOwner, AAddrOfSelfRefVar, dmActiveForm, poDesigned);
  form->setParent(AParent, Qt::Widget);
  form->FPopupMenu = nullptr;
  form->SetDisableCloseActions(true);
  form->unsetCursor();
  form->UpdateVisibility();
  return form;
}

// The fade goes first, because it works on this form. Windows disabled by ThreadedFadeInModal are
// enabled again here too, in case the form is deleted without being closed. The variable is
// cleared only if it still points here; it may already hold a newer form.
TvoxAboutForm::~TvoxAboutForm()
{
  TerminateFormFadeThread();
  GiveBackDisabledWindows();
  if (FAddrOfSelfRefVar && *FAddrOfSelfRefVar == this)
    *FAddrOfSelfRefVar = nullptr;
}

// Builds the child widgets in code. The labels come before the layouts that arrange them, and
// PlaceChildren comes last because it moves children that must all exist. Nearly everything starts
// hidden; UpdateVisibility decides later what is shown.
void TvoxAboutForm::CreateComponents()
{
  resize(DesignedClientWidth, DesignedClientHeight);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  setAutoFillBackground(true);
  QFont font;
  font.setFamilies(FontFamiliesFor(QStringLiteral("Tahoma")));
  font.setPixelSize(11);
  setFont(font);

  // Made bottom to top: later children lie over earlier ones. Mouse input goes to the window,
  // which takes the whole of it as its frame.
  const auto image = [this](const QString &name) {
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    return label;
  };
  imgTransparentBackground = image(QStringLiteral("imgTransparentBackground"));
  imgOldStyleImage = image(QStringLiteral("imgOldStyleImage"));
  imgNewStyleImage = image(QStringLiteral("imgNewStyleImage"));
  imgLogo = image(QStringLiteral("imgLogo"));
  // The left edge is 420 - 35 - 65 = 320. PlaceChildren uses the same sum with the current width.
  imgLogo->setGeometry(DesignedClientWidth - LogoRightSpace - LogoSize, LogoTop, LogoSize, LogoSize);
  imgLogo->setAlignment(Qt::AlignCenter);
  // This label is never shown by UpdateVisibility; it only stores the picture that the default
  // loaders fall back to.
  imgDefaultImage = image(QStringLiteral("imgDefaultImage"));
  SetPicture(imgDefaultImage, AboutFormDefaultImage());
  // Its checkerboard is made when the designer first shows it.
  imgTransparentBackgroundSource = image(QStringLiteral("imgTransparentBackgroundSource"));

  lblOldStyleLegalCopyright = CreateTextLabel(QStringLiteral("lblOldStyleLegalCopyright"), 9, false, QString());
  lblOldStyleMessage = CreateTextLabel(QStringLiteral("lblOldStyleMessage"), 11, true, DesignedMessage);
  lblOldStyleFileVersion = CreateTextLabel(QStringLiteral("lblOldStyleFileVersion"), 11, true, DesignedVersion);
  lblOldStyleComments = CreateTextLabel(QStringLiteral("lblOldStyleComments"), 9, false, QString());
  lblNewStyleLegalCopyright = CreateTextLabel(QStringLiteral("lblNewStyleLegalCopyright"), 9, false, QString());
  lblNewStyleMessage = CreateTextLabel(QStringLiteral("lblNewStyleMessage"), 11, true, DesignedMessage);
  lblNewStyleFileVersion = CreateTextLabel(QStringLiteral("lblNewStyleFileVersion"), 11, true, DesignedVersion);
  lblNewStyleComments = CreateTextLabel(QStringLiteral("lblNewStyleComments"), 9, false, QString());
  lcoOldStyleTextLayout = new TvoxAboutTextLayout(this, QStringLiteral("voxAboutForm.lcoOldStyleTextLayout"),
                                                  OldStyleSideSpace, lblOldStyleFileVersion, lblOldStyleComments,
                                                  lblOldStyleLegalCopyright, lblOldStyleMessage);
  lcoNewStyleTextLayout = new TvoxAboutTextLayout(this, QStringLiteral("voxAboutForm.lcoNewStyleTextLayout"),
                                                  NewStyleSideSpace, lblNewStyleFileVersion, lblNewStyleComments,
                                                  lblNewStyleLegalCopyright, lblNewStyleMessage);
  for (TvoxAboutTextLayout *layout : {lcoOldStyleTextLayout, lcoNewStyleTextLayout}) {
    layout->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->hide();
  }

  // The maker's addresses are settings of the deployment; an item without one is not shown.
  const std::unique_ptr<QSettings> settings = OpenRegistrySettings(ActualExeNameWoExt());
  const auto setting = [&settings](const char *key) {
    return settings->value(QStringLiteral("Settings/Client/AboutForm/") + QLatin1String(key)).toString().trimmed();
  };
  FMakerWebAddress = setting("MakerWebAddress");
  FMakerMailAddress = setting("MakerMailAddress");
  // The menu is a child of the form, so its actions, which capture this, do not outlive it.
  pmeAbout = new QMenu(this);
  mniWeb = pmeAbout->addAction(FMakerWebAddress, [this] { OpenMakerWeb(); });
  mniWeb->setVisible(!FMakerWebAddress.isEmpty());
  mniMail = pmeAbout->addAction(FMakerMailAddress, [this] { OpenMakerMail(); });
  mniMail->setVisible(!FMakerMailAddress.isEmpty());
  // The separator and the close item start hidden and are switched together by
  // SetDisableCloseActions.
  mniSeparator = pmeAbout->addSeparator();
  mniSeparator->setVisible(false);
  mniClose = pmeAbout->addAction(QStringLiteral("Close"), [this] {
    if (!FClosing)
      CloseByUser();
  });
  mniClose->setVisible(false);
  PlaceChildren();
}

// The colour is kept in the palette's WindowText role, where TextColor and SetColorOfTexts look
// for it. The font size is in pixels, so a text takes the same share of the picture whether it
// shows as a label or is drawn by DrawLabelOnPicture with this font.
QLabel *TvoxAboutForm::CreateTextLabel(const QString &name, int pixelSize, bool bold, const QString &text)
{
  auto *label = new QLabel(text, this);
  label->setObjectName(name);
  QFont font;
  font.setFamilies(FontFamiliesFor(QStringLiteral("Tahoma")));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

void TvoxAboutForm::Lock()
{
  FLocker->Lock();
}

// Does the pending work once the last lock is gone; if one is still held, the marks stay for the
// next Unlock. A picture load followed by two text changes under one lock sets both marks and
// still causes a single build.
void TvoxAboutForm::Unlock()
{
  FLocker->Unlock();
  if ((!FPictureRefreshPending && !FReadyImageBuildPending) || Locked())
    return;
  // Rebuilt still under the lock, as the setters' own rebuilds were: the window is initialised
  // where it was before, when it is shown.
  FLocker->Lock();
  // The marks are cleared before the work, so a request that arrives during the rebuild is kept
  // for the next Unlock and not wiped afterwards.
  const bool refresh = std::exchange(FPictureRefreshPending, false);
  const bool build = std::exchange(FReadyImageBuildPending, false);
  if (refresh)
    RebuildPicture();
  // The refresh of the translucent mode has built the loaded picture already.
  if (build && !(refresh && NewStyleWithNewMode()))
    BuildNewStyleReadyImage();
  FLocker->Unlock();
}

bool TvoxAboutForm::Locked() const
{
  return FLocker->Locked();
}

// For dsOld, dsNew and dsAuto exactly one of OldStyle and NewStyle is true; dsAuto follows
// FNewStyleIsPossible.
bool TvoxAboutForm::OldStyle() const
{
  return FDesignStyle == dsOld || (FDesignStyle == dsAuto && !FNewStyleIsPossible);
}

bool TvoxAboutForm::NewStyle() const
{
  return FDesignStyle == dsNew || (FDesignStyle == dsAuto && FNewStyleIsPossible);
}

// Narrower than NewStyle: with dsNew where translucency is not possible, NewStyle is true and this
// is false. The new picture then shows in an ordinary opaque window with real labels on it.
bool TvoxAboutForm::NewStyleWithNewMode() const
{
  return (FDesignStyle == dsNew || FDesignStyle == dsAuto) && FNewStyleIsPossible;
}

QLabel *TvoxAboutForm::ActualImage() const
{
  if (OldStyle())
    return imgOldStyleImage;
  if (NewStyle())
    return imgNewStyleImage;
  return nullptr;
}

// Being embedded in another widget is the designer mode. Much depends on it: no placing on a
// monitor, no fades, no dragging, no popup menu, and a double click asks for a picture instead of
// closing.
bool TvoxAboutForm::InDesignerMode() const
{
  return !isWindow();
}

QWidget *TvoxAboutForm::CustomizeForm() const
{
  TvoxAboutTextLayout *layout = ActiveTextLayout();
  return layout ? layout->CustomizeForm() : nullptr;
}

// Texts and settings.

QString TvoxAboutForm::MessageText() const
{
  // SetTexts writes both styles' labels, so the old style label can answer for the two. The other
  // text getters rely on this as well.
  return lblOldStyleMessage->text();
}

void TvoxAboutForm::SetMessageText(const QString &value)
{
  SetTexts(lblOldStyleMessage, lblNewStyleMessage, value);
}

QString TvoxAboutForm::FileVersionText() const
{
  return lblOldStyleFileVersion->text();
}

void TvoxAboutForm::SetFileVersionText(const QString &value)
{
  SetTexts(lblOldStyleFileVersion, lblNewStyleFileVersion, value);
}

QString TvoxAboutForm::CommentsText() const
{
  return lblOldStyleComments->text();
}

void TvoxAboutForm::SetCommentsText(const QString &value)
{
  SetTexts(lblOldStyleComments, lblNewStyleComments, value);
}

QString TvoxAboutForm::LegalCopyrightText() const
{
  return lblOldStyleLegalCopyright->text();
}

void TvoxAboutForm::SetLegalCopyrightText(const QString &value)
{
  SetTexts(lblOldStyleLegalCopyright, lblNewStyleLegalCopyright, value);
}

// Both labels are compared, and the picture is refreshed only on a real change: in the translucent
// mode the texts are part of the picture's pixels, so a new text means a full rebuild.
void TvoxAboutForm::SetTexts(QLabel *oldStyleLabel, QLabel *newStyleLabel, const QString &value)
{
  if (oldStyleLabel->text() == value && newStyleLabel->text() == value)
    return;
  oldStyleLabel->setText(value);
  newStyleLabel->setText(value);
  RefreshPicture();
}

TColor TvoxAboutForm::ColorOfTexts() const
{
  return QColorToTColor(TextColor(lblOldStyleFileVersion));
}

void TvoxAboutForm::SetColorOfTexts(TColor value)
{
  const QColor color = TColorToQColor(value);
  QLabel *const labels[] = {lblOldStyleLegalCopyright, lblOldStyleMessage, lblOldStyleFileVersion,
                            lblOldStyleComments,       lblNewStyleLegalCopyright, lblNewStyleMessage,
                            lblNewStyleFileVersion,    lblNewStyleComments};
  // All eight labels are brought to the colour, but the refresh and the event come once, and only
  // if at least one differed. The event follows the refresh, so without a lock its handler already
  // finds the new picture.
  bool changed = false;
  for (QLabel *label : labels)
    if (TextColor(label) != color) {
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText, color);
      label->setPalette(palette);
      changed = true;
    }
  if (!changed)
    return;
  RefreshPicture();
  DoColorOfTextsChanged();
}

void TvoxAboutForm::SetIndependentTextOpacity(bool value)
{
  if (FOpaqueText == value)
    return;
  // Switches whether DrawLabelOnPicture applies FTextOpacity at all; while this is false, a change
  // of that value has no visible effect.
  FOpaqueText = value;
  RefreshPicture();
}

void TvoxAboutForm::SetTextOpacityValue(int value)
{
  if (FTextOpacity == value)
    return;
  FTextOpacity = value;
  RefreshPicture();
}

void TvoxAboutForm::SetOldStyleTextLayoutText(const QString &value)
{
  if (FOldStyleTextLayoutText == value)
    return;
  // The text is kept even when the other style is showing. RebuildPicture restores only the active
  // style's layout, so this one takes effect when SetDesignStyle changes over.
  FOldStyleTextLayoutText = value;
  RefreshPicture();
}

void TvoxAboutForm::SetNewStyleTextLayoutText(const QString &value)
{
  if (FNewStyleTextLayoutText == value)
    return;
  FNewStyleTextLayoutText = value;
  RefreshPicture();
}

// A picture kept undecoded has to be decoded before UpdateVisibility, which hides an empty image.
// The refresh then restores the layout of the style just chosen.
void TvoxAboutForm::SetDesignStyle(TDesignStyle value)
{
  if (FDesignStyle == value)
    return;
  FDesignStyle = value;
  if (OldStyle())
    TakeKeptOldStylePicture();
  UpdateVisibility();
  RefreshPicture();
  update();
}

void TvoxAboutForm::SetDisableCloseActions(bool value)
{
  if (FDisableCloseActions == value)
    return;
  FDisableCloseActions = value;
  mniSeparator->setVisible(!value);
  mniClose->setVisible(!value);
}

QMenu *TvoxAboutForm::PopupMenu() const
{
  return FPopupMenu.data();
}

void TvoxAboutForm::SetPopupMenu(QMenu *value)
{
  FPopupMenu = value;
}

// Customization.

TvoxAboutTextLayout *TvoxAboutForm::ActiveTextLayout() const
{
  // Gives the old style layout whenever the new style is not active, so the result is one of the
  // two layouts that CreateComponents made.
  return NewStyle() ? lcoNewStyleTextLayout : lcoOldStyleTextLayout;
}

bool TvoxAboutForm::OldStyleCustomization() const
{
  return lcoOldStyleTextLayout->Customization();
}

void TvoxAboutForm::SetOldStyleCustomization(bool value)
{
  // Only the layout of the active style can be customized; a request for the other one is ignored.
  if (!NewStyle())
    SetStyleCustomization(lcoOldStyleTextLayout, value);
}

bool TvoxAboutForm::NewStyleCustomization() const
{
  return lcoNewStyleTextLayout->Customization();
}

void TvoxAboutForm::SetNewStyleCustomization(bool value)
{
  if (NewStyle())
    SetStyleCustomization(lcoNewStyleTextLayout, value);
}

bool TvoxAboutForm::Customization() const
{
  return OldStyleCustomization() || NewStyleCustomization();
}

void TvoxAboutForm::SetCustomization(bool value)
{
  // The argument plays no part: a call asks to start customizing the active style, and
  // SetStyleCustomization decides whether that is allowed.
  Q_UNUSED(value);
  if (NewStyle())
    SetNewStyleCustomization(true);
  else
    SetOldStyleCustomization(true);
}

// Starts only in designer mode and while neither layout is being customized. A running one is
// ended in closeEvent, which calls the layout directly and so passes by this check.
void TvoxAboutForm::SetStyleCustomization(TvoxAboutTextLayout *ALayout, bool value)
{
  // A running customization blocks every write, so a write can only start one.
  if (!InDesignerMode() || Customization() || ALayout->Customization() == value)
    return;
  // The customization window is the restricted one of the layout helpers: no storing or
  // restoring, no adding and no deleting of items, and the Delete key does nothing in it.
  ALayout->SetCustomization(value);
}

// The arrangement has to be stored before RefreshPicture, because RebuildPicture restores the
// layout from the stored text and would otherwise undo what the user has just moved. The active
// layout is used whichever one reported the change.
void TvoxAboutForm::LayoutCustomizationChanged(TvoxAboutTextLayout *ALayout)
{
  Q_UNUSED(ALayout);
  TvoxAboutTextLayout *active = ActiveTextLayout();
  (NewStyle() ? FNewStyleTextLayoutText : FOldStyleTextLayoutText) = active->StoreToText();
  DoCustomization(active);
  UpdateVisibility();
  RefreshPicture();
}

// The number tells which picture is wanted: mouseDoubleClickEvent passes 1 for the new style
// picture and 2 for the old one.
void TvoxAboutForm::DoNeedLoad(int AImageNum)
{
  if (OnNeedLoad)
    OnNeedLoad(this, AImageNum);
}

void TvoxAboutForm::DoColorOfTextsChanged()
{
  if (OnColorOfTextsChanged)
    OnColorOfTextsChanged(this);
}

void TvoxAboutForm::DoCustomization(TvoxAboutTextLayout *ALayout)
{
  if (OnCustomization)
    OnCustomization(ALayout);
}

// Visibility and size.

void TvoxAboutForm::UpdateVisibility()
{
  // Everything is derived from the style, the mode and which images are empty, so this has to be
  // called after any of them changes. The loaders therefore call it right after setting a picture.
  const bool oldStyle = OldStyle();
  const bool newStyle = NewStyle();
  imgOldStyleImage->setVisible(oldStyle && !IsImageEmpty(imgOldStyleImage));
  imgLogo->setVisible(oldStyle && !IsImageEmpty(imgLogo) && FLogoEnabled);
  lcoOldStyleTextLayout->setVisible(oldStyle);
  for (QLabel *label : {lblOldStyleLegalCopyright, lblOldStyleMessage, lblOldStyleFileVersion, lblOldStyleComments})
    label->setVisible(oldStyle);

  imgNewStyleImage->setVisible(newStyle && !IsImageEmpty(imgNewStyleImage));
  // In the translucent mode the texts are drawn into the picture; otherwise they show as labels.
  const bool newStyleLabels = NewStyleCustomization() || (newStyle && !NewStyleWithNewMode());
  lcoNewStyleTextLayout->setVisible(newStyleLabels);
  for (QLabel *label : {lblNewStyleLegalCopyright, lblNewStyleMessage, lblNewStyleFileVersion, lblNewStyleComments})
    label->setVisible(newStyleLabels);

  // The background is tiled after its visibility is set, because TileTransparentBackground does
  // nothing for a hidden one.
  imgTransparentBackground->setVisible(NewStyleWithNewMode() && InDesignerMode());
  TileTransparentBackground();
}

void TvoxAboutForm::TileTransparentBackground()
{
  // isVisibleTo asks whether the background would show if the form did, so tiling also works
  // before the form appears. The tile is made at the first need and kept in its label.
  if (!imgTransparentBackground->isVisibleTo(this))
    return;
  if (IsImageEmpty(imgTransparentBackgroundSource))
    SetPicture(imgTransparentBackgroundSource, AboutFormTransparentBackgroundTile());
  TileImage(imgTransparentBackgroundSource, imgTransparentBackground);
}

void TvoxAboutForm::SetClientSize(const QSize &size)
{
  resize(size);
  PlaceChildren();
}

void TvoxAboutForm::PlaceChildren()
{
  // Done here and not only on resize events: a hidden window gets those only when it is shown.
  const QRect client(QPoint(0, 0), size());
  imgTransparentBackground->setGeometry(client);
  lcoOldStyleTextLayout->setGeometry(client);
  lcoNewStyleTextLayout->setGeometry(client);
  // The logo keeps its distance from the right edge: at a width of 420 it starts at 320, at 600 it
  // starts at 500. BuildNewStyleReadyImage draws it at this place, so the window has to be sized
  // first.
  imgLogo->move(client.width() - LogoRightSpace - LogoSize, LogoTop);
}

// The window takes the size of the active style's picture. Without one it goes back to the client
// size that showEvent noted.
void TvoxAboutForm::SizeToActualImage()
{
  QLabel *image = ActualImage();
  if (!IsImageEmpty(image))
    SetClientSize(image->pixmap().size());
  else
    SetClientSize(QSize(FOrigClientWidth, FOrigClientHeight));
  TileTransparentBackground();
}

// Works from a picture that no label holds yet; the build needs the window's new size before it
// can draw logo and texts.
void TvoxAboutForm::SizeToPicture(const QImage *picture)
{
  if (picture && !picture->isNull())
    SetClientSize(picture->size());
  else
    SetClientSize(QSize(FOrigClientWidth, FOrigClientHeight));
  TileTransparentBackground();
}

// Moves only a real window, and has to run after sizing because the centre depends on the size. An
// owner's form is tried first for poOwnerFormCenter, then the main form, and the screen if neither
// will do. Other positions leave the window where it is.
void TvoxAboutForm::PlaceOnMonitor()
{
  if (InDesignerMode())
    return;
  QScreen *screen = MonitorOf(FDefaultMonitor);
  if (!screen)
    return;
  QRect area;
  switch (FPosition) {
  case poScreenCenter:
    area = screen->geometry();
    break;
  // The virtual geometry spans all screens of the desktop, so with two equal ones side by side the
  // window is centred across their common edge.
  case poDesktopCenter:
    area = screen->virtualGeometry();
    break;
  case poMainFormCenter:
  case poOwnerFormCenter: {
    QWidget *form = FPosition == poOwnerFormCenter && parentWidget() ? parentWidget()->window() : ApplicationMainForm();
    area = form && form != this ? form->frameGeometry() : screen->geometry();
    break;
  }
  default:
    return;
  }
  move(Centred(area, size()).topLeft());
}

// Pictures.

void TvoxAboutForm::LogAndSwallow(const std::exception &error)
{
  try {
    voxAppHelper().LogErrorMessage(ExceptionMessage(error));
  } catch (...) {
    // A logger that fails must not take the window with it.
  }
}

// Failure is logged and replaced by the default picture, with false as the result. The kind is
// checked even if the old style is not showing, so content of an unknown kind is still reported at
// once, while a broken picture of a known kind comes out only in TakeKeptOldStylePicture.
bool TvoxAboutForm::LoadOldStyleImageFromResource(const QString &AName)
{
  FOldStyleFileName.clear();
  FKeptOldStylePicture.clear();
  TerminateFormFadeThread();
  try {
    QBuffer stream;
    LoadResourceToStream(AName, RT_RCDATA, &stream);
    const QByteArray kind = DetectPictureKind(stream);
    // The splash of the new style never shows the old picture: decoding it would only lengthen
    // the start.
    if (!OldStyle()) {
      FKeptOldStylePicture = stream.data();
      FKeptOldStyleKind = kind;
      return true;
    }
    SetPicture(imgOldStyleImage, ReadPicture(stream, kind));
    UpdateVisibility();
    SizeToActualImage();
    // The current opacity is passed on, so changing the picture neither shows a faded window nor
    // hides a visible one.
    InitializePicture(BlendFunction.SourceConstantAlpha);
    return true;
  } catch (const std::exception &error) {
    LogAndSwallow(error);
    LoadOldStyleImageFromDefaultImage();
    return false;
  }
}

void TvoxAboutForm::TakeKeptOldStylePicture()
{
  if (FKeptOldStylePicture.isEmpty())
    return;
  QBuffer stream;
  // The kept bytes are emptied as they are taken, so a picture that fails to decode is not tried
  // again. The buffer gets its data before it is opened, since QBuffer does not accept data while
  // open.
  stream.setData(std::exchange(FKeptOldStylePicture, QByteArray()));
  stream.open(QIODevice::ReadOnly);
  try {
    SetPicture(imgOldStyleImage, ReadPicture(stream, FKeptOldStyleKind));
  } catch (const std::exception &error) {
    LogAndSwallow(error);
    LoadOldStyleImageFromDefaultImage();
  }
}

// Where translucency is possible the picture goes to FWICImage and is built with its texts;
// otherwise it goes straight into the label. Under a lock true means only that the picture was
// read, as the build is still to come.
bool TvoxAboutForm::LoadNewStyleImageFromResource(const QString &AName)
{
  FNewStyleFileName.clear();
  try {
    QBuffer stream;
    LoadResourceToStream(AName, RT_RCDATA, &stream);
    const QByteArray kind = DetectPictureKind(stream);
    if (NewStyleIsPossible()) {
      if (!FWICImage->LoadFromStream(stream))
        throw Exception(QStringLiteral("Unknown image type!"));
      return BuildNewStyleReadyImageUnlessLocked();
    }
    TerminateFormFadeThread();
    SetPicture(imgNewStyleImage, ReadPicture(stream, kind));
    UpdateVisibility();
    SizeToActualImage();
    InitializePicture(BlendFunction.SourceConstantAlpha);
    return true;
  } catch (const std::exception &error) {
    LogAndSwallow(error);
    LoadNewStyleImageFromDefaultImage();
    return false;
  }
}

// The picture is taken as finished: it goes directly into the ready bitmap without logo or texts
// being drawn. FWICImage is not touched, so a later rebuild works from what that holds.
bool TvoxAboutForm::LoadNewStyleReadyImageFromResource(const QString &AName)
{
  FNewStyleFileName.clear();
  TerminateFormFadeThread();
  try {
    QBuffer stream;
    LoadResourceToStream(AName, RT_RCDATA, &stream);
    const QImage picture = ReadPicture(stream, DetectPictureKind(stream));
    SetPicture(imgNewStyleImage, picture);
    FNewStyleReadyBitmap = picture.convertToFormat(QImage::Format_ARGB32);
    UpdateVisibility();
    SizeToActualImage();
    InitializePicture(BlendFunction.SourceConstantAlpha);
    return true;
  } catch (const std::exception &error) {
    LogAndSwallow(error);
    LoadNewStyleImageFromDefaultImage();
    return false;
  }
}

bool TvoxAboutForm::LoadOldStyleImageFromFile(const QString &AName)
{
  FKeptOldStylePicture.clear();
  TerminateFormFadeThread();
  try {
    const QString fullName = QFileInfo(AName).absoluteFilePath();
    // An empty name or a path that is no file removes the picture and returns false without an
    // error being logged; the default picture is used only when an existing file cannot be read.
    if (AName.isEmpty() || !QFileInfo(fullName).isFile()) {
      ClearOldStyleImage();
      return false;
    }
    QImageReader reader(fullName);
    const QImage picture = reader.read();
    if (picture.isNull())
      throw Exception(reader.errorString());
    SetPicture(imgOldStyleImage, picture);
    // Noted only after the picture has been read, so a failed load does not leave the name of a
    // picture that is not shown.
    FOldStyleFileName = fullName;
    UpdateVisibility();
    SizeToActualImage();
    InitializePicture(BlendFunction.SourceConstantAlpha);
    return true;
  } catch (const std::exception &error) {
    LogAndSwallow(error);
    LoadOldStyleImageFromDefaultImage();
    return false;
  }
}

bool TvoxAboutForm::LoadNewStyleImageFromFile(const QString &AName)
{
  // The same rules as for the old style file: a missing file clears, an unreadable one brings the
  // default. In the translucent branch the name is set before the build, which a lock may put off
  // until Unlock.
  TerminateFormFadeThread();
  try {
    const QString fullName = QFileInfo(AName).absoluteFilePath();
    if (AName.isEmpty() || !QFileInfo(fullName).isFile()) {
      ClearNewStyleImage();
      return false;
    }
    if (NewStyleIsPossible()) {
      QFile file(fullName);
      if (!file.open(QIODevice::ReadOnly))
        throw Exception(file.errorString());
      if (!FWICImage->LoadFromStream(file))
        throw Exception(QStringLiteral("Unknown image type!"));
      FNewStyleFileName = fullName;
      return BuildNewStyleReadyImageUnlessLocked();
    }
    QImageReader reader(fullName);
    const QImage picture = reader.read();
    if (picture.isNull())
      throw Exception(reader.errorString());
    SetPicture(imgNewStyleImage, picture);
    FNewStyleFileName = fullName;
    UpdateVisibility();
    SizeToActualImage();
    InitializePicture(BlendFunction.SourceConstantAlpha);
    return true;
  } catch (const std::exception &error) {
    LogAndSwallow(error);
    LoadNewStyleImageFromDefaultImage();
    return false;
  }
}

bool TvoxAboutForm::LoadOldStyleImageFromGraphic(const QImage *AGraphic)
{
  return LoadOldStyleImageFromGraphic(AGraphic, false);
}

// AIsDefault stops a loop: a failed load falls back to the default picture, which comes through
// here again, and a default that fails as well must not call for itself once more.
bool TvoxAboutForm::LoadOldStyleImageFromGraphic(const QImage *AGraphic, bool AIsDefault)
{
  FKeptOldStylePicture.clear();
  FOldStyleFileName.clear();
  TerminateFormFadeThread();
  try {
    if (!AGraphic || AGraphic->isNull())
      throw Exception(QStringLiteral("Graphic is empty!"));
    SetPicture(imgOldStyleImage, *AGraphic);
    UpdateVisibility();
    SizeToActualImage();
    InitializePicture(BlendFunction.SourceConstantAlpha);
    return true;
  } catch (const std::exception &error) {
    LogAndSwallow(error);
    if (!AIsDefault)
      LoadOldStyleImageFromDefaultImage();
    return false;
  }
}

bool TvoxAboutForm::LoadNewStyleImageFromGraphic(const QImage *AGraphic)
{
  return LoadNewStyleImageFromGraphic(AGraphic, false);
}

// AIsDefault ends the fallback as in the old style loader. The fade is ended here only for the
// label branch; BuildNewStyleReadyImage ends it for the other.
bool TvoxAboutForm::LoadNewStyleImageFromGraphic(const QImage *AGraphic, bool AIsDefault)
{
  FNewStyleFileName.clear();
  try {
    if (!AGraphic || AGraphic->isNull())
      throw Exception(QStringLiteral("Graphic is empty!"));
    if (NewStyleIsPossible()) {
      // A picture object carries no container format of its own; PNG keeps what it has.
      FWICImage->SetImage(*AGraphic);
      FWICImage->SetImageFormat("png");
      return BuildNewStyleReadyImageUnlessLocked();
    }
    TerminateFormFadeThread();
    SetPicture(imgNewStyleImage, *AGraphic);
    UpdateVisibility();
    SizeToActualImage();
    InitializePicture(BlendFunction.SourceConstantAlpha);
    return true;
  } catch (const std::exception &error) {
    LogAndSwallow(error);
    if (!AIsDefault)
      LoadNewStyleImageFromDefaultImage();
    return false;
  }
}

bool TvoxAboutForm::LoadOldStyleImageFromDefaultImage()
{
  TerminateFormFadeThread();
  if (IsImageEmpty(imgDefaultImage)) {
    LogAndSwallow(Exception(QStringLiteral("Default image is empty!")));
    FKeptOldStylePicture.clear();
    imgOldStyleImage->clear();
    // Initialising the picture again would only try the empty default once more.
    UpdateVisibility();
    SizeToActualImage();
    return false;
  }
  const QImage picture = PictureOf(imgDefaultImage);
  return LoadOldStyleImageFromGraphic(&picture, true);
}

bool TvoxAboutForm::LoadNewStyleImageFromDefaultImage()
{
  FNewStyleFileName.clear();
  // An empty default needs no check here: it becomes a null image, which the loader logs and,
  // being told that it is the default, answers with false.
  const QImage picture = PictureOf(imgDefaultImage);
  return LoadNewStyleImageFromGraphic(&picture, true);
}

// Replaces the object by an empty one, so BuildNewStyleReadyImage finds nothing to draw. Where
// translucency is not possible the pointer stays null.
void TvoxAboutForm::ResetWICImage()
{
  if (NewStyleIsPossible())
    FWICImage = std::make_unique<TvoxWICImage>();
}

// The picture stays empty only until the next InitializePicture in this style, which loads the
// default one.
void TvoxAboutForm::ClearOldStyleImage()
{
  FKeptOldStylePicture.clear();
  TerminateFormFadeThread();
  FOldStyleFileName.clear();
  imgOldStyleImage->clear();
  UpdateVisibility();
}

// The label, the ready bitmap and FWICImage are emptied together; if FWICImage kept its picture,
// the next refresh would bring it back.
void TvoxAboutForm::ClearNewStyleImage()
{
  TerminateFormFadeThread();
  FNewStyleFileName.clear();
  imgNewStyleImage->clear();
  FNewStyleReadyBitmap = QImage();
  ResetWICImage();
  UpdateVisibility();
}

// Makes the window match the active picture, with AAlpha from 0 for invisible to 255 for opaque.
// Missing pictures are replaced by the default first. Under a lock nothing happens; showEvent
// calls this again when the window appears.
void TvoxAboutForm::InitializePicture(uint8_t AAlpha)
{
  // A failing build of the picture initialises it again; the second attempt stops there.
  if (Locked() || FInitializingPicture)
    return;
  FInitializingPicture = true;
  try {
    bool translucent = false;
    if (OldStyle()) {
      if (IsImageEmpty(imgOldStyleImage))
        LoadOldStyleImageFromDefaultImage();
    } else if (NewStyle()) {
      const bool layered = NewStyleWithNewMode();
      bool ready = true;
      // A picture in the label is not enough in the translucent mode, where the window's size
      // comes from the ready bitmap; if that is missing, the default picture is built to fill it.
      if (!IsImageEmpty(imgNewStyleImage)) {
        if (layered && FNewStyleReadyBitmap.isNull())
          ready = LoadNewStyleImageFromDefaultImage();
      } else {
        ready = LoadNewStyleImageFromDefaultImage();
      }
      // An embedded form stays an ordinary widget over its checkerboard, as opacity and a
      // translucent background apply to real windows.
      translucent = ready && layered && !InDesignerMode();
    }
    if (translucent) {
      FDstPoint = pos();
      FSrcPoint = QPoint(0, 0);
      FSize = FNewStyleReadyBitmap.size();
      BlendFunction.BlendOp = TBlendFunction::AC_SRC_OVER;
      BlendFunction.BlendFlags = 0;
      BlendFunction.SourceConstantAlpha = AAlpha;
      BlendFunction.AlphaFormat = TBlendFunction::AC_SRC_ALPHA;
      UpdateLayeredWindow();
    } else if (isWindow() && !NewStyleWithNewMode()) {
      // An ordinary window: opaque, on its white background.
      setAttribute(Qt::WA_TranslucentBackground, false);
      setAutoFillBackground(true);
      if (windowOpacity() != 1.0)
        setWindowOpacity(1.0);
    }
  } catch (...) {
    // Showing a picture never fails the caller.
  }
  FInitializingPicture = false;
}

// Called for each visible fade step, so the attributes are changed only the first time. The white
// background fill has to be switched off, or it would show through the transparent parts of the
// picture.
void TvoxAboutForm::UpdateLayeredWindow()
{
  if (!testAttribute(Qt::WA_TranslucentBackground)) {
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAutoFillBackground(false);
  }
  if (FSize.isValid() && !FSize.isEmpty() && size() != FSize)
    SetClientSize(FSize);
  // An opacity of 255 becomes 1.0 and 51 becomes 0.2.
  setWindowOpacity(BlendFunction.SourceConstantAlpha / 255.0);
  update();
}

void TvoxAboutForm::RefreshPicture()
{
  // Start-up sets the texts and the options one after another under a lock; each rebuilt the
  // whole picture, which only the last state decides.
  if (Locked())
    FPictureRefreshPending = true;
  else
    RebuildPicture();
}

// The layout is restored first because the build arranges the labels with it before drawing their
// texts. Outside the translucent mode the labels show themselves, so sizing and initialising are
// enough.
void TvoxAboutForm::RebuildPicture()
{
  if (NewStyle())
    lcoNewStyleTextLayout->RestoreFromText(FNewStyleTextLayoutText);
  else
    lcoOldStyleTextLayout->RestoreFromText(FOldStyleTextLayoutText);
  if (NewStyleWithNewMode()) {
    BuildNewStyleReadyImage();
  } else {
    SizeToActualImage();
    InitializePicture(BlendFunction.SourceConstantAlpha);
  }
}

bool TvoxAboutForm::BuildNewStyleReadyImageUnlessLocked()
{
  // Start-up loads the picture and then sets the texts under one lock: a picture built at the
  // load, texts and all, would be built again at the unlock.
  if (!Locked())
    return BuildNewStyleReadyImage();
  FReadyImageBuildPending = true;
  return true;
}

// Turns the picture in FWICImage into the bitmap that is shown. The check for the mode throws
// before the try block, so that error reaches the caller, while later ones are logged and end in
// false.
bool TvoxAboutForm::BuildNewStyleReadyImage()
{
  TerminateFormFadeThread();
  if (!NewStyleIsPossible())
    throw Exception(QStringLiteral("For this operation minimum Windows XP SP3 required!"));
  try {
    if (FWICImage->Empty()) {
      imgNewStyleImage->clear();
    } else {
      const QImage png = AsReadBackFromPng(FWICImage->Image());
      // Sizing comes before drawing: it moves imgLogo for the new width, and the logo is painted
      // at that label's place.
      SizeToPicture(&png);
      if (OldStyleCustomization())
        SetPicture(imgNewStyleImage, png);

      // An opaque picture is flattened, so that the alpha channel the texts write into starts
      // fully opaque.
      const bool opaque = IsOpaqueWICPicture(FWICImage->ImageFormat(), FWICImage->Image().hasAlphaChannel());
      QImage ready = opaque ? png.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32)
                            : png.convertToFormat(QImage::Format_ARGB32);
      if (FLogoEnabled && !IsImageEmpty(imgLogo)) {
        QPainter painter(&ready);
        painter.drawPixmap(imgLogo->geometry(), imgLogo->pixmap());
      }
      // Texts are left out while they are being customized, when the real labels lie over the
      // picture.
      if (NewStyle() && !NewStyleCustomization())
        DrawTextsOnPicture(ready);
      FNewStyleReadyBitmap = ready;
      if (!OldStyleCustomization())
        SetPicture(imgNewStyleImage, ready);
    }
    UpdateVisibility();
    SizeToActualImage();
    InitializePicture(BlendFunction.SourceConstantAlpha);
    return true;
  } catch (const std::exception &error) {
    LogAndSwallow(error);
    // Everything from the failed picture is dropped, so the next build does not meet it again.
    // With the new style active and no lock, InitializePicture then finds an empty label and tries
    // the default picture; its own guard stops a second round.
    ResetWICImage();
    imgNewStyleImage->clear();
    FNewStyleReadyBitmap = QImage();
    UpdateVisibility();
    InitializePicture(BlendFunction.SourceConstantAlpha);
    return false;
  }
}

// The labels are hidden in this mode and serve as carriers of text, font, colour and place. The
// layout has to set the places first, as DrawLabelOnPicture reads them.
void TvoxAboutForm::DrawTextsOnPicture(QImage &picture)
{
  // The labels take their places for a client area of the picture's size (the window's).
  lcoNewStyleTextLayout->Arrange(picture.size());
  for (const QLabel *label :
       {lblNewStyleFileVersion, lblNewStyleComments, lblNewStyleLegalCopyright, lblNewStyleMessage})
    DrawLabelOnPicture(picture, label);
}

void TvoxAboutForm::DrawLabelOnPicture(QImage &picture, const QLabel *label)
{
  const QString caption = label->text();
  const QRect place = label->geometry();
  // A text the arrangement does not place has an empty place and is not drawn.
  if (caption.isEmpty() || place.isEmpty())
    return;
  // With a place from 25 that is 370 wide and a text of 100, right alignment starts at 25 + 370 -
  // 100 = 295 and centring at 25 + 135 = 160. Vertical alignment does not count: the text goes to
  // the top of its place.
  const int textWidth = QFontMetrics(label->font()).horizontalAdvance(caption);
  int x = place.left();
  const Qt::Alignment alignment = label->alignment() & Qt::AlignHorizontal_Mask;
  if (alignment & Qt::AlignRight)
    x = place.left() + place.width() - textWidth;
  else if (alignment & Qt::AlignHCenter)
    x = place.left() + (place.width() - textWidth) / 2;
  const int y = place.top();
  // The opacity pass gets the same font, place and text as the drawing before it, so both cover
  // the same letters.
  DrawTextKeepingAlpha(picture, label->font(), TextColor(label), x, y, caption);
  if (FOpaqueText)
    ApplyTextOpacity(picture, label->font(), x, y, caption, FTextOpacity);
}

// Showing.

void TvoxAboutForm::ShowNormal()
{
  // A visible window is hidden first, so that show() raises a new show event, where the window is
  // sized and placed. In the translucent mode the 255 is stored as the current opacity, and
  // showEvent uses it again.
  TerminateFormFadeThread();
  if (isVisible())
    hide();
  UpdateVisibility();
  InitializePicture(255);
  show();
  if (InDesignerMode())
    move(0, 0);
}

TModalResult TvoxAboutForm::ShowModal()
{
  TerminateFormFadeThread();
  if (isVisible())
    hide();
  UpdateVisibility();
  InitializePicture(255);
  // The window may be gone when exec returns.
  const int result = exec();
  return result == QDialog::Rejected ? mrCancel : result;
}

void TvoxAboutForm::showEvent(QShowEvent *event)
{
  // Events from the window system, such as the return from a minimised state, are left out; they
  // would take the present size as the original and move the window back to its first place.
  QDialog::showEvent(event);
  if (event->spontaneous())
    return;
  FOrigClientWidth = width();
  FOrigClientHeight = height();
  // The size is noted above before the picture changes it. Sizing comes before placing, because
  // the centre depends on it, and the opacity is applied last.
  UpdateVisibility();
  SizeToActualImage();
  PlaceOnMonitor();
  TerminateFormFadeThread();
  InitializePicture(BlendFunction.SourceConstantAlpha);
}

void TvoxAboutForm::hideEvent(QHideEvent *event)
{
  QDialog::hideEvent(event);
  if (!event->spontaneous())
    TerminateFormFadeThread();
}

void TvoxAboutForm::resizeEvent(QResizeEvent *event)
{
  QDialog::resizeEvent(event);
  PlaceChildren();
  TileTransparentBackground();
}

// Fading.

bool TvoxAboutForm::PrepareFade(bool AFadeIn, uint8_t ASpeed)
{
  TerminateFormFadeThread();
  if (AFadeIn || isVisible()) {
    InitializePicture(BlendFunction.SourceConstantAlpha);
    show();
  }
  if (InDesignerMode())
    move(0, 0);
  if (!NewStyleWithNewMode() || InDesignerMode()) {
    if (!AFadeIn)
      hide();
    return false;
  }
  FSpeed = ASpeed;
  return true;
}

// Blocks until the window is opaque. It goes on from the current opacity, so a fade in after a
// fade out that stopped at 100 runs from 100 to 255 and does not jump back to zero.
void TvoxAboutForm::FadeIn(uint8_t ASpeed)
{
  if (!PrepareFade(true, ASpeed))
    return;
  const QPointer<TvoxAboutForm> self(this);
  int64_t lastTick = 0;
  int counter = 0;
  FDstPoint = pos();
  while (BlendFunction.SourceConstantAlpha < 255) {
    WaitForFadeTick(lastTick, FSpeed);
    // The counter carries over from step to step; a step that changes no opacity only moves it on
    // and costs no repaint.
    const TFadeStep step = FadeInStep(counter, BlendFunction.SourceConstantAlpha);
    counter = step.Counter;
    if (!step.Changed)
      continue;
    BlendFunction.SourceConstantAlpha = uint8_t(step.Alpha);
    UpdateLayeredWindow();
    // Lets the window repaint but holds back keys and mouse. Other events may still delete the
    // form, so the pointer is tested before the loop reads a member again.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!self)
      return;
  }
}

// The mirror of FadeIn, down to zero. A translucent window is left invisible but not hidden;
// closing it is up to FadeOutClose or the caller.
void TvoxAboutForm::FadeOut(uint8_t ASpeed)
{
  if (!PrepareFade(false, ASpeed))
    return;
  const QPointer<TvoxAboutForm> self(this);
  int64_t lastTick = 0;
  int counter = 0;
  FDstPoint = pos();
  while (BlendFunction.SourceConstantAlpha > 0) {
    WaitForFadeTick(lastTick, FSpeed);
    const TFadeStep step = FadeOutStep(counter, BlendFunction.SourceConstantAlpha);
    counter = step.Counter;
    if (!step.Changed)
      continue;
    BlendFunction.SourceConstantAlpha = uint8_t(step.Alpha);
    UpdateLayeredWindow();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!self)
      return;
  }
}

void TvoxAboutForm::FadeOutClose(uint8_t ASpeed)
{
  if (FClosing)
    return;
  const QPointer<TvoxAboutForm> self(this);
  if (!InDesignerMode())
    FadeOut(ASpeed);
  // The fade runs events, during which the form may already have been closed and deleted.
  if (self)
    CloseForm();
}

void TvoxAboutForm::ThreadedFadeIn(uint8_t ASpeed)
{
  if (!PrepareFade(true, ASpeed))
    return;
  StartFadeThread(std::make_unique<TFormFadeInThread>(this));
}

// Acts like a modal show but returns once the fade has started. Windows from an earlier call are
// enabled first, so the new list does not mix with the old one. They stay disabled until a fade
// out ends, the form closes or it is destroyed.
void TvoxAboutForm::ThreadedFadeInModal(uint8_t ASpeed)
{
  if (!InDesignerMode()) {
    GiveBackDisabledWindows();
    // Noted before the loop disables that window. Only windows that are visible and enabled go
    // into the list, so one that was disabled before is not enabled by mistake later.
    FDisabledActiveWindowHandle = QApplication::activeWindow();
    for (QWidget *window : QApplication::topLevelWidgets())
      if (window != this && window->isVisible() && window->isEnabled()) {
        window->setEnabled(false);
        FDisabledWindowList.emplace_back(window);
      }
    FHasDisabledWindowList = true;
  }
  ThreadedFadeIn(ASpeed);
}

void TvoxAboutForm::ThreadedFadeOut(uint8_t ASpeed)
{
  if (!PrepareFade(false, ASpeed))
    return;
  StartFadeThread(std::make_unique<TFormFadeOutThread>(this));
}

void TvoxAboutForm::ThreadedFadeOutClose(uint8_t ASpeed)
{
  if (FClosing)
    return;
  const QPointer<TvoxAboutForm> self(this);
  ThreadedFadeOut(ASpeed);
  // Waits without freezing the program: user input is handled too, so the form can be closed and
  // deleted meanwhile. FormFadeThreadEnded clears the pointer that ends the loop.
  while (self && self->FFormFadeThread)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (self)
    CloseForm();
}

void TvoxAboutForm::StartFadeThread(std::unique_ptr<TFormFadeThread> thread)
{
  // The last fade has ended (every fade starts by ending it); its object goes now, unless this
  // runs inside its last step.
  if (FFadeThreadObject && FFadeThreadObject->InStep())
    FFadeThreadObject.release()->deleteLater();
  // FFadeThreadObject owns the fade, while FFormFadeThread points to it only as long as it runs.
  // The object therefore outlives its end and is replaced here by the next one.
  FFadeThreadObject = std::move(thread);
  FFormFadeThread = FFadeThreadObject.get();
  FFormFadeThread->Start();
  QCoreApplication::processEvents();
}

// The pointer is not cleared here but in FormFadeThreadEnded. With no fade running this does
// nothing, so it can be called freely before any change.
void TvoxAboutForm::TerminateFormFadeThread()
{
  if (FFormFadeThread)
    FFormFadeThread->Terminate();
}

// Only the end of a fade out frees the other windows, as after a modal fade in they have to stay
// disabled. The pointer is compared first, so that a late report from an old fade does not clear a
// newer one.
void TvoxAboutForm::FormFadeThreadEnded(TFormFadeThread *thread)
{
  if (thread->IsFadeOut())
    GiveBackDisabledWindows();
  if (FFormFadeThread == thread)
    FFormFadeThread = nullptr;
}

// Can be called repeatedly: the flag makes later calls do nothing. The flag is needed because the
// list may be empty while an active window was still noted. Windows deleted in the meantime are
// skipped, and enabling comes before activating, since a disabled window takes no input.
void TvoxAboutForm::GiveBackDisabledWindows()
{
  if (!FHasDisabledWindowList)
    return;
  for (const QPointer<QWidget> &window : FDisabledWindowList)
    if (window)
      window->setEnabled(true);
  FDisabledWindowList.clear();
  FHasDisabledWindowList = false;
  if (QWidget *active = FDisabledActiveWindowHandle.data())
    active->activateWindow();
  FDisabledActiveWindowHandle.clear();
}

// Closing.

void TvoxAboutForm::CloseImmediate()
{
  if (FClosing)
    return;
  TerminateFormFadeThread();
  CloseForm();
  // The window may be gone from here on.
  QCoreApplication::processEvents();
}

// The close event sets FClosing, so a second request during closing goes no further than this
// test.
void TvoxAboutForm::CloseForm()
{
  if (!FClosing)
    close();
}

void TvoxAboutForm::CloseByUser()
{
  if (FCloseStyle == csFadeOut)
    ThreadedFadeOutClose(FFadeOutSpeedByFadeOutCloseStyle);
  else
    CloseImmediate();
}

// With close actions disabled only requests from outside are refused; the program's own close()
// still works. What follows leaves no fade, customization or disabled window behind.
void TvoxAboutForm::closeEvent(QCloseEvent *event)
{
  // The windowing session's close request is a close action like the keys.
  if (event->spontaneous() && FDisableCloseActions && !FClosing) {
    event->ignore();
    return;
  }
  TerminateFormFadeThread();
  if (TvoxAboutTextLayout *layout = ActiveTextLayout(); layout->Customization())
    layout->SetCustomization(false);
  GiveBackDisabledWindows();
  FClosing = true;
  // Cleared at closing and not only in the destructor, because the deletion comes later; until
  // then the owner's variable would point to a form that is already closed.
  if (FAddrOfSelfRefVar && *FAddrOfSelfRefVar == this)
    *FAddrOfSelfRefVar = nullptr;
  QDialog::closeEvent(event);
  // QDialog's handler may ignore the event if the dialog is still visible; accepting it afterwards
  // makes the close final.
  event->accept();
}

void TvoxAboutForm::keyPressEvent(QKeyEvent *event)
{
  const int key = event->key();
  // The keypad flag is removed because the modifiers are compared exactly: Alt+F4 and Ctrl+F4
  // close, but Ctrl+Alt+F4 does not. Enter and Escape count with any modifier.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool enterOrEscape = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
  const bool closeKey = key == Qt::Key_F4 && (modifiers == Qt::AltModifier || modifiers == Qt::ControlModifier);
  if (!FDisableCloseActions && (enterOrEscape || closeKey)) {
    event->accept();
    CloseByUser();
    return;
  }
  if (enterOrEscape) {
    // Taken here, so that the dialog's own handling neither closes the window nor presses a button.
    event->accept();
    return;
  }
  // Goes past QDialog to QWidget, so the dialog's own key handling plays no part here.
  QWidget::keyPressEvent(event);
}

// Mouse: outside designer mode the whole window is its frame.

void TvoxAboutForm::mousePressEvent(QMouseEvent *event)
{
  if (event->button() == Qt::LeftButton && !InDesignerMode()) {
    // The window system does the dragging, which also works where a program may not place its own
    // windows. There is no handle before the native window exists.
    if (QWindow *window = windowHandle())
      window->startSystemMove();
    event->accept();
    return;
  }
  QDialog::mousePressEvent(event);
}

void TvoxAboutForm::mouseReleaseEvent(QMouseEvent *event)
{
  // The menu opens when the button is released. An embedded form leaves the right button to
  // QDialog's handling.
  if (event->button() == Qt::RightButton && !InDesignerMode() && FPopupEnabled && FPopupMenu) {
    event->accept();
    FPopupMenu->popup(event->globalPosition().toPoint());
    return;
  }
  QDialog::mouseReleaseEvent(event);
}

void TvoxAboutForm::mouseDoubleClickEvent(QMouseEvent *event)
{
  if (event->button() != Qt::LeftButton) {
    QDialog::mouseDoubleClickEvent(event);
    return;
  }
  event->accept();
  if (InDesignerMode()) {
    // The picture that is showing decides which one is asked for; with neither showing, nothing is
    // asked.
    if (imgNewStyleImage->isVisibleTo(this))
      DoNeedLoad(1);
    else if (imgOldStyleImage->isVisibleTo(this))
      DoNeedLoad(2);
  } else if (!FDisableCloseActions && !FClosing) {
    CloseByUser();
  }
}

void TvoxAboutForm::OpenMakerWeb()
{
  // A bare host name gets the http scheme and is opened, while a local path becomes a file address
  // and is dropped by the test below.
  const QUrl url = QUrl::fromUserInput(FMakerWebAddress);
  // Only a web address is handed to the desktop, whatever the setting holds.
  if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
    QDesktopServices::openUrl(url);
}

void TvoxAboutForm::OpenMakerMail()
{
  if (FMakerMailAddress.isEmpty())
    return;
  QUrl url;
  // The address is set as the path and the subject as an empty query field, so the mail program
  // opens a new message with just the recipient filled in.
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(FMakerMailAddress);
  url.setQuery(QStringLiteral("subject="));
  QDesktopServices::openUrl(url);
}
