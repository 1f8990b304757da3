#pragma once

#include "gis/core/GisPointsAndExtents.h"

#include <QDialog>
#include <QDoubleSpinBox>

class QFrame;
class QGridLayout;
class QPushButton;

// A floating-point editor showing up to 15 significant digits in the reader's locale; its minimum and
// maximum are the limits the extent dialog moves as the other sides change. Text that is not a finite
// number in range is refused as it is typed.
class TvoxFloatSpinEdit : public QDoubleSpinBox
{
public:
  explicit TvoxFloatSpinEdit(QWidget *AParent);

  QString textFromValue(double AValue) const override;
  double valueFromText(const QString &AText) const override;
  QValidator::State validate(QString &AText, int &APos) const override;
  // Wide enough for the whole value shown, not only for the limits as a spin box measures itself.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

private:
  QSize WidenedToValue(const QSize &AHint) const;
};

// Lets the reader enter a two-dimensional extent within a maximum extent. The four editors stand like
// the sides of a map around a frame; each side's value limits the opposite one, so min stays below max.
// Set the maximum extent first, then the extent, then Execute and read the extent back.
class TvoxSet2DExtentDialog : public QDialog
{
public:
  explicit TvoxSet2DExtentDialog(QWidget *AOwner);

  // True when the reader confirmed with Set.
  bool Execute();

  TGIS_Extent voxGisExtent() const;
  // Raises "Can't assign 'No Word' extent!" for the no-extent value and "Extent out of max. extent!"
  // for one outside the maximum extent (borders count as inside); the editors then keep their values.
  void setVoxGisExtent(const TGIS_Extent &AValue);
  TGIS_Extent voxGisMaxExtent() const;
  // Moves the outer limits only; the current values are not checked against them.
  void setVoxGisMaxExtent(const TGIS_Extent &AValue);

  TvoxFloatSpinEdit *speXMin;
  TvoxFloatSpinEdit *speYMin;
  TvoxFloatSpinEdit *speXMax;
  TvoxFloatSpinEdit *speYMax;
  QFrame *frmMapExtent;
  QPushButton *btnSet;
  QPushButton *btnCancel;

private:
  void SetCrossLimitsFromValues();
  void FitMinimumSizeToEditors();

  TGIS_Extent FMaxExtent = GisWholeWorldExtent();
  // The editors around the map frame.
  QGridLayout *FSides = nullptr;
};
