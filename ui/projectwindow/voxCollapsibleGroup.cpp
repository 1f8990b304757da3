/*
 * Folds a panel from its header button and shares out the width when the panel sits directly in a
 * horizontal splitter. A click runs SetExpanded, which turns the arrow, shows or hides the
 * content, limits the maximum width, runs the matching callback and only then has
 * GiveWidthInSplitter resize both panels.
 */
#include "ui/projectwindow/voxCollapsibleGroup.h"

#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TvoxCollapsibleGroup::TvoxCollapsibleGroup(const QString &AName, const QString &ACaption, QWidget *AContent,
                                           QWidget *AParent)
  : QWidget(AParent), FHeader(new QToolButton(this)), FContent(AContent)
{
  setObjectName(AName);
  FHeader->setObjectName(AName + QStringLiteral("Button"));
  FHeader->setText(ACaption);
  FHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FHeader->setArrowType(Qt::DownArrow);
  FHeader->setAutoRaise(true);
  FHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QObject::connect(FHeader, &QToolButton::clicked, this, [this] { SetExpanded(!FExpanded); });

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(FHeader);
  if (FContent) {
    FContent->setParent(this);
    layout->addWidget(FContent, 1);
  }
}

void TvoxCollapsibleGroup::SetHeaderVisible(bool AValue)
{
  FHeader->setVisible(AValue);
}

void TvoxCollapsibleGroup::SetExpanded(bool AValue)
{
  // A repeated fold would otherwise store the folded width over the remembered one and fire
  // OnCollapsed again.
  if (AValue == FExpanded)
    return;
  FExpanded = AValue;
  FHeader->setArrowType(AValue ? Qt::DownArrow : Qt::RightArrow);
  auto *splitter = qobject_cast<QSplitter *>(parentWidget());
  if (splitter && splitter->orientation() != Qt::Horizontal)
    splitter = nullptr;
  // Taken before the maximum width below shrinks the group.
  if (!AValue && splitter)
    FUnfoldedWidth = width();
  if (FContent)
    FContent->setVisible(AValue);
  if (splitter)
    setMaximumWidth(AValue ? QWIDGETSIZE_MAX : FHeader->sizeHint().width());
  if (AValue) {
    if (OnExpanded)
      OnExpanded(this);
  } else if (OnCollapsed) {
    OnCollapsed(this);
  }
  if (splitter)
    GiveWidthInSplitter(*splitter, AValue ? FUnfoldedWidth : FHeader->sizeHint().width());
}

void TvoxCollapsibleGroup::GiveWidthInSplitter(QSplitter &ASplitter, int AWidth)
{
  // Folded in a row of two panels, the group keeps only its header's width and the other takes the
  // rest; unfolded, it takes back the width it had.
  QList<int> sizes = ASplitter.sizes();
  const int at = ASplitter.indexOf(this);
  // The index 1 - at needs exactly two panels; a zero AWidth means no width was stored at folding.
  if (sizes.size() != 2 || at < 0 || AWidth <= 0)
    return;
  const int total = sizes[0] + sizes[1];
  // With sizes 300 and 500, a wanted 900 becomes 800 and leaves the other panel 0.
  const int width = std::clamp(AWidth, 0, total);
  sizes[1 - at] = total - width;
  sizes[at] = width;
  ASplitter.setSizes(sizes);
}
