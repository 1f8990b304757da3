#pragma once

#include <QImage>
#include <QString>

class QIODevice;
class QMimeData;

// A bitmap that remembers the file it was last loaded from. Pictures of any format the image
// readers know (BMP, JPEG, PNG, GIF and the like) are loaded converted to a bitmap: 32-bit ARGB
// when the picture has an alpha channel, 24-bit otherwise.
//
// A failed load raises and leaves the bitmap and Path unchanged: a file that cannot be opened
// raises the kernel's read error (GIS_RS_ERR_FILEREAD), one that is no readable picture its
// wrong-format error (GIS_RS_ERR_FILEBADFORMAT).
class TGIS_Bitmap : public QImage
{
public:
  // An empty bitmap with an empty Path.
  TGIS_Bitmap();
  ~TGIS_Bitmap() override;

  // The picture; Path from the source when it is a TGIS_Bitmap, else empty.
  virtual void Assign(const QImage &source);
  // The path is made absolute (against the current folder) and the file found as the kernel
  // finds files; Path becomes the absolute path.
  virtual void LoadFromFile(const QString &fileName);
  // The picture read from the stream's current position; Path becomes empty.
  // TODO(streams): take the platform stream class (through TGIS_StreamAdapter) once it is in the tree.
  virtual void LoadFromStream(QIODevice &stream);
  // The image of clipboard data; Path becomes empty. Data without an image raises the
  // wrong-format error.
  virtual void LoadFromClipboardFormat(const QMimeData &data);
  // The picture of a program resource (":/" + name unless the name is a resource path already);
  // Path becomes empty.
  virtual void LoadFromResourceName(const QString &name);
  // The picture of a program resource named by number (":/" + the number); Path becomes empty.
  virtual void LoadFromResourceID(int id);

  // The full path of the file the picture was last loaded from; empty when it came from
  // anywhere else.
  const QString &Path() const { return FPath; }

private:
  // Takes the picture on the device as a bitmap, or raises the wrong-format error naming reference.
  void LoadPicture(QIODevice &device, const QString &reference);

  QString FPath;
};
