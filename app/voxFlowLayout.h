#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in a row from the left and wraps to a further row where the width runs out,
// so that every item keeps the width it asks for: a row of buttons in a narrow window becomes two
// rows instead of buttons cut in the middle of their captions. Its height follows the width given.
class TvoxFlowLayout : public QLayout
{
public:
  explicit TvoxFlowLayout(QWidget *AParent = nullptr, int AHorizontalSpacing = 6, int AVerticalSpacing = 2);
  ~TvoxFlowLayout() override;
  TvoxFlowLayout(const TvoxFlowLayout &) = delete;
  TvoxFlowLayout &operator=(const TvoxFlowLayout &) = delete;

  void addItem(QLayoutItem *AItem) override;
  int count() const override;
  QLayoutItem *itemAt(int AIndex) const override;
  QLayoutItem *takeAt(int AIndex) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int AWidth) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect &ARect) override;

private:
  // Places the items in the rectangle (only measures when AMeasureOnly) and answers the height used.
  int Arrange(const QRect &ARect, bool AMeasureOnly) const;

  QList<QLayoutItem *> FItems;
  int FHorizontalSpacing;
  int FVerticalSpacing;
};
