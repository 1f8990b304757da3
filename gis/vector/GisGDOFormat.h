#pragma once

#include <cstddef>
#include <cstdint>

// GDO geometry blobs: every geometry starts with a 16-byte type GUID
// {0FD2FFCx-8CBC-11CF-ABDE-08003601B769} in the little-endian GUID layout, whose first two bytes
// are the type word; all values after it are little-endian, a point is three doubles, and the
// members of composite geometries are each preceded by their byte length (int32).

enum TGIS_GdoType : std::uint16_t
{
  gisGdoPoint = 0xFFC0,
  gisGdoLine = 0xFFC1,
  gisGdoPolyline = 0xFFC2,
  gisGdoPolygon = 0xFFC3,
  gisGdoUnused = 0xFFC4,
  gisGdoBoundary = 0xFFC5,
  gisGdoCollection = 0xFFC6,
  gisGdoRectangle = 0xFFC7,
  gisGdoOrientedPoint = 0xFFC8,
  gisGdoTextPoint = 0xFFC9,
  gisGdoArc = 0xFFCA,
  gisGdoCompositePolyline = 0xFFCB,
  gisGdoCompositePolygon = 0xFFCC,
};

inline constexpr std::size_t GisGdoGuidSize = 16;
// The GUID's bytes after the type word.
inline constexpr std::uint8_t GisGdoGuidTail[GisGdoGuidSize - 2] = {0xD2, 0x0F, 0xBC, 0x8C, 0xCF, 0x11, 0xAB,
                                                                     0xDE, 0x08, 0x00, 0x36, 0x01, 0xB7, 0x69};
inline constexpr std::size_t GisGdoPointSize = 24;
inline constexpr std::size_t GisGdoLengthSize = 4;
// A point blob (GUID and point), the member of a written multipoint.
inline constexpr std::size_t GisGdoPointBlobSize = GisGdoGuidSize + GisGdoPointSize;
// A GUID and a count: the start of a polyline, polygon or collection.
inline constexpr std::size_t GisGdoCountedSize = GisGdoGuidSize + 4;

constexpr bool GisGdoIsKnownType(std::uint32_t word) { return word >= gisGdoPoint && word <= gisGdoCompositePolygon; }
