#include "shell/voxSplashLink.h"

#include "app/voxAboutForm.h"
#include "app/voxAppHelper.h"
#include "app/voxBasicFunctions.h"
#include "app/voxFileVersionInfo.h"
#include "app/voxPaintMessages.h"
#include "app/voxResourceReaders.h"
#include "platform/resources/ResourceStream.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"
#include "project/voxStartupValues.h"

#include <QApplication>

namespace {

// The fade-in speed of the splash window at start-up and the fade-out speed when it is closed.
constexpr uint8_t SplashFadeInSpeed = 4;
constexpr uint8_t SplashFadeOutSpeed = 1;
// How long the window system may take to put the raised splash on the screen.
constexpr int SplashMappingLimitMs = 3000;

const QString FalseText = QStringLiteral("False");
const QString TrueText = QStringLiteral("True");

QString ResourceText(const QString &name)
{
  QString text;
  LoadResourceToString(name, RT_RCDATA, text);
  return text;
}

// The window made for start-up or the About box, locked, with its pictures and the version
// block's texts.
TvoxAboutForm *CreateLockedAboutForm(TDefaultMonitor monitor, TPosition position, const QString &message)
{
  auto *form = new TvoxAboutForm(nullptr, &voxAboutForm(), monitor, position);
  form->Lock();
  form->LoadOldStyleImageFromResource(QStringLiteral("AboutFormOldStyleImage"));
  form->LoadNewStyleImageFromResource(QStringLiteral("AboutFormNewStyleImage"));
  if (const TvoxFileVersionInfo *info = voxAppHelper().FileVersionInfo()) {
    form->SetFileVersionText(info->FileVersion());
    form->SetLegalCopyrightText(info->LegalCopyright());
    form->SetCommentsText(info->Comments());
  }
  form->SetMessageText(message);
  return form;
}

// The splash options of the resources; raises when one is missing or unreadable.
void ReadSplashOptions(TvoxAboutForm *form)
{
  SplashFadeIn() = TextToBoolDef(ResourceText(QStringLiteral("AboutFormFadeIn")).trimmed(), true, FalseText, TrueText);
  SplashFadeOut() =
      TextToBoolDef(ResourceText(QStringLiteral("AboutFormFadeOut")).trimmed(), true, FalseText, TrueText);
  form->SetColorOfTexts(StringToColor(ResourceText(QStringLiteral("AboutFormColorOfTexts")).trimmed()));
  form->SetIndependentTextOpacity(TextToBoolDef(
      ResourceText(QStringLiteral("AboutFormIndependentTextOpacity")).trimmed(), false, FalseText, TrueText));
  form->SetTextOpacityValue(StrToInt(ResourceText(QStringLiteral("AboutFormTextOpacityValue")).trimmed()));
  if (const QString text = ResourceText(QStringLiteral("AboutFormOldStyleTextLayoutText")); !text.isEmpty())
    form->SetOldStyleTextLayoutText(text);
  if (const QString text = ResourceText(QStringLiteral("AboutFormNewStyleTextLayoutText")); !text.isEmpty())
    form->SetNewStyleTextLayoutText(text);
}

// Reads the options; on failure shows and logs the pair of texts, closes the window at once
// and answers false.
bool ReadSplashOptionsGuarded(TvoxAboutForm *form, const QString &boxText, const QString &logText)
{
  try {
    ReadSplashOptions(form);
    return true;
  } catch (const std::exception &error) {
    // The box closes the window first: it stays on top and would hide the box.
    voxAppHelper().ShowAndLogErrorMessage(boxText, logText + ExceptionMessage(error));
    if (TvoxAboutForm *window = voxAboutForm()) {
      window->Unlock();
      window->CloseImmediate();
    }
    return false;
  }
}

} // namespace

bool SplashWindowExists()
{
  return voxAboutForm() != nullptr;
}

bool ShowStartupSplash()
{
  TvoxAboutForm *form = CreateLockedAboutForm(dmPrimary, poScreenCenter, QStringLiteral("Please wait..."));
  if (!ReadSplashOptionsGuarded(
          form, QStringLiteral("Can't open project, because an exception occurred. Please see the event log!"),
          QStringLiteral("Can't open project, because an exception occurred: ")))
    return false;
  form->setCursor(Qt::WaitCursor);
  form->SetDisableCloseActions(true);
  form->Unlock();
  if (SplashFadeIn())
    form->ThreadedFadeIn(SplashFadeInSpeed);
  else
    form->ShowNormal();
  return true;
}

void RaiseSplashAboveMainWindow()
{
  // The main window covers the splash where no window manager keeps the splash on top (its
  // stay-on-top wish is only a hint).
  if (TvoxAboutForm *form = voxAboutForm()) {
    form->raise();
    PaintWindowNow(form, SplashMappingLimitMs);
  }
}

void CloseSplash(bool fadeOut)
{
  TvoxAboutForm *form = voxAboutForm();
  if (!form)
    return;
  if (fadeOut && SplashFadeOut())
    form->ThreadedFadeOutClose(SplashFadeOutSpeed);
  else
    form->CloseImmediate();
}

bool ShowAboutWindow()
{
  if (SplashWindowExists())
    return false;
  TvoxAboutForm *form = CreateLockedAboutForm(dmMainForm, poMainFormCenter, QStringLiteral("Press ESC to close..."));
  if (!ReadSplashOptionsGuarded(form, QStringLiteral("Can't show 'About'. Please see the event log!"),
                                QStringLiteral("Can't show 'About', because an exception occurred: ")))
    return false;
  form->unsetCursor();
  form->SetDisableCloseActions(false);
  form->BlendFunction.SourceConstantAlpha = 255;
  form->Unlock();
  form->ShowModal();
  return true;
}
