/*
 * Raises the typing flag around the inherited search, lowering it even on exceptions.
 */
#include "ui/projectwindow/voxDataGridView.h"

void TvoxDataGridView::keyboardSearch(const QString &search)
{
  FTyping = true;
  struct TTypingEnd
  {
    bool &Flag;
    ~TTypingEnd() { Flag = false; }
  } typingEnd{FTyping};
  QTableView::keyboardSearch(search);
}
