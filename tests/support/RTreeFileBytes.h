#pragma once

// Reading and patching the bytes of a stored R-tree index, for tests that damage one on purpose.

#include "gis/vector/GisRTree.h"
#include "gis/vector/GisRTreePage.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Header field offsets as stored in page 0.
inline constexpr int rtreeTestOffCommited = 268;
inline constexpr int rtreeTestOffPageCount = 272;
inline constexpr int rtreeTestOffItemCount = 276;
inline constexpr int rtreeTestOffLastFree = 280;
inline constexpr int rtreeTestOffRoot = 284;

inline QByteArray ReadRTreeFileBytes(const QString &path)
{
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

inline void WriteRTreeFileBytes(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

inline int32_t RTreeIntAt(const QByteArray &bytes, int offset)
{
  int32_t value = 0;
  std::memcpy(&value, bytes.constData() + offset, 4);
  return value;
}

inline void PutRTreeIntAt(QByteArray &bytes, int offset, int32_t value)
{
  std::memcpy(bytes.data() + offset, &value, 4);
}

// Page n of a stored index, decoded.
inline void DecodeRTreeFilePage(const QByteArray &bytes, int32_t pageNo, TGIS_RTreePage &page)
{
  ASSERT_LE(qsizetype(pageNo + 1) * GIS_RTREE_PAGE_SIZE, bytes.size());
  page.Decode(bytes.constData() + qsizetype(pageNo) * GIS_RTREE_PAGE_SIZE);
  page.PageNo = pageNo;
}
