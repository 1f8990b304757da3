#pragma once

#include "gis/core/GisBaseObject.h"

#include <QString>

#include <cstdint>
#include <memory>

class QIODevice;
class QMimeData;
class QPaintDevice;
class QPainter;
class QPicture;

// A recorded vector picture with an optional drawing canvas. The picture is a QPicture in its
// own file format; its size is its bounding rectangle in pixels at 96 dots per inch. Windows
// metafiles (WMF, EMF) are recognised and refused: loading one raises the kernel's
// unsupported-feature error (GIS_RS_ERR_UNSUPPORTEDFEATURE) naming the format and the file.
//
// After Assign from an empty source the object has no picture, and every later load, save or
// CreateCanvas does nothing.
class TGIS_Metafile : public TGIS_Object
{
public:
  TGIS_Metafile();
  ~TGIS_Metafile() override;

  // With a picture and no canvas open: the picture's size becomes Width x Height and a canvas
  // is opened on it, with smooth scaling of drawn pictures. The reference device is not needed
  // by recorded pictures and may be nil. Otherwise nothing.
  void CreateCanvas(QPaintDevice *referenceDevice);
  // Closes the canvas, which commits what was drawn into the picture.
  void PostCanvas();

  // With a source that has a picture: the source's canvas is closed, then Path, Width, Height
  // and the picture are copied. Otherwise Path is cleared and this object's picture freed.
  void Assign(TGIS_Metafile *source);

  // With a picture: the path is made absolute (against the current folder), the file read and
  // Path set to the absolute path. A file that cannot be opened raises the read error
  // (GIS_RS_ERR_FILEREAD), one that is no picture the wrong-format error.
  void LoadFromFile(const QString &fileName);
  // With a picture: read from the stream; Path becomes empty.
  // TODO(streams): take the platform stream class (through TGIS_StreamAdapter) once it is in the tree.
  void LoadFromStream(QIODevice &stream);
  void LoadFromClipboardFormat(const QMimeData &data);
  // With a picture: the canvas is closed, then the picture written. A file that cannot be
  // written raises the write error (GIS_RS_ERR_FILEWRITE).
  void SaveToFile(const QString &fileName);
  void SaveToStream(QIODevice &stream);
  void SaveToClipboardFormat(QMimeData &data);

  QPicture *Metafile() const { return FMetafile.get(); }
  const QString &Path() const { return FPath; }
  QPainter *Canvas() const { return FCanvas.get(); }
  // The size given to the picture when a canvas is opened; setting either closes an open canvas.
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t value);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t value);

private:
  // Reads a picture from the device into FMetafile; reference names it in errors.
  void ReadPicture(QIODevice &device, const QString &reference);

  std::unique_ptr<QPicture> FMetafile;
  QString FPath;
  std::unique_ptr<QPainter> FCanvas;
  int32_t FWidth = 0;
  int32_t FHeight = 0;
};

// The clipboard format under which pictures are exchanged.
QString GisMetafileMimeType();

// The width or height of a picture in pixels at 96 dots per inch. Pictures keep their size at
// that resolution, so this is the bounding rectangle's size: a picture 2540 hundredths of a
// millimetre wide is 96 pixels wide.
int32_t GisMetafileWidthPx(const QPicture &metafile);
int32_t GisMetafileHeightPx(const QPicture &metafile);
