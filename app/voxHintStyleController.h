#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QAction;
class QWidget;

// A screen tip: a header and a description, shown as a rich tool tip of the buttons of a
// command.
class TvoxScreenTip : public QObject
{
public:
  explicit TvoxScreenTip(QObject *AOwner = nullptr, const QString &AHeader = QString(),
                         const QString &ADescription = QString());

  const QString &Header() const { return FHeader; }
  void SetHeader(const QString &value) { FHeader = value; }
  const QString &Description() const { return FDescription; }
  void SetDescription(const QString &value) { FDescription = value; }
  // The tool-tip text: the header in bold, the description below it.
  QString Text() const;

private:
  QString FHeader;
  QString FDescription;
};

// One command and its screen tip.
struct TvoxScreenTipLink
{
  QPointer<QAction> Action;
  QPointer<TvoxScreenTip> ScreenTip;
};

// The links of a hint-style controller, in order.
class TvoxScreenTipLinks
{
public:
  int Count() const { return int(FItems.size()); }
  const TvoxScreenTipLink &Items(int index) const { return FItems.at(size_t(index)); }
  void Add(QAction *AAction, TvoxScreenTip *AScreenTip);
  void Delete(int index);
  // The screen tip of the first link of the command; nullptr when there is none.
  TvoxScreenTip *ScreenTipByAction(const QAction *AAction) const;

private:
  std::vector<TvoxScreenTipLink> FItems;
};

enum TvoxHintStyle { hsStandard, hsScreenTip };

// Shows the screen tips of its links on the tool buttons of its window: with the screen-tip
// style, a button of a linked command shows the command's screen tip instead of its own tool
// tip. A window's controller shows the tips of the commands that bars merged into its bars
// brought along (see MergeBarWithScreenTips).
class TvoxHintStyleController : public QObject
{
public:
  explicit TvoxHintStyleController(QWidget *AWindow, TvoxHintStyle AHintStyle = hsScreenTip);

  TvoxHintStyle HintStyle() const { return FHintStyle; }
  void SetHintStyle(TvoxHintStyle value) { FHintStyle = value; }
  TvoxScreenTipLinks &ScreenTipLinks() { return FScreenTipLinks; }
  const TvoxScreenTipLinks &ScreenTipLinks() const { return FScreenTipLinks; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QPointer<QWidget> FWindow;
  TvoxHintStyle FHintStyle;
  TvoxScreenTipLinks FScreenTipLinks;
};
