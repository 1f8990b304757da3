/*
 * Checks two wrappers around a Qt device: an adapter that is itself a device, so Qt readers can
 * take it, and that answers a COM-style Stat, and a stream with COM-style Read, Write and Seek.
 * Both work on a device they do not own, so some tests destroy that device first: the adapter then
 * returns error values, while the other wrapper raises EOleSysError.
 */
#include "gis/core/GisStreamAdapters.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <memory>

TEST(TGIS_StreamAdapter, StatReportsTypeSizeTimesAndLocks)
{
  QByteArray bytes(1000, 'x');
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  TGIS_StreamAdapter adapter(buffer);

  TStatStg stat;
  // The garbage makes the later checks for zero and nullptr meaningful: those fields pass only if
  // Stat writes them itself.
  std::memset(&stat, 0xAB, sizeof stat);
  EXPECT_EQ(adapter.Stat(&stat, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(stat.dwType, STGTY_STREAM);
  EXPECT_EQ(stat.cbSize, 1000u);
  EXPECT_EQ(stat.grfLocksSupported, LOCK_WRITE);
  EXPECT_EQ(stat.pwcsName, nullptr);  // never filled, though the flags ask for it
  EXPECT_EQ(stat.grfMode, 0u);
  EXPECT_EQ(stat.mtime.dwHighDateTime, stat.ctime.dwHighDateTime);
  // Some time after 2020-01-01 (132223104000000000 in 100-ns steps since 1601).
  const uint64_t ticks = (uint64_t(stat.mtime.dwHighDateTime) << 32) | stat.mtime.dwLowDateTime;
  EXPECT_GT(ticks, 132223104000000000u);

  EXPECT_EQ(adapter.Stat(nullptr, STATFLAG_NONAME), S_OK);
}

TEST(TGIS_StreamAdapter, AStreamGoneIsAnUnexpectedFailure)
{
  auto buffer = std::make_unique<QBuffer>();
  buffer->open(QIODevice::ReadWrite);
  TGIS_StreamAdapter adapter(*buffer);
  // The adapter outlives its device here and has to notice that instead of using a dangling
  // reference.
  buffer.reset();
  TStatStg stat;
  EXPECT_EQ(adapter.Stat(&stat, 0), E_UNEXPECTED);
  char c;
  EXPECT_EQ(adapter.read(&c, 1), -1);
}

TEST(TGIS_StreamAdapter, HandsAPictureInMemoryToAReader)
{
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::green);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadWrite);
  buffer.write("head");
  picture.save(&buffer, "PNG");
  // Saving leaves the buffer at its end. Position 4 skips "head", so the reader meets the PNG
  // signature first.
  buffer.seek(4);  // the adapter starts where the stream is

  TGIS_StreamAdapter adapter(buffer);
  QImageReader reader(&adapter);
  const QImage read = reader.read();
  EXPECT_EQ(read.size(), QSize(4, 3));
  EXPECT_EQ(read.pixel(0, 0), qRgb(0, 255, 0));
}

TEST(TGIS_OleStream, ReadWriteAndSeekGoToTheWrappedStream)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadWrite);
  TGIS_OleStream stream(buffer);
  const QByteArray data(100, 'a');
  EXPECT_EQ(stream.Write(data.constData(), 100), 100);
  EXPECT_EQ(stream.Write(data.constData(), 0), 0);

  // The cases form a chain over 100 bytes: 10, then 10 + 5 = 15, then 100 - 10 = 90, then 90 - 90
  // = 0. Reordering them changes the expected positions.
  const struct { int32_t Offset; uint16_t Origin; int32_t Position; } seeks[] = {
      {10, 0, 10}, {5, 1, 15}, {-10, 2, 90}, {-90, 1, 0}, {100, 0, 100},
  };
  for (const auto &c : seeks)
    EXPECT_EQ(stream.Seek(c.Offset, c.Origin), c.Position) << c.Offset << " " << c.Origin;

  stream.Seek(95, 0);
  char target[10];
  EXPECT_EQ(stream.Read(target, 10), 5);  // what is left
  EXPECT_EQ(stream.Read(target, -1), 0);
  EXPECT_EQ(stream.Seek(50, 2), 150);  // beyond the end is allowed, as for COM streams

  // The first two targets lie before the start, and 3 is no known origin.
  const struct { int32_t Offset; uint16_t Origin; HRESULT Code; } failures[] = {
      {-1, 0, STG_E_INVALIDFUNCTION}, {-200, 2, STG_E_INVALIDFUNCTION}, {0, 3, STG_E_INVALIDFUNCTION},
  };
  for (const auto &c : failures) {
    try {
      stream.Seek(c.Offset, c.Origin);
      // ADD_FAILURE, unlike FAIL, lets the remaining cases run.
      ADD_FAILURE() << c.Offset << " " << c.Origin;
    } catch (const EOleSysError &e) {
      EXPECT_EQ(e.ErrorCode, c.Code);
    }
  }
}

TEST(TGIS_OleStream, FailingCallsRaise)
{
  QByteArray bytes("abc");
  auto buffer = std::make_unique<QBuffer>(&bytes);
  buffer->open(QIODevice::ReadOnly);
  TGIS_OleStream stream(*buffer);
  EXPECT_THROW(stream.Write("x", 1), EOleSysError);  // not open for writing
  buffer.reset();
  char c;
  EXPECT_THROW(stream.Read(&c, 1), EOleSysError);    // the stream is gone
  EXPECT_THROW(stream.Seek(0, 0), EOleSysError);
}
