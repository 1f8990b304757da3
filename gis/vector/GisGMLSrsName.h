#pragma once

#include <QStringView>

// Whether the coordinates of a GML geometry whose srsName is the text come north first and are
// exchanged on reading. An EPSG URN or URI (urn:ogc:def:crs:EPSG::4326, urn:x-ogc:def:crs:EPSG:4326,
// http://www.opengis.net/def/crs/EPSG/0/4326) means the system's own axis order, so its coordinates
// come north first where the EPSG dataset orders the system so. The older names ("EPSG:4326",
// http://www.opengis.net/gml/srs/epsg.xml#4326), the OGC CRS84 family and an empty srsName mean
// easting (longitude) first, as GML writers have always used them. A srsName that names no known
// system is read as written, with a warning in the kernel's log.
bool GisGMLSrsNameIsNorthFirst(QStringView srsName);
