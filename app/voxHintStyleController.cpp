/*
 * Replaces the tool tip of a linked command's button with a rich-text screen tip. The controller
 * filters the whole application's events, picks out the tool-tip requests for tool buttons in its
 * own window, and looks up the button's default action in its links; other events pass on
 * untouched.
 */
#include "app/voxHintStyleController.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

TvoxScreenTip::TvoxScreenTip(QObject *AOwner, const QString &AHeader, const QString &ADescription)
    : QObject(AOwner), FHeader(AHeader), FDescription(ADescription)
{
}

QString TvoxScreenTip::Text() const
{
  // Both parts are escaped because the tip is rich text: a tag typed in a header shows as typed.
  QString text = QStringLiteral("<b>") + FHeader.toHtmlEscaped() + QStringLiteral("</b>");
  if (!FDescription.isEmpty())
    text += QStringLiteral("<br>") + FDescription.toHtmlEscaped();
  return text;
}

void TvoxScreenTipLinks::Add(QAction *AAction, TvoxScreenTip *AScreenTip)
{
  FItems.push_back(TvoxScreenTipLink{AAction, AScreenTip});
}

void TvoxScreenTipLinks::Delete(int index)
{
  FItems.erase(FItems.begin() + index);
}

TvoxScreenTip *TvoxScreenTipLinks::ScreenTipByAction(const QAction *AAction) const
{
  // A link whose command was destroyed holds null, so a button without a command would otherwise
  // match it.
  if (!AAction)
    return nullptr;
  for (const TvoxScreenTipLink &link : FItems)
    if (link.Action == AAction)
      return link.ScreenTip;
  return nullptr;
}

TvoxHintStyleController::TvoxHintStyleController(QWidget *AWindow, TvoxHintStyle AHintStyle)
    : QObject(AWindow), FWindow(AWindow), FHintStyle(AHintStyle)
{
  if (QCoreApplication *application = QCoreApplication::instance())
    application->installEventFilter(this);
}

bool TvoxHintStyleController::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() != QEvent::ToolTip || FHintStyle != hsScreenTip || !FWindow)
    return false;
  const auto *button = dynamic_cast<QToolButton *>(watched);
  if (!button || button->window() != FWindow->window())
    return false;
  const TvoxScreenTip *tip = FScreenTipLinks.ScreenTipByAction(button->defaultAction());
  if (!tip)
    return false;
  QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip->Text(), const_cast<QToolButton *>(button));
  // Consuming the event keeps the button from showing its own tip as well.
  return true;
}
