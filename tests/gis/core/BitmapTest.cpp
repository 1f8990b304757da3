/*
 * Pins down how a bitmap loads from files, streams, the clipboard and resources: which pixel
 * format results, which error number a failure raises, and when a source path is kept. The tests
 * write small pictures into a temporary folder and load them back. RaisedNumber turns a raised
 * message into its leading number for comparison.
 */
#include "gis/core/GisBitmap.h"
#include "gis/core/GisException.h"
#include "gis/core/GisUtilsFiles.h"

#include <QBuffer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A picture file of 3 x 2 pixels in the folder; with alpha it is half transparent.
QString WritePicture(const QTemporaryDir &dir, const QString &name, bool alpha, const char *format)
{
  QImage picture(3, 2, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  picture.fill(alpha ? qRgba(255, 0, 0, 128) : qRgb(0, 0, 255));
  const QString path = dir.filePath(name);
  EXPECT_TRUE(picture.save(path, format));
  return path;
}

// The first four characters of the message the call raised, or "none".
template <typename F>
QString RaisedNumber(F call)
{
  // Only the kernel's exception is turned into a number; another type escapes and fails the test.
  try {
    call();
  } catch (const EGIS_Exception &e) {
    return e.Message().left(4);
  }
  return QStringLiteral("none");
}

} // namespace

TEST(TGIS_Bitmap, LoadsPicturesAsBitmapsAndRemembersTheAbsolutePath)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Files with alpha are expected as ARGB32 and those without as BGR888, whatever the file format.
  const struct { const char *Name; bool Alpha; const char *Format; QImage::Format Expected; } cases[] = {
      {"alpha.png", true, "PNG", QImage::Format_ARGB32},
      {"plain.png", false, "PNG", QImage::Format_BGR888},
      {"plain.bmp", false, "BMP", QImage::Format_BGR888},
      {"plain.jpg", false, "JPEG", QImage::Format_BGR888},
      {"named.txt", false, "PNG", QImage::Format_BGR888},  // the content decides, not the extension
  };
  // The relative names below resolve only while the picture folder is current. The old folder is
  // put back afterwards, since later tests run in the same process.
  const QString savedDir = GisGetCurrentDir();
  ASSERT_TRUE(GisSetCurrentDir(dir.path()));
  for (const auto &c : cases) {
    const QString path = WritePicture(dir, QString::fromLatin1(c.Name), c.Alpha, c.Format);
    TGIS_Bitmap bitmap;
    bitmap.LoadFromFile(QString::fromLatin1(c.Name));  // relative to the thread's current folder
    EXPECT_EQ(bitmap.Path(), path) << c.Name;
    EXPECT_EQ(bitmap.format(), c.Expected) << c.Name;
    EXPECT_EQ(bitmap.size(), QSize(3, 2)) << c.Name;
  }
  GisRestoreCurrentDir(savedDir);

  TGIS_Bitmap bitmap;
  // The file on disk is plain.png. The path is absolute because the current folder has already
  // been restored.
  bitmap.LoadFromFile(dir.filePath(QStringLiteral("PLAIN.PNG")));  // found without regard to case
  EXPECT_EQ(bitmap.pixel(0, 0), qRgb(0, 0, 255));
}

TEST(TGIS_Bitmap, FailedLoadsRaiseAndKeepPictureAndPath)
{
  QTemporaryDir dir;
  const QString good = WritePicture(dir, QStringLiteral("good.png"), false, "PNG");
  QFile junk(dir.filePath(QStringLiteral("junk.png")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a picture at all");
  // Closing flushes the text to disk, so the load finds a file with content that is no picture
  // (0034) and not a missing one (0031).
  junk.close();

  TGIS_Bitmap bitmap;
  // Gives the bitmap a picture and a path to lose. The calls below capture it by reference, so all
  // the failures hit this one object in turn and each must leave it intact for the next.
  bitmap.LoadFromFile(good);
  QBuffer empty;
  empty.open(QIODevice::ReadOnly);
  QMimeData noImage;
  noImage.setText(QStringLiteral("text"));
  const struct { const char *What; std::function<void()> Call; const char *Number; } cases[] = {
      {"missing file", [&] { bitmap.LoadFromFile(dir.filePath(QStringLiteral("missing.png"))); }, "0031"},
      {"no picture", [&] { bitmap.LoadFromFile(junk.fileName()); }, "0034"},
      {"empty stream", [&] { bitmap.LoadFromStream(empty); }, "0034"},
      {"clipboard without image", [&] { bitmap.LoadFromClipboardFormat(noImage); }, "0034"},
      {"missing resource", [&] { bitmap.LoadFromResourceID(4711); }, "0031"},
  };
  for (const auto &c : cases) {
    // A call that raises nothing yields "none" and fails here.
    EXPECT_EQ(RaisedNumber(c.Call), QLatin1String(c.Number)) << c.What;
    EXPECT_EQ(bitmap.Path(), good) << c.What;
    EXPECT_EQ(bitmap.pixel(0, 0), qRgb(0, 0, 255)) << c.What;
  }
}

TEST(TGIS_Bitmap, OnlyFileLoadsAndBitmapSourcesLeaveAPath)
{
  QTemporaryDir dir;
  const QString path = WritePicture(dir, QStringLiteral("p.png"), false, "PNG");
  TGIS_Bitmap fromFile;
  fromFile.LoadFromFile(path);

  TGIS_Bitmap bitmap;
  // Assigning from another bitmap carries its path along. It is repeated before each later step,
  // because checking for an empty path proves something only if there was one to clear.
  bitmap.Assign(fromFile);
  EXPECT_EQ(bitmap.Path(), path);
  bitmap.Assign(QImage(1, 1, QImage::Format_RGB32));  // a plain image clears the path
  EXPECT_EQ(bitmap.Path(), QString());

  bitmap.Assign(fromFile);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The device is a named file, yet it is read as a stream, so its name must not become the path.
  bitmap.LoadFromStream(file);
  EXPECT_EQ(bitmap.Path(), QString());
  EXPECT_EQ(bitmap.size(), QSize(3, 2));

  bitmap.Assign(fromFile);
  QMimeData data;
  // The size differs from the 3 x 2 picture held before, so the check shows that the clipboard
  // image really replaced it.
  data.setImageData(QImage(5, 4, QImage::Format_ARGB32));
  bitmap.LoadFromClipboardFormat(data);
  EXPECT_EQ(bitmap.Path(), QString());
  EXPECT_EQ(bitmap.size(), QSize(5, 4));
  EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32);
}
