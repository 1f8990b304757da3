#pragma once

#include "app/voxDesignStyle.h"
#include "platform/rtl/Color.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class TFormFadeThread;
class TLocker;
class TvoxAboutTextLayout;
class TvoxWICImage;

enum TCloseStyle { csUnknown, csNormal, csFadeOut };

// AImageNum: 1 the new-style picture, 2 the old-style picture.
using TNeedLoadEvent = std::function<void(QObject *Sender, int AImageNum)>;
using TNotifyEvent = std::function<void(QObject *Sender)>;

// The blend a translucent window is shown with. SourceConstantAlpha is the window's constant
// opacity (0 invisible to 255 opaque) on top of the picture's own alpha.
struct TBlendFunction
{
  static constexpr uint8_t AC_SRC_OVER = 0;
  static constexpr uint8_t AC_SRC_ALPHA = 1;

  uint8_t BlendOp = AC_SRC_OVER;
  uint8_t BlendFlags = 0;
  uint8_t SourceConstantAlpha = 0;
  uint8_t AlphaFormat = AC_SRC_ALPHA;
};

// The splash window that start-up shows while the program loads, the About box of the main
// window, and a preview embedded in another window (designer mode). It shows a picture with four
// texts: the version, the comments, the legal notice and a message.
//
// Two looks: the old style is an ordinary frameless window with the old-style picture and the
// texts as labels over it; the new style, where the windowing session composes translucent
// windows, is a frameless translucent window showing the new-style picture with the texts drawn
// into it and its alpha kept, whose constant opacity lets it fade in and out. Without such a
// session the new style shows its picture with the labels over it.
//
// The window frees itself when it closes and then clears the caller's window variable.
class TvoxAboutForm : public QDialog
{
public:
  // Always raises Exception: the window needs the caller's window variable.
  explicit TvoxAboutForm(QWidget *AOwner);
  // Builds the window. The caller's variable (nullptr for none) is set to the window and cleared
  // when it closes. The monitor and position place the window each time it is shown.
  TvoxAboutForm(QWidget *AOwner, TvoxAboutForm **AAddrOfSelfRefVar, TDefaultMonitor ADefaultMonitor,
                TPosition APosition);
  // A window embedded in the parent as a child control (designer mode): no border, no popup menu,
  // close actions disabled, default cursor.
  static TvoxAboutForm *CreateEmbedded(QWidget *AOwner, TvoxAboutForm **AAddrOfSelfRefVar, QWidget *AParent);
  ~TvoxAboutForm() override;

  // While locked, InitializePicture does nothing, and the setters and the new-style loaders leave
  // the picture to be built once at the last Unlock (a loader then answers whether the picture
  // could be read). Locks nest.
  void Lock();
  void Unlock();
  bool Locked() const;

  // Style queries.
  bool NewStyleIsPossible() const { return FNewStyleIsPossible; }
  bool OldStyle() const;
  bool NewStyle() const;
  // The translucent mode: the new style where it is possible.
  bool NewStyleWithNewMode() const;
  // The image control of the active style; nullptr in none.
  QLabel *ActualImage() const;
  bool InDesignerMode() const;
  TvoxAboutTextLayout *OldStyleTextLayout() const { return lcoOldStyleTextLayout; }
  TvoxAboutTextLayout *NewStyleTextLayout() const { return lcoNewStyleTextLayout; }
  // The customization window of the active style's layout; nullptr when there is none.
  QWidget *CustomizeForm() const;
  // The loaded new-style picture; nullptr where the new style is not possible.
  const TvoxWICImage *WICImage() const { return FWICImage.get(); }
  // The finished translucent picture, texts included.
  const QImage &NewStyleReadyBitmap() const { return FNewStyleReadyBitmap; }
  // The running fade; nullptr when none runs.
  TFormFadeThread *FormFadeThread() const { return FFormFadeThread; }

  // Texts: read from the old-style labels; writing sets both styles' labels and refreshes the
  // picture, unless both already hold the text.
  QString MessageText() const;
  void SetMessageText(const QString &value);
  QString FileVersionText() const;
  void SetFileVersionText(const QString &value);
  QString CommentsText() const;
  void SetCommentsText(const QString &value);
  QString LegalCopyrightText() const;
  void SetLegalCopyrightText(const QString &value);
  // The colour of all eight labels; writing refreshes the picture and fires OnColorOfTextsChanged,
  // unless all of them have it already.
  TColor ColorOfTexts() const;
  void SetColorOfTexts(TColor value);
  // Whether the texts drawn into the translucent picture have an opacity of their own, and that
  // opacity (0..255).
  bool IndependentTextOpacity() const { return FOpaqueText; }
  void SetIndependentTextOpacity(bool value);
  int TextOpacityValue() const { return FTextOpacity; }
  void SetTextOpacityValue(int value);
  // The arrangement of each style's texts as layout text; writing another text refreshes the
  // picture, which takes the arrangement from it.
  const QString &OldStyleTextLayoutText() const { return FOldStyleTextLayoutText; }
  void SetOldStyleTextLayoutText(const QString &value);
  const QString &NewStyleTextLayoutText() const { return FNewStyleTextLayoutText; }
  void SetNewStyleTextLayoutText(const QString &value);
  // The file a style's picture came from, empty otherwise; writing loads the picture from it.
  const QString &OldStyleFileName() const { return FOldStyleFileName; }
  void SetOldStyleFileName(const QString &value) { LoadOldStyleImageFromFile(value); }
  const QString &NewStyleFileName() const { return FNewStyleFileName; }
  void SetNewStyleFileName(const QString &value) { LoadNewStyleImageFromFile(value); }
  TDesignStyle DesignStyle() const { return FDesignStyle; }
  void SetDesignStyle(TDesignStyle value);
  // While set, keys, double clicks and the menu cannot close the window (nor the windowing
  // session's close request).
  bool DisableCloseActions() const { return FDisableCloseActions; }
  void SetDisableCloseActions(bool value);
  TCloseStyle CloseStyle() const { return FCloseStyle; }
  void SetCloseStyle(TCloseStyle value) { FCloseStyle = value; }
  uint8_t FadeOutSpeedByFadeOutCloseStyle() const { return FFadeOutSpeedByFadeOutCloseStyle; }
  void SetFadeOutSpeedByFadeOutCloseStyle(uint8_t value) { FFadeOutSpeedByFadeOutCloseStyle = value; }
  bool PopupEnabled() const { return FPopupEnabled; }
  void SetPopupEnabled(bool value) { FPopupEnabled = value; }
  bool LogoEnabled() const { return FLogoEnabled; }
  void SetLogoEnabled(bool value) { FLogoEnabled = value; }
  // The menu a release of the right button opens (with PopupEnabled); none by design.
  QMenu *PopupMenu() const;
  void SetPopupMenu(QMenu *value);

  // Customization of the texts' arrangement, in designer mode only. Writing starts it (in the
  // style it belongs to, when none runs); it ends when the person closes the customization
  // window, or when the window closes.
  bool OldStyleCustomization() const;
  void SetOldStyleCustomization(bool value);
  bool NewStyleCustomization() const;
  void SetNewStyleCustomization(bool value);
  bool Customization() const;
  // Any value starts the customization of the active style.
  void SetCustomization(bool value);

  TNeedLoadEvent OnNeedLoad;
  // Sender: the active style's layout.
  TNotifyEvent OnCustomization;
  TNotifyEvent OnColorOfTextsChanged;

  // Pictures. Each answers True when the picture was taken; a failure is logged as an error and
  // the style falls back to the default picture.
  // While the old style does not show, its resource picture is kept encoded and decoded when the
  // old style is chosen; a picture whose content cannot be decoded is reported then.
  bool LoadOldStyleImageFromResource(const QString &AName);
  bool LoadNewStyleImageFromResource(const QString &AName);
  // A prepared translucent picture, shown as it is (no texts drawn into it).
  bool LoadNewStyleReadyImageFromResource(const QString &AName);
  // A missing file clears the style's picture and answers False.
  bool LoadOldStyleImageFromFile(const QString &AName);
  bool LoadNewStyleImageFromFile(const QString &AName);
  // nullptr or an empty picture logs "Graphic is empty!".
  bool LoadOldStyleImageFromGraphic(const QImage *AGraphic);
  bool LoadNewStyleImageFromGraphic(const QImage *AGraphic);
  bool LoadOldStyleImageFromDefaultImage();
  bool LoadNewStyleImageFromDefaultImage();
  void ClearOldStyleImage();
  void ClearNewStyleImage();
  // Makes sure the active style shows a picture (the default one when it has none) and, in the
  // translucent mode, shows it with the constant opacity. Nothing while locked; never raises.
  void InitializePicture(uint8_t AAlpha);

  // Showing (modeless), and modally (the modal result; mrCancel when closed).
  void ShowNormal();
  TModalResult ShowModal();

  // Fades (translucent mode only; otherwise the window is shown or hidden at once). ASpeed: the
  // milliseconds between looks at the fade tick counter. FadeIn and FadeOut run on the calling
  // thread and return when done; the Threaded ones start a fade and return at once.
  void FadeIn(uint8_t ASpeed);
  void FadeOut(uint8_t ASpeed);
  // Unless closing: fades out (not in designer mode), then closes.
  void FadeOutClose(uint8_t ASpeed);
  void ThreadedFadeIn(uint8_t ASpeed);
  // Disables the application's other windows (not in designer mode) until the window closes or a
  // fade-out ends, then fades in.
  void ThreadedFadeInModal(uint8_t ASpeed);
  void ThreadedFadeOut(uint8_t ASpeed);
  // Unless closing: fades out, processing events until the fade has ended, then closes.
  void ThreadedFadeOutClose(uint8_t ASpeed);
  // Ends a running fade, leaving the opacity where it is.
  void TerminateFormFadeThread();
  // Unless closing: ends a running fade and closes the window at once.
  void CloseImmediate();

  // The constant opacity; read and written by callers (the About box sets 255 before showing).
  TBlendFunction BlendFunction;

  // The window's parts.
  QLabel *imgTransparentBackground = nullptr;
  QLabel *imgOldStyleImage = nullptr;
  QLabel *imgNewStyleImage = nullptr;
  QLabel *imgLogo = nullptr;
  QLabel *imgDefaultImage = nullptr;
  QLabel *imgTransparentBackgroundSource = nullptr;
  QLabel *lblOldStyleLegalCopyright = nullptr;
  QLabel *lblOldStyleMessage = nullptr;
  QLabel *lblOldStyleFileVersion = nullptr;
  QLabel *lblOldStyleComments = nullptr;
  QLabel *lblNewStyleLegalCopyright = nullptr;
  QLabel *lblNewStyleMessage = nullptr;
  QLabel *lblNewStyleFileVersion = nullptr;
  QLabel *lblNewStyleComments = nullptr;
  TvoxAboutTextLayout *lcoOldStyleTextLayout = nullptr;
  TvoxAboutTextLayout *lcoNewStyleTextLayout = nullptr;
  QMenu *pmeAbout = nullptr;
  QAction *mniWeb = nullptr;
  QAction *mniMail = nullptr;
  QAction *mniSeparator = nullptr;
  QAction *mniClose = nullptr;

protected:
  virtual void DoNeedLoad(int AImageNum);
  virtual void DoColorOfTextsChanged();
  virtual void DoCustomization(TvoxAboutTextLayout *ALayout);

  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
  friend class TFormFadeThread;

  void CreateComponents();
  QLabel *CreateTextLabel(const QString &name, int pixelSize, bool bold, const QString &text);
  void SetClientSize(const QSize &size);
  void PlaceChildren();
  void PlaceOnMonitor();
  void UpdateVisibility();
  void TileTransparentBackground();
  void SizeToActualImage();
  void SizeToPicture(const QImage *picture);
  void RefreshPicture();
  void RebuildPicture();
  bool BuildNewStyleReadyImage();
  // Builds the translucent picture now, or at the last Unlock while locked.
  bool BuildNewStyleReadyImageUnlessLocked();
  void DrawTextsOnPicture(QImage &picture);
  void DrawLabelOnPicture(QImage &picture, const QLabel *label);
  void UpdateLayeredWindow();
  void LogAndSwallow(const std::exception &error);
  bool LoadOldStyleImageFromGraphic(const QImage *AGraphic, bool AIsDefault);
  // Decodes the kept old-style resource picture into its image control.
  void TakeKeptOldStylePicture();
  bool LoadNewStyleImageFromGraphic(const QImage *AGraphic, bool AIsDefault);
  void ResetWICImage();
  void SetTexts(QLabel *oldStyleLabel, QLabel *newStyleLabel, const QString &value);
  TvoxAboutTextLayout *ActiveTextLayout() const;
  void LayoutCustomizationChanged(TvoxAboutTextLayout *ALayout);
  void SetStyleCustomization(TvoxAboutTextLayout *ALayout, bool value);
  void CloseByUser();
  void CloseForm();
  void GiveBackDisabledWindows();
  // The preparation of every fade; false when it ends there (not translucent, or designer mode).
  bool PrepareFade(bool AFadeIn, uint8_t ASpeed);
  void StartFadeThread(std::unique_ptr<TFormFadeThread> thread);
  // Called by the fade when it has ended.
  void FormFadeThreadEnded(TFormFadeThread *thread);
  void OpenMakerWeb();
  void OpenMakerMail();

  bool FNewStyleIsPossible = false;
  std::unique_ptr<TvoxWICImage> FWICImage;
  // The running fade (nullptr when none) and the object of the last one, kept until the next
  // starts or the window goes.
  TFormFadeThread *FFormFadeThread = nullptr;
  std::unique_ptr<TFormFadeThread> FFadeThreadObject;
  QImage FNewStyleReadyBitmap;
  QPoint FDstPoint;
  QPoint FSrcPoint;
  QSize FSize;
  int FOrigClientWidth = 420;
  int FOrigClientHeight = 240;
  bool FOpaqueText = true;
  int FTextOpacity = 255;
  uint8_t FSpeed = 15;
  bool FClosing = false;
  bool FDisableCloseActions = true;
  TDesignStyle FDesignStyle = dsAuto;
  TCloseStyle FCloseStyle = csNormal;
  uint8_t FFadeOutSpeedByFadeOutCloseStyle = 1;
  TvoxAboutForm **FAddrOfSelfRefVar = nullptr;
  QString FOldStyleTextLayoutText;
  QString FNewStyleTextLayoutText;
  QString FOldStyleFileName;
  // The old-style resource picture, encoded, and its reader format, until the old style shows.
  QByteArray FKeptOldStylePicture;
  QByteArray FKeptOldStyleKind;
  QString FNewStyleFileName;
  // Against picture updates while settings are applied.
  std::unique_ptr<TLocker> FLocker;
  // A setter asked for the picture while locked: Unlock refreshes it once for all of them.
  bool FPictureRefreshPending = false;
  // A new-style picture was loaded while locked: Unlock builds its translucent picture.
  bool FReadyImageBuildPending = false;
  bool FInitializingPicture = false;
  std::vector<QPointer<QWidget>> FDisabledWindowList;
  bool FHasDisabledWindowList = false;
  QPointer<QWidget> FDisabledActiveWindowHandle;
  bool FPopupEnabled = false;
  bool FLogoEnabled = false;
  QPointer<QMenu> FPopupMenu;
  TDefaultMonitor FDefaultMonitor = dmActiveForm;
  TPosition FPosition = poDesigned;
  QString FMakerWebAddress;
  QString FMakerMailAddress;
};

// The splash or about window while it exists; nullptr otherwise. Start-up and the main window
// pass its address as the window variable.
TvoxAboutForm *&voxAboutForm();

// For tests: windows made from now on take the value as NewStyleIsPossible instead of asking
// IsLayeredSplashSupported; std::nullopt gives the machine's answer back.
void SetAboutFormNewStyleIsPossibleOverride(std::optional<bool> value);
