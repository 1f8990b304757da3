#include "gis/core/GisException.h"
#include "gis/core/GisMetafile.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/MemoryStream.h"
#include "tests/gis/core/FailingStream.h"
#include "tests/support/FileSizeLimit.h"

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The picture drawn on a white image of its size.
QImage Rendered(const QPicture &picture, int width, int height)
{
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.drawPicture(0, 0, picture);
  painter.end();
  return image;
}

// A metafile of 40 x 30 with a red square at (10, 10).
void DrawSquare(TGIS_Metafile &metafile)
{
  metafile.SetWidth(40);
  metafile.SetHeight(30);
  metafile.CreateCanvas(nullptr);
  ASSERT_NE(metafile.Canvas(), nullptr);
  metafile.Canvas()->fillRect(10, 10, 5, 5, Qt::red);
}

QString WriteMetafileBytes(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
  QFile file(dir.filePath(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return file.fileName();
}

} // namespace

TEST(TGIS_Metafile, ChangingTheSizeClosesTheCanvasAndKeepsTheDrawing)
{
  TGIS_Metafile metafile;
  DrawSquare(metafile);
  metafile.SetWidth(50);
  EXPECT_EQ(metafile.Canvas(), nullptr);
  EXPECT_EQ(Rendered(*metafile.Metafile(), 40, 30).pixel(12, 12), qRgb(255, 0, 0));
  EXPECT_EQ(GisMetafileWidthPx(*metafile.Metafile()), 40);  // the size given when the canvas opened
  EXPECT_EQ(GisMetafileHeightPx(*metafile.Metafile()), 30);

  metafile.CreateCanvas(nullptr);  // a new canvas records a new picture of the new size
  metafile.PostCanvas();
  EXPECT_EQ(GisMetafileWidthPx(*metafile.Metafile()), 50);
}

TEST(TGIS_Metafile, AssignClosesTheSourcesCanvasAndCopies)
{
  TGIS_Metafile source;
  DrawSquare(source);
  TGIS_Metafile copy;
  copy.Assign(&source);
  EXPECT_EQ(source.Canvas(), nullptr);
  EXPECT_EQ(copy.Width(), 40);
  EXPECT_EQ(copy.Height(), 30);
  EXPECT_EQ(Rendered(*copy.Metafile(), 40, 30).pixel(12, 12), qRgb(255, 0, 0));

  // The source records anew (as a viewer drawing one picture after another): the copy keeps its own.
  source.CreateCanvas(nullptr);
  source.Canvas()->fillRect(20, 20, 5, 5, Qt::blue);
  source.PostCanvas();
  const QImage copied = Rendered(*copy.Metafile(), 40, 30);
  EXPECT_EQ(copied.pixel(12, 12), qRgb(255, 0, 0));
  EXPECT_EQ(copied.pixel(22, 22), qRgb(255, 255, 255));
  const QImage recorded = Rendered(*source.Metafile(), 40, 30);
  EXPECT_EQ(recorded.pixel(12, 12), qRgb(255, 255, 255));
  EXPECT_EQ(recorded.pixel(22, 22), qRgb(0, 0, 255));
}

TEST(TGIS_Metafile, WithoutAPictureEveryOperationDoesNothing)
{
  QTemporaryDir dir;
  TGIS_Metafile metafile;
  DrawSquare(metafile);
  metafile.Assign(nullptr);
  EXPECT_EQ(metafile.Metafile(), nullptr);
  EXPECT_EQ(metafile.Canvas(), nullptr);  // the open canvas was closed first
  EXPECT_EQ(metafile.Path(), QString());

  const QString target = dir.filePath(QStringLiteral("never.pic"));
  metafile.SaveToFile(target);
  EXPECT_FALSE(QFile::exists(target));
  metafile.LoadFromFile(dir.filePath(QStringLiteral("missing.pic")));  // no error: nothing is tried
  metafile.CreateCanvas(nullptr);
  EXPECT_EQ(metafile.Canvas(), nullptr);
  QMimeData data;
  metafile.SaveToClipboardFormat(data);
  EXPECT_FALSE(data.hasFormat(GisMetafileMimeType()));

  TGIS_Metafile empty;
  empty.Assign(&metafile);  // a source without a picture frees this one's
  EXPECT_EQ(empty.Metafile(), nullptr);
}

TEST(TGIS_Metafile, SavesAndLoadsPicturesButRefusesWindowsMetafiles)
{
  QTemporaryDir dir;
  TGIS_Metafile metafile;
  DrawSquare(metafile);
  const QString path = dir.filePath(QStringLiteral("square.pic"));
  metafile.SaveToFile(path);  // closes the canvas first
  EXPECT_EQ(metafile.Canvas(), nullptr);

  TGIS_Metafile loaded;
  loaded.LoadFromFile(path);
  EXPECT_EQ(loaded.Path(), path);
  EXPECT_EQ(GisMetafileWidthPx(*loaded.Metafile()), 40);
  EXPECT_EQ(Rendered(*loaded.Metafile(), 40, 30).pixel(12, 12), qRgb(255, 0, 0));

  QMimeData data;
  metafile.SaveToClipboardFormat(data);
  loaded.LoadFromClipboardFormat(data);
  EXPECT_EQ(loaded.Path(), QString());
  EXPECT_EQ(GisMetafileHeightPx(*loaded.Metafile()), 30);

  QByteArray emf(88, '\0');
  qToLittleEndian<quint32>(1, emf.data());
  qToLittleEndian<quint32>(0x464D4520, emf.data() + 40);
  QByteArray placeable(22, '\0');
  qToLittleEndian<quint32>(0x9AC6CDD7, placeable.data());
  QByteArray wmf(18, '\0');
  qToLittleEndian<quint16>(1, wmf.data());
  qToLittleEndian<quint16>(9, wmf.data() + 2);
  qToLittleEndian<quint16>(0x0300, wmf.data() + 4);
  const struct { const char *Name; QByteArray Bytes; QString Message; } cases[] = {
      {"a.emf", emf, QStringLiteral("0145 Unsupported feature EMF \"%1\" (0)")},
      {"b.wmf", placeable, QStringLiteral("0145 Unsupported feature WMF \"%1\" (0)")},
      {"c.wmf", wmf, QStringLiteral("0145 Unsupported feature WMF \"%1\" (0)")},
      {"d.pic", QByteArray("garbage"), QStringLiteral("0034 File \"%1\" has wrong format or was corrupted")},
  };
  for (const auto &c : cases) {
    const QString file = WriteMetafileBytes(dir, QString::fromLatin1(c.Name), c.Bytes);
    try {
      loaded.LoadFromFile(file);
      ADD_FAILURE() << c.Name;
    } catch (const EGIS_Exception &e) {
      EXPECT_EQ(e.Message(), c.Message.arg(file)) << c.Name;
    }
    EXPECT_EQ(loaded.Path(), QString()) << c.Name;  // unchanged by the failed load
  }
}

TEST(TGIS_Metafile, SavesToAndLoadsFromPlatformStreams)
{
  TGIS_Metafile metafile;
  DrawSquare(metafile);
  TMemoryStream memory;
  memory.WriteBuffer("prefix", 6);
  metafile.SaveToStream(memory);  // closes the canvas first, writes at the position
  EXPECT_EQ(metafile.Canvas(), nullptr);
  EXPECT_GT(memory.Size(), 6);

  TGIS_Metafile loaded;
  memory.SetPosition(6);
  loaded.LoadFromStream(memory);
  EXPECT_EQ(loaded.Path(), QString());
  EXPECT_EQ(GisMetafileWidthPx(*loaded.Metafile()), 40);
  EXPECT_EQ(Rendered(*loaded.Metafile(), 40, 30).pixel(12, 12), qRgb(255, 0, 0));

  memory.SetPosition(0);  // "prefix" is no picture
  EXPECT_THROW(loaded.LoadFromStream(memory), EGIS_Exception);
}

TEST(TGIS_Metafile, StreamFailuresRaiseTheStreamsErrors)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("square.pic"));
  TGIS_Metafile metafile;
  DrawSquare(metafile);
  metafile.SaveToFile(path);

  TFileStream readOnly(path, fmOpenRead);
  EXPECT_THROW(metafile.SaveToStream(readOnly), EWriteError);  // no success for a picture not written

  TGIS_Metafile loaded;
  TFailingStream failing;
  failing.SetSize(100);
  EXPECT_THROW(loaded.LoadFromStream(failing), EReadError);
}

TEST(TGIS_Metafile, AFailedSaveKeepsTheOldPicture)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("square.pic"));
  TGIS_Metafile metafile;
  DrawSquare(metafile);
  metafile.SaveToFile(path);
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray before = saved.readAll();
  saved.close();
  ASSERT_GT(before.size(), 16);

  {
    const TFileSizeLimit limit(16);
    EXPECT_THROW(metafile.SaveToFile(path), EGIS_Exception);
  }
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), before);
}
