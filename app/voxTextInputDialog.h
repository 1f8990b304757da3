#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QDialog;
class QFontMetrics;

// The average size of a character of the font: the width of the 52 letters A-Z and a-z
// divided by 52 (integer division), and the font's height.
QSize GetAverageCharSize(const QFontMetrics &metrics);

// Where the text-input dialog puts its parts, in dialog units of the font's average character
// (a horizontal unit is a quarter, a vertical one an eighth of it).
struct TvoxTextInputLayout
{
  int ClientWidth = 0;
  int ClientHeight = 0;
  // The least client width the dialog can be narrowed to; its height is fixed.
  int MinClientWidth = 0;
  QRect Prompt;
  QRect Edit;
  QRect OkButton;
  QRect CancelButton;
};

TvoxTextInputLayout TextInputLayout(QSize averageChar, int promptHeight, int editHeight, int minWidth);

// The modal input form with the prompt, an edit holding the value (all selected; at most
// maxLength characters, no limit for 0 or less) and the buttons OK and Cancel; at least minWidth
// pixels wide, sizeable horizontally only.
std::unique_ptr<QDialog> CreateTextInputDialog(const QString &caption, const QString &prompt, int maxLength,
                                               const QString &value, int minWidth);

// Shows the input form; True and the edited text in value when OK closes it, else False with
// value unchanged.
bool ShowTextInputDialog(const QString &caption, const QString &prompt, int maxLength, QString &value,
                         int minWidth);
