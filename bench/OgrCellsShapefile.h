#pragma once

#include "bench/BenchPolygonRings.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_api.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// Writes with GDAL a shapefile of ACount round polygons of AVertices vertices (the last closing the
// ring) scattered over the world, with the integer field "VALUE" (index mod 1000) and, when
// AWithTexts, the text fields "NAME" ("Cell n") and "CODE" (four letters) after it.
inline void WriteOgrCellsShapefile(const QString &AShp, std::int32_t ACount, std::int32_t AVertices, bool AWithTexts)
{
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
  GDALDatasetH dataset = GDALCreate(driver, AShp.toLocal8Bit().constData(), 0, 0, 0, GDT_Unknown, nullptr);
  if (!dataset)
    throw std::runtime_error("GDAL could not create the sample shapefile");
  OGRLayerH layer = GDALDatasetCreateLayer(dataset, "cells", nullptr, wkbPolygon, nullptr);
  const auto addField = [&](const char *AName, OGRFieldType AType, int AWidth) {
    OGRFieldDefnH field = OGR_Fld_Create(AName, AType);
    if (AWidth > 0)
      OGR_Fld_SetWidth(field, AWidth);
    const OGRErr added = OGR_L_CreateField(layer, field, 1);
    OGR_Fld_Destroy(field);
    if (added != OGRERR_NONE)
      throw std::runtime_error("GDAL could not add the sample's field");
  };
  addField("VALUE", OFTInteger, 0);
  if (AWithTexts) {
    addField("NAME", OFTString, 20);
    addField("CODE", OFTString, 4);
  }
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);

  std::mt19937 random(11);
  std::uniform_real_distribution<double> centre(-170, 170);
  std::uniform_real_distribution<double> radius(0.01, 0.5);
  for (std::int32_t index = 0; index < ACount; ++index) {
    OGRFeatureH feature = OGR_F_Create(definition);
    OGR_F_SetFieldInteger(feature, 0, index % 1000);
    if (AWithTexts) {
      OGR_F_SetFieldString(feature, 1, QStringLiteral("Cell %1").arg(index + 1).toUtf8().constData());
      const char code[5] = {char('A' + index % 26), char('A' + index / 26 % 26), char('A' + index / 676 % 26),
                            char('A' + index / 17576 % 26), 0};
      OGR_F_SetFieldString(feature, 2, code);
    }
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    const double cx = centre(random);
    const double cy = centre(random) / 2;
    const double r = radius(random);
    // Clockwise, the outer ring's direction in the file; the last vertex closes the ring.
    for (std::int32_t vertex = 0; vertex < AVertices - 1; ++vertex) {
      const double angle = -2 * std::numbers::pi * vertex / (AVertices - 1);
      OGR_G_AddPoint_2D(ring, cx + r * std::cos(angle), cy + r * std::sin(angle));
    }
    OGR_G_AddPoint_2D(ring, OGR_G_GetX(ring, 0), OGR_G_GetY(ring, 0));
    OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
    OGR_G_AddGeometryDirectly(polygon, ring);
    OGR_F_SetGeometryDirectly(feature, polygon);
    const OGRErr written = OGR_L_CreateFeature(layer, feature);
    OGR_F_Destroy(feature);
    if (written != OGRERR_NONE)
      throw std::runtime_error("GDAL could not write the sample shapefile");
  }
  GDALClose(dataset);
}

// The cells shapefile of BenchPolygonCount polygons of BenchPolygonVertices vertices, written by
// GDAL once per run and read once, so that the benchmarks exporting it start from the page cache.
inline const QString &WarmOgrCellsShapefile()
{
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString shp = dir.filePath(QStringLiteral("cells.shp"));
    WriteOgrCellsShapefile(shp, BenchPolygonCount, BenchPolygonVertices, false);
    for (const char *ext : {".shp", ".shx", ".dbf"}) {
      QFile file(shp.chopped(4) + QLatin1String(ext));
      if (file.open(QIODevice::ReadOnly))
        while (!file.read(1 << 20).isEmpty()) {
        }
    }
    return shp;
  }();
  return path;
}

// Writes the benchmarks' polygons (BenchPolygonRings) into an OGR layer whose first field is an
// integer, set to the index mod 1000.
inline void OgrWriteBenchPolygons(OGRLayerH ALayer)
{
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(ALayer);
  const std::vector<TGIS_Point> &rings = BenchPolygonRings();
  for (std::int32_t index = 0; index < BenchPolygonCount; ++index) {
    OGRFeatureH feature = OGR_F_Create(definition);
    OGR_F_SetFieldInteger(feature, 0, index % 1000);
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    const TGIS_Point *points = rings.data() + std::size_t(index) * BenchPolygonVertices;
    for (std::int32_t vertex = 0; vertex < BenchPolygonVertices; ++vertex)
      OGR_G_AddPoint_2D(ring, points[vertex].X, points[vertex].Y);
    OGRGeometryH polygon = OGR_G_CreateGeometry(wkbPolygon);
    OGR_G_AddGeometryDirectly(polygon, ring);
    OGR_F_SetGeometryDirectly(feature, polygon);
    const OGRErr written = OGR_L_CreateFeature(ALayer, feature);
    OGR_F_Destroy(feature);
    if (written != OGRERR_NONE)
      throw std::runtime_error("GDAL could not write a polygon");
  }
}

// Forces the three files of a written shapefile to disk, as our writer does before its swap.
inline void FlushShapefileToDisk(const QString &AShp)
{
  for (const char *ext : {".shp", ".shx", ".dbf"}) {
    const int handle = ::open((AShp.chopped(4) + QLatin1String(ext)).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
      throw std::runtime_error("a written file is missing");
    ::fsync(handle);
    ::close(handle);
  }
}

// GDALVectorTranslate of ASource into the new shapefile AShp, forced to disk; the .shp's size.
inline std::int64_t OgrTranslateToShapefile(GDALDatasetH ASource, const QString &AShp)
{
  char *arguments[] = {const_cast<char *>("-f"), const_cast<char *>("ESRI Shapefile"), nullptr};
  GDALVectorTranslateOptions *options = GDALVectorTranslateOptionsNew(arguments, nullptr);
  int failed = 0;
  GDALDatasetH written = GDALVectorTranslate(AShp.toLocal8Bit().constData(), nullptr, 1, &ASource, options, &failed);
  GDALVectorTranslateOptionsFree(options);
  if (!written || failed)
    throw std::runtime_error("GDAL could not translate the shapefile");
  GDALClose(written);
  FlushShapefileToDisk(AShp);
  return std::int64_t(QFile(AShp).size());
}

// One pass over an OGR layer as the reading benchmarks make it on both sides: every feature, the
// points of every ring of its polygon, and the integer field at AValueIndex; their sum keeps the
// work alive.
inline double OgrPolygonLayerPass(OGRLayerH ALayer, int AValueIndex)
{
  double sum = 0;
  std::vector<double> xs;
  std::vector<double> ys;
  OGR_L_ResetReading(ALayer);
  while (OGRFeatureH feature = OGR_L_GetNextFeature(ALayer)) {
    OGRGeometryH polygon = OGR_F_GetGeometryRef(feature);
    const int rings = OGR_G_GetGeometryCount(polygon);
    for (int index = 0; index < rings; ++index) {
      OGRGeometryH ring = OGR_G_GetGeometryRef(polygon, index);
      const int count = OGR_G_GetPointCount(ring);
      xs.resize(std::size_t(count));
      ys.resize(std::size_t(count));
      OGR_G_GetPoints(ring, xs.data(), sizeof(double), ys.data(), sizeof(double), nullptr, 0);
      for (int point = 0; point < count; ++point)
        sum += xs[std::size_t(point)] + ys[std::size_t(point)];
    }
    sum += OGR_F_GetFieldAsInteger(feature, AValueIndex);
    OGR_F_Destroy(feature);
  }
  return sum;
}
