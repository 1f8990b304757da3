#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;

// The kind of value a column holds.
enum TvoxColumnValueType { cvtNone, cvtString, cvtSmallint };
// How a column's cells are edited: plain text, text with a button, or a check box.
enum TvoxColumnEditProperties { cepNone, cepTextEdit, cepButtonEdit, cepCheckBox };

// A column of the legend: a component of the legend's owner (so it can be found by name), shown
// by the legend at its item index. Changes to what the header shows are handed to OnChanged.
class TvoxTreeListColumn : public QObject
{
public:
  explicit TvoxTreeListColumn(QObject *AOwner);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString &AValue);
  bool CaptionCentred() const { return FCaptionCentred; }
  void SetCaptionCentred(bool AValue);
  TvoxColumnValueType ValueType() const { return FValueType; }
  void SetValueType(TvoxColumnValueType AValue) { FValueType = AValue; }
  TvoxColumnEditProperties EditProperties() const { return FEditProperties; }
  // Button-edit properties come with one button.
  void SetEditProperties(TvoxColumnEditProperties AValue);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue) { FReadOnly = AValue; }
  bool Editing() const { return FEditing; }
  void SetEditing(bool AValue) { FEditing = AValue; }
  int Width() const { return FWidth; }
  // A negative width gives 0.
  void SetWidth(int AValue);
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue);

  // The buttons of button-edit properties; the first one's action.
  int ButtonCount() const { return FButtonCount; }
  void SetButtonCount(int AValue) { FButtonCount = AValue; }
  QAction *ButtonAction() const { return FButtonAction; }
  void SetButtonAction(QAction *AValue) { FButtonAction = AValue; }

  std::function<void(TvoxTreeListColumn *)> OnChanged;
  // Checks a value the reader typed before it is taken: a handler that sets AError refuses it
  // (AErrorText is shown) and may change ADisplayValue.
  std::function<void(QObject *ASender, QVariant &ADisplayValue, QString &AErrorText, bool &AError)> OnValidate;

private:
  void Changed();

  QString FCaption;
  bool FCaptionCentred = false;
  TvoxColumnValueType FValueType = cvtNone;
  TvoxColumnEditProperties FEditProperties = cepNone;
  bool FReadOnly = false;
  bool FEditing = true;
  int FWidth = 100;
  bool FVisible = true;
  int FButtonCount = 0;
  QPointer<QAction> FButtonAction;
};
