#pragma once

#include <QTableView>

// The attribute grid's view. It tells a selection change made by typing (the view's keyboard
// search, which moves to the first row beginning with the letters typed so far) from one made by
// clicking, so that the map can follow a typed name once rather than after every letter.
class TvoxDataGridView : public QTableView
{
public:
  using QTableView::QTableView;

  // True while a typed letter moves the current row.
  bool Typing() const { return FTyping; }

  void keyboardSearch(const QString &search) override;

private:
  bool FTyping = false;
};
