#pragma once

#include "services/GisControlCsHelper.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <functional>

// Runs _act once the next modal dialog is showing, then closes that dialog with code 99 when _act
// left it open (a failed assertion ends _act early), so that a test never blocks on a dialog.
inline void CsWhenModal(const std::function<void(QDialog &)> &_act)
{
  QTimer::singleShot(0, [_act] {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    _act(*dialog);
    if (dialog->isVisible())
      dialog->done(99);
  });
}

// The text of the combo box's edit field and the part of it that is selected.
inline QString CsComboText(const QComboBox &_combo)
{
  return _combo.lineEdit()->text();
}
inline QString CsComboSelected(const QComboBox &_combo)
{
  return _combo.lineEdit()->selectedText();
}

// The names the drop-down shows, in their order.
inline QStringList CsComboItems(const QComboBox &_combo)
{
  QStringList items;
  for (int i = 0; i < _combo.count(); ++i)
    items << _combo.itemText(i);
  return items;
}

// Key presses carrying characters that have no key of their own (non-ASCII letters), one a character.
inline void CsTypeCharacters(QWidget *_widget, const QString &_text)
{
  for (const QChar c : _text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(_widget, &press);
  }
}
