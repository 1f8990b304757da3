#include "ui/projectwindow/voxCollapsibleGroup.h"

#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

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
  if (AValue == FExpanded)
    return;
  FExpanded = AValue;
  FHeader->setArrowType(AValue ? Qt::DownArrow : Qt::RightArrow);
  if (FContent)
    FContent->setVisible(AValue);
  // Folded in a row of panels, the group keeps only its header's width and the others take the rest.
  if (auto *splitter = qobject_cast<QSplitter *>(parentWidget()); splitter && splitter->orientation() == Qt::Horizontal) {
    const int header = FHeader->sizeHint().width();
    setMaximumWidth(AValue ? QWIDGETSIZE_MAX : header);
    QList<int> sizes = splitter->sizes();
    const int at = splitter->indexOf(this);
    if (!AValue && sizes.size() == 2 && at >= 0) {
      sizes[1 - at] += sizes[at] - header;
      sizes[at] = header;
      splitter->setSizes(sizes);
    }
  }
  if (AValue) {
    if (OnExpanded)
      OnExpanded(this);
  } else if (OnCollapsed) {
    OnCollapsed(this);
  }
}
