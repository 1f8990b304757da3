#pragma once

#include "ui/legend/GisControlPicker.h"

#include <memory>

class QImage;
class QLabel;
class TGIS_Bitmap;

// Chooses a bitmap (a fill or outline pattern) from a file. A file that does not load gives no
// bitmap, shown as "None"; no message is shown.
class TGIS_ControlLegendBMP : public TGIS_ControlPicker
{
public:
  explicit TGIS_ControlLegendBMP(QWidget *_parent = nullptr);
  ~TGIS_ControlLegendBMP() override;

  // Opens on the bitmap of the file (none for an empty path or a file that does not load); the
  // modal result. On OK the caller reads Bitmap.
  int Execute(const QString &_path, const TGIS_HelpEvent &_onhelp = {});
  // Opens on the picture as it is, with the file dialog at the path (a bitmap read from a stream has
  // no file to load again).
  int Execute(const QImage &_picture, const QString &_path, const TGIS_HelpEvent &_onhelp = {});
  // Whether the reader chose a file or pressed Reset since the dialog opened.
  bool Changed() const { return FChanged; }
  // The held bitmap (owned by the dialog), or none.
  TGIS_Bitmap *Bitmap() const { return FBitmap.get(); }
  // Holds a copy of the bitmap and shows it; none frees the held one and shows "None".
  void SetBitmap(const TGIS_Bitmap *_bitmap);
  // Loads the file into a new bitmap; a failure gives none.
  void LoadBitmap(const QString &_path);

  QLabel *imgBitmap = nullptr;
  QPushButton *btnSelect = nullptr;

private:
  void ShowBitmap();
  void ChooseFile();

  std::unique_ptr<TGIS_Bitmap> FBitmap;
  bool FChanged = false;
};
