#include "gis/core/GisStreamAdapters.h"
#include "platform/rtl/MemoryStream.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

TEST(TGIS_StreamAdapter, StatReportsTypeSizeTimesAndLocks)
{
  TMemoryStream memory;
  memory.SetSize(1000);
  TGIS_StreamAdapter adapter(memory);

  TStatStg stat;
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
  auto memory = std::make_unique<TMemoryStream>();
  memory->WriteBuffer("abc", 3);
  memory->SetPosition(0);
  TGIS_StreamAdapter adapter(*memory);
  char c;
  EXPECT_EQ(adapter.read(&c, 1), 1);
  adapter.RaiseStreamFailure();  // nothing failed so far

  memory.reset();
  TStatStg stat;
  EXPECT_EQ(adapter.Stat(&stat, 0), E_UNEXPECTED);
  EXPECT_EQ(adapter.read(&c, 1), -1);
  EXPECT_EQ(adapter.write("x", 1), -1);
  EXPECT_EQ(adapter.size(), 0);
  EXPECT_FALSE(adapter.seek(0));
  EXPECT_THROW(adapter.RaiseStreamFailure(), EStreamError);
}

TEST(TGIS_StreamAdapter, HandsAPictureInMemoryToAReader)
{
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::green);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  TMemoryStream memory;
  memory.WriteBuffer("head", 4);
  memory.WriteBuffer(bytes.constData(), bytes.size());
  memory.SetPosition(4);  // the adapter starts where the stream is

  TGIS_StreamAdapter adapter(memory);
  QImageReader reader(&adapter);
  const QImage read = reader.read();
  EXPECT_EQ(read.size(), QSize(4, 3));
  EXPECT_EQ(read.pixel(0, 0), qRgb(0, 255, 0));
}

TEST(TGIS_StreamAdapter, TransfersGoToTheStreamAtTheDevicePosition)
{
  TMemoryStream memory;
  memory.WriteBuffer("0123456789", 10);
  memory.SetPosition(2);
  TGIS_StreamAdapter adapter(memory);
  EXPECT_EQ(adapter.pos(), 2);
  EXPECT_EQ(adapter.read(3), QByteArray("234"));
  EXPECT_EQ(memory.Position(), 5);

  memory.SetPosition(0);  // moved behind the adapter's back: the adapter's position counts
  EXPECT_EQ(adapter.write("ab", 2), 2);
  EXPECT_EQ(QByteArray(memory.Memory(), int(memory.Size())), QByteArray("01234ab789"));

  EXPECT_TRUE(adapter.seek(12));  // past the end, as the stream allows
  EXPECT_EQ(memory.Position(), 12);
  EXPECT_EQ(adapter.write("z", 1), 1);
  EXPECT_EQ(adapter.size(), 13);
  EXPECT_EQ(QByteArray(memory.Memory(), int(memory.Size())), QByteArray("01234ab789\0\0z", 13));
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

  const struct { int32_t Offset; uint16_t Origin; HRESULT Code; } failures[] = {
      {-1, 0, STG_E_INVALIDFUNCTION}, {-200, 2, STG_E_INVALIDFUNCTION}, {0, 3, STG_E_INVALIDFUNCTION},
  };
  for (const auto &c : failures) {
    try {
      stream.Seek(c.Offset, c.Origin);
      ADD_FAILURE() << c.Offset << " " << c.Origin;
    } catch (const EOleSysError &e) {
      EXPECT_EQ(e.ErrorCode, c.Code);
    }
  }
}

TEST(TGIS_OleStream, ServesAsAPlatformStream)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadWrite);
  TGIS_OleStream ole(buffer);
  TStream &stream = ole;
  stream.WriteBuffer("0123456789", 10);
  EXPECT_EQ(stream.Size(), 10);
  EXPECT_EQ(stream.Position(), 10);
  EXPECT_EQ(stream.Seek(int64_t(-4), soEnd), 6);
  EXPECT_EQ(buffer.pos(), 6);
  char read[4];
  stream.ReadBuffer(read, 4);
  EXPECT_EQ(QByteArray(read, 4), QByteArray("6789"));
  EXPECT_THROW(stream.ReadBuffer(read, 1), EReadError);  // at the end
  stream.SetPosition(1);
  EXPECT_EQ(stream.Read(read, 2), 2);
  EXPECT_EQ(QByteArray(read, 2), QByteArray("12"));
  EXPECT_THROW(stream.Seek(int64_t(-1), soBeginning), EOleSysError);
  EXPECT_EQ(stream.Position(), 3);  // unmoved by the refused seek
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
