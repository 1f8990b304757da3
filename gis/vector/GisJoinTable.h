#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

#include <cstdint>

// A table of attributes joined to a vector layer: records in ascending order of the key column,
// read forwards with one current record. Database data sets, recordsets and test tables all
// reach the layer through it; the layer does not own it.
class IGIS_JoinTable
{
public:
  virtual ~IGIS_JoinTable() = default;

  // Columns, numbered from 0.
  virtual std::int32_t FieldCount() const = 0;
  virtual QString FieldName(std::int32_t index) const = 0;
  // The number of the column of that name (letter case ignored), -1 when there is none.
  virtual std::int32_t FieldByName(const QString &name) const = 0;

  // Moves to the first record; at the end at once when the table is empty.
  virtual void First() = 0;
  virtual void Next() = 0;
  // True when there is no current record.
  virtual bool Eof() const = 0;
  // The current record's value of the column; Null when empty. Eight-bit texts come as a byte
  // string (varString) in the table's code page, which the layer recodes.
  virtual Variant FieldValue(std::int32_t index) const = 0;
};
