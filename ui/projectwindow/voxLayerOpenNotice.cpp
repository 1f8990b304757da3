#include "ui/projectwindow/voxLayerOpenNotice.h"

#include "app/voxAppHelper.h"

#include <QLabel>
#include <QStringList>

#include <algorithm>

namespace {

const QString NoticeName = QStringLiteral("lblLayerOpenNotice");

} // namespace

QLabel *CreateLayerOpenNotice(QWidget *AParent)
{
  auto *notice = new QLabel(AParent);
  notice->setObjectName(NoticeName);
  notice->setWordWrap(true);
  notice->setTextFormat(Qt::PlainText);
  notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The colours of a warning, readable on any style's window colour.
  notice->setStyleSheet(QStringLiteral("QLabel { background: #fff3cd; color: #5c4400; border: 1px solid #e0c36b; "
                                       "padding: 4px; }"));
  notice->hide();
  return notice;
}

QLabel *FindLayerOpenNotice(const QWidget &AWindow)
{
  return AWindow.findChild<QLabel *>(NoticeName);
}

void ShowLayerOpenProblems(QLabel *ANotice, const std::vector<TvoxLayerOpenProblem> &AProblems,
                           const QString &AMapName)
{
  QStringList lines;
  for (const TvoxLayerOpenProblem &problem : AProblems) {
    const QString text = voxLayerOpenProblemText(problem, AMapName);
    lines << text;
    if (problem.Opened)
      voxAppHelper().LogWarningMessage(text);
  }
  if (!ANotice)
    return;
  ANotice->setText(lines.join(QLatin1Char('\n')));
  ANotice->setVisible(!lines.isEmpty());
}

void AddLayerOpenProblems(QLabel *ANotice, const std::vector<TvoxLayerOpenProblem> &AProblems,
                          const QString &AMapName)
{
  QStringList lines;
  if (ANotice && !ANotice->text().isEmpty())
    lines = ANotice->text().split(QLatin1Char('\n'));
  bool added = false;
  for (const TvoxLayerOpenProblem &problem : AProblems) {
    const QString text = voxLayerOpenProblemText(problem, AMapName);
    if (lines.contains(text))
      continue;
    // A layer whose damage grew (a damaged record found while drawing) keeps one line.
    const auto grown = std::find_if(lines.begin(), lines.end(),
                                    [&text](const QString &line) { return !line.isEmpty() && text.startsWith(line.chopped(1)); });
    if (grown != lines.end())
      *grown = text;
    else
      lines << text;
    added = true;
    if (problem.Opened)
      voxAppHelper().LogWarningMessage(text);
  }
  if (!ANotice || !added)
    return;
  ANotice->setText(lines.join(QLatin1Char('\n')));
  ANotice->show();
}
