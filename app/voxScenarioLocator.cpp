/*
 * Answers questions put from outside the program about what its windows show, such as where a row,
 * button or map place stands on the screen. When the environment names a folder, a timer looks
 * there for a question file; voxAnswerScenarioQuestion picks a search by the first word, and the
 * result goes into an answer file. The searches look through shown widgets, stop at the first
 * match and give its place in physical pixels, or "none". Since they read widgets directly, the
 * serving has to be started on the user-interface thread.
 */
#include "app/voxScenarioLocator.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QFile>
#include <QSaveFile>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

const char *const ScenarioFolderVariable = "CARTEVA_SCENARIO_FOLDER";
const QString NoAnswer = QStringLiteral("none");
constexpr int QuestionPollMilliseconds = 100;

QString WithoutAccelerators(QString text)
{
  // A doubled ampersand stands for a real one, so it is set aside while the single ones are
  // removed: "Save && &Close" becomes "Save & Close".
  text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text.trimmed();
}

// A place of a widget in the screen's pixels (a scaled screen counts physical pixels).
QString ScreenPlace(const QWidget *widget, const QPoint &local)
{
  const QPoint global = widget->mapToGlobal(local);
  const qreal ratio = widget->devicePixelRatioF();
  // With a ratio of 1.5, the global point 100, 50 gives "150 75".
  return QStringLiteral("%1 %2").arg(qRound(global.x() * ratio)).arg(qRound(global.y() * ratio));
}

bool Shown(const QWidget *widget)
{
  // isVisible also holds for a widget that is scrolled out of its parent or covered by a sibling;
  // its visible region is then empty.
  return widget->isVisible() && !widget->visibleRegion().isEmpty();
}

// The order decides which match wins: each window comes before its descendants. A dialog with a
// parent can appear twice, as a window and as a descendant, which does not matter to searches that
// stop at the first match.
QList<QWidget *> ShownWidgets()
{
  QList<QWidget *> shown;
  for (QWidget *top : QApplication::topLevelWidgets()) {
    if (!top->isVisible())
      continue;
    if (Shown(top))
      shown << top;
    for (QWidget *child : top->findChildren<QWidget *>())
      if (Shown(child))
        shown << child;
  }
  return shown;
}

// Each visible row of a list or tree, with the view it is in, until VISIT answers true.
bool ForEachShownRow(const std::function<bool(QAbstractItemView *, const QModelIndex &)> &visit)
{
  for (QWidget *widget : ShownWidgets()) {
    auto *view = qobject_cast<QAbstractItemView *>(widget);
    if (!view || !view->model())
      continue;
    // A std::function, because the lambda has to call itself for child rows.
    std::function<bool(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
      QAbstractItemModel *model = view->model();
      for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
          const QModelIndex index = model->index(row, column, parent);
          const QRect rect = view->visualRect(index);
          // visualRect is relative to the viewport. Rows scrolled away or inside a collapsed
          // branch fail this test and are not visited.
          if (rect.isValid() && view->viewport()->rect().intersects(rect) && visit(view, index))
            return true;
        }
        // Children are walked even when their parent row is out of view, since an expanded parent
        // may have scrolled off above them. They hang on the parent's first column.
        if (walk(model->index(row, 0, parent)))
          return true;
      }
      return false;
    };
    if (walk(QModelIndex()))
      return true;
  }
  return false;
}

bool RowReads(const QModelIndex &index, const QString &text)
{
  return WithoutAccelerators(index.data(Qt::DisplayRole).toString()) == text;
}

std::optional<QString> FindRow(const QString &text)
{
  std::optional<QString> place;
  ForEachShownRow([&](QAbstractItemView *view, const QModelIndex &index) {
    if (!RowReads(index, text))
      return false;
    place = ScreenPlace(view->viewport(), view->visualRect(index).center());
    return true;
  });
  return place;
}

bool ButtonReads(const QAbstractButton *button, const QString &text)
{
  // Tool tips count as well, because a button that shows only an icon has no text to be found by.
  if (WithoutAccelerators(button->text()) == text || WithoutAccelerators(button->toolTip()) == text)
    return true;
  const auto *toolButton = qobject_cast<const QToolButton *>(button);
  const QAction *action = toolButton ? toolButton->defaultAction() : nullptr;
  return action && (WithoutAccelerators(action->text()) == text || WithoutAccelerators(action->toolTip()) == text);
}

// Where a click presses the button: a radio button or check box takes clicks on its mark and its
// text alone, which stand at its left however wide a layout made it.
QPoint PressPlace(const QAbstractButton *button)
{
  if (!qobject_cast<const QRadioButton *>(button) && !qobject_cast<const QCheckBox *>(button))
    return button->rect().center();
  // A check box stretched to 400 by 20 with a size hint 120 wide is pressed at 60, 10, not in the
  // empty space at 200.
  const int width = std::min(button->width(), button->sizeHint().width());
  return QPoint(width / 2, button->height() / 2);
}

// Looks for a button's text or tool tip, then a tab's text, then an object name. These are tried
// widget by widget, so an earlier widget matched by name wins over a later button matched by text.
std::optional<QString> FindControl(const QString &text)
{
  for (QWidget *widget : ShownWidgets()) {
    if (auto *button = qobject_cast<QAbstractButton *>(widget); button && ButtonReads(button, text))
      return ScreenPlace(button, PressPlace(button));
    if (auto *tabs = qobject_cast<QTabBar *>(widget))
      for (int tab = 0; tab < tabs->count(); ++tab)
        if (WithoutAccelerators(tabs->tabText(tab)) == text)
          return ScreenPlace(tabs, tabs->tabRect(tab).center());
    // The test for an empty name keeps an empty text from matching the many unnamed widgets.
    if (!widget->objectName().isEmpty() && widget->objectName() == text)
      return ScreenPlace(widget, widget->rect().center());
  }
  return std::nullopt;
}

std::optional<QString> FindCheckBox(const QString &text)
{
  std::optional<QString> place;
  ForEachShownRow([&](QAbstractItemView *view, const QModelIndex &index) {
    if (!RowReads(index, text))
      return false;
    // The row's check box may stand in another cell than its text (a legend's first column).
    for (int column = 0; column < view->model()->columnCount(index.parent()); ++column) {
      const QModelIndex cell = index.siblingAtColumn(column);
      if (!cell.data(Qt::CheckStateRole).isValid())
        continue;
      QStyleOptionViewItem option;
      option.initFrom(view->viewport());
      // Must follow initFrom, which sets the rectangle to the whole viewport.
      option.rect = view->visualRect(cell);
      // Without this feature the style reserves no room for a check box and gives no usable
      // rectangle.
      option.features |= QStyleOptionViewItem::HasCheckIndicator;
      const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
      place = ScreenPlace(view->viewport(), box.center());
      return true;
    }
    // The text matched but the row has no check box, so the search goes on with later rows.
    return false;
  });
  return place;
}

std::optional<QString> FindMapPlace(const QString &coordinates)
{
  const QStringList parts = coordinates.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  bool longitudeRead = false;
  bool latitudeRead = false;
  const double longitude = parts.size() == 2 ? parts[0].toDouble(&longitudeRead) : 0.0;
  const double latitude = parts.size() == 2 ? parts[1].toDouble(&latitudeRead) : 0.0;
  // Exactly two numbers are needed, longitude first and with a decimal point, as in "9.5 51.2".
  // With more or fewer parts neither flag is set.
  if (!longitudeRead || !latitudeRead)
    return std::nullopt;
  for (QWidget *widget : ShownWidgets()) {
    const auto *map = dynamic_cast<const TvoxScenarioMapPlaces *>(widget);
    if (!map)
      continue;
    const std::optional<QPoint> point = map->ScenarioPointOfPlace(longitude, latitude);
    // A place outside the visible part of this map may still be shown by another one, so the loop
    // continues.
    if (point && widget->visibleRegion().contains(*point))
      return ScreenPlace(widget, *point);
  }
  return std::nullopt;
}

QString CurrentRow()
{
  auto *view = qobject_cast<QAbstractItemView *>(QApplication::focusWidget());
  const QModelIndex current = view ? view->currentIndex() : QModelIndex();
  // Also covers a focus outside any list or tree, so view is not null below.
  if (!current.isValid())
    return NoAnswer;
  // The current cell's text (a grid's row is known by the column the reader searches in), or the
  // row's first text when that cell has none (a check box's or a symbol's column).
  if (const QString text = current.data(Qt::DisplayRole).toString(); !text.isEmpty())
    return text;
  for (int column = 0; column < view->model()->columnCount(current.parent()); ++column) {
    const QString text = current.siblingAtColumn(column).data(Qt::DisplayRole).toString();
    if (!text.isEmpty())
      return text;
  }
  return NoAnswer;
}

QString ActiveTitle()
{
  const QWidget *active = QApplication::activeWindow();
  // No window is active while another program has the focus.
  return active ? active->windowTitle() : NoAnswer;
}

void AnswerPendingQuestion(const QString &folder)
{
  QFile questionFile(QDir(folder).filePath(QStringLiteral("question")));
  if (!questionFile.open(QIODevice::ReadOnly))
    return;
  const QString question = QString::fromUtf8(questionFile.readAll()).trimmed();
  questionFile.close();
  // Removed before the answer is written, so that the next tick does not answer the same question
  // again.
  questionFile.remove();
  // QSaveFile writes to a temporary file and renames it on commit, so a reader waiting for the
  // answer never sees half of it.
  QSaveFile answerFile(QDir(folder).filePath(QStringLiteral("answer")));
  if (answerFile.open(QIODevice::WriteOnly)) {
    answerFile.write(voxAnswerScenarioQuestion(question).toUtf8() + '\n');
    answerFile.commit();
  }
}

} // namespace

QString voxAnswerScenarioQuestion(const QString &question)
{
  // The first word chooses the search and the rest is its text, inner spaces included: "check
  // Field 12" looks for the check box of "Field 12".
  const QString verb = question.section(QLatin1Char(' '), 0, 0);
  const QString text = question.section(QLatin1Char(' '), 1).trimmed();
  if (verb == QLatin1String("find")) {
    // Rows come before controls, so a row wins over a button with the same text.
    if (const auto row = FindRow(text))
      return *row;
    return FindControl(text).value_or(NoAnswer);
  }
  if (verb == QLatin1String("check"))
    return FindCheckBox(text).value_or(NoAnswer);
  if (verb == QLatin1String("map"))
    return FindMapPlace(text).value_or(NoAnswer);
  if (verb == QLatin1String("current"))
    return CurrentRow();
  if (verb == QLatin1String("title"))
    return ActiveTitle();
  return NoAnswer;
}

void voxServeScenarioQuestions(QObject *parent)
{
  const QString folder = qEnvironmentVariable(ScenarioFolderVariable);
  if (folder.isEmpty())
    return;
  // The timer belongs to the parent and stops when that is destroyed. The folder is read once, so
  // a later change of the variable has no effect.
  auto *timer = new QTimer(parent);
  QObject::connect(timer, &QTimer::timeout, timer, [folder] { AnswerPendingQuestion(folder); });
  timer->start(QuestionPollMilliseconds);
}
