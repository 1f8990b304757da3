/*
 * Keeps feature records in a file on disk and only an id and an offset for each in memory. Adding
 * appends a record and marks the index unsorted; the next lookup sorts it if needed, finds the
 * offset by binary search and reads from there. Reads and writes share one file position, so each
 * record is reached by an explicit seek.
 */
#include "gis/core/GisTemporaryFileStream.h"

#include "gis/core/GisBufferedFileStream.h"
#include "platform/rtl/FileStream.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

QString NewTemporaryPath()
{
  const QString path = QDir::tempPath() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
  // Made first with owner-only rights: the features may be anyone's data.
  const TFileStream reserved(path, fmCreate, 0600);
  // The reserving stream ends with this function, before the constructor opens the same path
  // again.
  return path;
}

} // namespace

TGIS_TemporaryFileStream::TGIS_TemporaryFileStream(const QString &)
    : dataFile(std::make_unique<TGIS_BufferedFileStream>(NewTemporaryPath(), gisStreamCreate))
{
}

TGIS_TemporaryFileStream::~TGIS_TemporaryFileStream()
{
  // The path is known only to dataFile, so it is copied before the reset below.
  const QString path = dataFile->Path();
  items.clear();
  // The bytes are not needed any more: failures to write the last of them do not matter.
  dataFile.reset();
  // With an error code a failed removal does not throw out of the destructor.
  std::error_code error;
  std::filesystem::remove(QFile::encodeName(path).toStdString(), error);
}

QString TGIS_TemporaryFileStream::Path() const
{
  return dataFile->Path();
}

void TGIS_TemporaryFileStream::AddFeature(const QByteArray &_data, int64_t _id)
{
  // A lookup may have left the position anywhere, hence the seek. In an empty file a record of 10
  // bytes takes offsets 0 to 13 with its length, and the next starts at 14.
  const int64_t offset = dataFile->Seek(0, soEnd);
  const auto length = int32_t(_data.size());
  dataFile->WriteBuffer(&length, sizeof length);
  dataFile->WriteBuffer(_data.constData(), length);
  items.push_back({_id, offset});
  sorted = false;
}

void TGIS_TemporaryFileStream::AddFeature(int64_t _id, const TGIS_Point &_data)
{
  const int64_t offset = dataFile->Seek(0, soEnd);
  dataFile->WriteBuffer(&_data, sizeof _data);
  items.push_back({_id, offset});
  sorted = false;
}

void TGIS_TemporaryFileStream::AddFeature(int64_t _id, const TGIS_Point3D &_data)
{
  const int64_t offset = dataFile->Seek(0, soEnd);
  dataFile->WriteBuffer(&_data, sizeof _data);
  items.push_back({_id, offset});
  sorted = false;
}

void TGIS_TemporaryFileStream::SortHeader()
{
  // Stable: of features added under one id the first is found.
  std::stable_sort(items.begin(), items.end(),
                   [](const TGIS_TemporaryFileHeader &a, const TGIS_TemporaryFileHeader &b) { return a.id < b.id; });
  sorted = true;
}

const TGIS_TemporaryFileHeader *TGIS_TemporaryFileStream::Find(int64_t id)
{
  if (!sorted)
    SortHeader();
  // Gives the first header not below id, which may be a larger one: among 5, 7, 9 a search for 8
  // stops at 9 and the comparison below rejects it.
  const auto found = std::lower_bound(items.begin(), items.end(), id,
                                      [](const TGIS_TemporaryFileHeader &h, int64_t key) { return h.id < key; });
  return found != items.end() && found->id == id ? &*found : nullptr;
}

bool TGIS_TemporaryFileStream::ReadRecord(int64_t id, void *data, int64_t size)
{
  const TGIS_TemporaryFileHeader *header = Find(id);
  if (!header || header->offset + size > dataFile->Size())
    return false;
  dataFile->SetPosition(header->offset);
  dataFile->ReadBuffer(data, size);
  return true;
}

bool TGIS_TemporaryFileStream::GetFeature(int64_t _id, QByteArray &_data)
{
  int32_t length = 0;
  if (!ReadRecord(_id, &length, sizeof length))
    return false;
  // A length that does not fit the file is not a byte record.
  if (length < 0 || dataFile->Position() + length > dataFile->Size())
    return false;
  // ReadRecord left the position just behind the length, where the bytes begin. They go into a
  // local array first, so _data changes only after the read.
  QByteArray bytes(length, Qt::Uninitialized);
  dataFile->ReadBuffer(bytes.data(), length);
  _data = std::move(bytes);
  return true;
}

bool TGIS_TemporaryFileStream::GetFeature(int64_t _id, TGIS_Point &_data)
{
  return ReadRecord(_id, &_data, sizeof _data);
}

bool TGIS_TemporaryFileStream::GetFeature(int64_t _id, TGIS_Point3D &_data)
{
  return ReadRecord(_id, &_data, sizeof _data);
}

void TGIS_TemporaryFileStream::Clear()
{
  items.clear();
  sorted = true;
  dataFile->SetPosition(0);
}
