#include "ui/projectwindow/voxLayerOpenNotice.h"

#include "app/voxAppHelper.h"

#include <QLabel>
#include <QStringList>
#include <QVariant>

namespace {

const QString NoticeName = QStringLiteral("lblLayerOpenNotice");
// The notice keeps, line by line, which layer and file each line tells of and what it tells.
const char *const NoticeKeysProperty = "voxLayerProblemKeys";
const char *const NoticeFactsProperty = "voxLayerProblemFacts";

// What a notice's lines tell: per line its layer and file, what it found and the text.
struct TNoticeLines
{
  QStringList Keys;
  QStringList Facts;
  QStringList Lines;
};

// One line per layer and file: the same layer met again (the map reopened, the chapter switched to
// one of its views, its damage grown while drawing) keeps its line.
QString ProblemKey(const TvoxLayerOpenProblem &AProblem)
{
  return (AProblem.Id.isEmpty() ? AProblem.Name : AProblem.Id) + QLatin1Char('\n') + AProblem.Path;
}

// What a line finds, whichever map or view it was found at and whatever the layer's caption.
QString ProblemFacts(const TvoxLayerOpenProblem &AProblem)
{
  return AProblem.Damage + QLatin1Char('\n') + AProblem.Cause + QLatin1Char('\n') + QString::number(AProblem.Opened);
}

TNoticeLines NoticeLines(const QLabel *ANotice)
{
  if (!ANotice || ANotice->text().isEmpty())
    return {};
  return {ANotice->property(NoticeKeysProperty).toStringList(), ANotice->property(NoticeFactsProperty).toStringList(),
          ANotice->text().split(QLatin1Char('\n'))};
}

void SetNoticeLines(QLabel *ANotice, const TNoticeLines &ALines)
{
  ANotice->setProperty(NoticeKeysProperty, ALines.Keys);
  ANotice->setProperty(NoticeFactsProperty, ALines.Facts);
  ANotice->setText(ALines.Lines.join(QLatin1Char('\n')));
  ANotice->setVisible(!ALines.Lines.isEmpty());
}

// Adds the problems to the lines, or replaces the line of the same layer and file when what it
// finds differs (damage grown while drawing); an incomplete layer whose line is new or replaced is
// logged. True when a line changed.
bool MergeProblems(TNoticeLines &ALines, const std::vector<TvoxLayerOpenProblem> &AProblems, const QString &APlace)
{
  bool changed = false;
  for (const TvoxLayerOpenProblem &problem : AProblems) {
    const QString key = ProblemKey(problem);
    const QString facts = ProblemFacts(problem);
    const QString text = voxLayerOpenProblemText(problem, APlace);
    const qsizetype at = ALines.Keys.indexOf(key);
    if (at >= 0 && ALines.Facts.value(at) == facts)
      continue;
    if (at >= 0) {
      ALines.Facts[at] = facts;
      ALines.Lines[at] = text;
    } else {
      ALines.Keys << key;
      ALines.Facts << facts;
      ALines.Lines << text;
    }
    changed = true;
    if (problem.Opened)
      voxAppHelper().LogWarningMessage(voxLayerOpenProblemLogText(problem, APlace));
  }
  return changed;
}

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
                           const QString &APlace)
{
  TNoticeLines lines;
  MergeProblems(lines, AProblems, APlace);
  if (ANotice)
    SetNoticeLines(ANotice, lines);
}

void AddLayerOpenProblems(QLabel *ANotice, const std::vector<TvoxLayerOpenProblem> &AProblems,
                          const QString &APlace)
{
  TNoticeLines lines = NoticeLines(ANotice);
  if (MergeProblems(lines, AProblems, APlace) && ANotice)
    SetNoticeLines(ANotice, lines);
}
