#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;

// The arrangement of the about window's four texts over its picture, as designed: along the
// bottom a row with the version (left) and the comments (centred in the rest of the row), a
// 5-pixel gap, and a row with the legal notice (left) and the message (right-justified in the rest
// of the row), inset by the side space from both sides and from the bottom. The control fills the
// window's client area and takes the four labels as its children.
//
// The window needs of it only what is declared here: the labels placed for a client size, the
// arrangement kept as layout text and taken back, and the customization mode in which the person
// rearranges the texts in designer mode.
class TvoxAboutTextLayout : public QWidget
{
public:
  // The store name names the arrangement in its layout text.
  TvoxAboutTextLayout(QWidget *AParent, const QString &AStoreName, int ASideSpace, QLabel *AFileVersion,
                      QLabel *AComments, QLabel *ALegalCopyright, QLabel *AMessage);
  ~TvoxAboutTextLayout() override;

  const QString &StoreName() const { return FStoreName; }
  int SideSpace() const { return FSideSpace; }

  // Places the labels where they lie in a client area of the size; a hidden label keeps its place.
  void Arrange(const QSize &clientSize);

  // The arrangement as layout text, and back.
  QString StoreToText() const;
  void RestoreFromText(const QString &text);

  // Customization mode: the person rearranges the texts. It ends when set off.
  bool Customization() const { return FCustomization; }
  void SetCustomization(bool value);
  // The customization window while there is one, else nullptr.
  QWidget *CustomizeForm() const;
  // After each change of the customization mode.
  std::function<void(TvoxAboutTextLayout *)> OnCustomization;

private:
  QString FStoreName;
  int FSideSpace;
  QBoxLayout *FLayout;
  bool FCustomization = false;
};
