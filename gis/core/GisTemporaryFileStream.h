#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisTypes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TGIS_BufferedFileStream;

// Where the bytes of one feature start in the data file.
struct TGIS_TemporaryFileHeader
{
  int64_t id;
  int64_t offset;
};

// Blocks of bytes kept under 64-bit keys in a temporary file, for work sets larger than memory.
// Records are appended; a byte record is its 32-bit length and the bytes, a point record the doubles
// X, Y (and Z, M). The file lives in the system's temporary folder under a new GUID and is deleted
// with the object.
class TGIS_TemporaryFileStream : public TGIS_ObjectDisposable
{
public:
  // The name is not used: the stream always makes a new file.
  explicit TGIS_TemporaryFileStream(const QString &_file = QString());
  ~TGIS_TemporaryFileStream() override;

  void AddFeature(const QByteArray &_data, int64_t _id);
  void AddFeature(int64_t _id, const TGIS_Point &_data);
  void AddFeature(int64_t _id, const TGIS_Point3D &_data);

  // False, leaving the output as it was, for an id never added (or a record that is not of that kind).
  bool GetFeature(int64_t _id, QByteArray &_data);
  bool GetFeature(int64_t _id, TGIS_Point &_data);
  bool GetFeature(int64_t _id, TGIS_Point3D &_data);

  // Orders the headers by id; GetFeature does it when features were added since.
  void SortHeader();
  // Forgets every feature. The file keeps its bytes; new features go after them.
  void Clear();

  QString Path() const;

private:
  const TGIS_TemporaryFileHeader *Find(int64_t id);
  bool ReadRecord(int64_t id, void *data, int64_t size);

  std::unique_ptr<TGIS_BufferedFileStream> dataFile;
  std::vector<TGIS_TemporaryFileHeader> items;
  bool sorted = true;
};
