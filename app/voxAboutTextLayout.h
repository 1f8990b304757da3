#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class TLayoutLookAndFeelList;
class TvoxLayoutControl;

// The arrangement of the about window's four texts over its picture, as designed: along the
// bottom a row with the version (left) and the comments (centred in the rest of the row), a
// 5-pixel gap, and a row with the legal notice (left) and the message (right-justified in the rest
// of the row), inset by the side space from both sides and from the bottom. The control fills the
// window's client area and takes the four labels as its children.
//
// The arrangement itself lives in a hidden layout control (groups, items, order, alignment); that
// model is what is stored as layout text, taken back, and edited in the customization window.
// The labels never enter the model: it lays out stand-ins of their sizes, and the labels are
// placed where their stand-ins lie. So the window may show and hide the labels freely, and a
// hidden label still has its place (the texts are drawn into the picture from it).
class TvoxAboutTextLayout : public QWidget
{
public:
  // The store name names the arrangement in its layout text.
  TvoxAboutTextLayout(QWidget *AParent, const QString &AStoreName, int ASideSpace, QLabel *AFileVersion,
                      QLabel *AComments, QLabel *ALegalCopyright, QLabel *AMessage);
  ~TvoxAboutTextLayout() override;

  const QString &StoreName() const { return FStoreName; }
  int SideSpace() const { return FSideSpace; }
  // The model of the arrangement.
  TvoxLayoutControl *LayoutControl() const { return FModel; }

  // Places the labels where they lie in a client area of the size; a hidden label keeps its place.
  // A label the arrangement does not place (taken out or invisible) gets an empty place.
  void Arrange(const QSize &clientSize);

  // The arrangement as layout text, and back.
  QString StoreToText() const;
  void RestoreFromText(const QString &text);

  // Customization mode: the person rearranges the texts in the layout helpers' restricted
  // customization window. It ends when set off or when the person closes that window.
  bool Customization() const;
  void SetCustomization(bool value);
  // The customization window while there is one, else nullptr.
  QWidget *CustomizeForm() const;
  // After each change of the customization mode.
  std::function<void(TvoxAboutTextLayout *)> OnCustomization;

protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  struct Placed
  {
    QLabel *Label;
    QWidget *StandIn;
  };

  void BuildDesignedArrangement(int ASideSpace);

  QString FStoreName;
  int FSideSpace;
  TLayoutLookAndFeelList *FLookAndFeelList;
  TvoxLayoutControl *FModel;
  std::vector<Placed> FPlaced;
};
