/*
 * Checks the free functions that turn text into parts of a WMS request, with no server involved.
 * The tests cover joining a query to a base address, percent-encoding, the order of box
 * coordinates and the comparison of two origins. Three of the four loop over a table of cases, so
 * a new case is one more row, and a failing row prints its inputs.
 */
#include "gis/sources/web/GisWmsRequests.h"

#include <gtest/gtest.h>

TEST(GisWmsRequests, JoinsRequestsToServiceAddresses)
{
  // The first two fields go in and url is the text expected back. In the fourth row the base's
  // query is version=1.1.1&map=a&&: version goes because the request sets VERSION, the empty parts
  // go too, and map=a stays ahead of the request. An empty base gives an empty result, not a bare
  // query.
  struct Case { const char *request; const char *base; const char *url; };
  const Case cases[] = {
      {"VERSION=1.1.0&SERVICE=WMS", "http://h/wms", "http://h/wms?VERSION=1.1.0&SERVICE=WMS"},
      {"VERSION=1.1.0&SERVICE=WMS", "http://h/wms?", "http://h/wms?VERSION=1.1.0&SERVICE=WMS"},
      {"VERSION=1.1.0&SERVICE=WMS", "http://h/wms?map=a.map&", "http://h/wms?map=a.map&VERSION=1.1.0&SERVICE=WMS"},
      // The base loses what the request sets again, names compared without regard to case.
      {"VERSION=1.3.0&SERVICE=WMS", "http://h/wms?version=1.1.1&map=a&&", "http://h/wms?map=a&VERSION=1.3.0&SERVICE=WMS"},
      {"VERSION=1.3.0", "http://h/wms?VERSION=1.1.1", "http://h/wms?VERSION=1.3.0"},
      // A "?" only at the start does not count as the base's query.
      {"A=1", "?x", "?x?A=1"},
      {"A=1", "", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisWmsBuildRequestUrl(QString::fromLatin1(c.request), QString::fromLatin1(c.base)),
              QString::fromLatin1(c.url))
        << c.request << " + " << c.base;
}

TEST(GisWmsRequests, EncodesNamesAndValues)
{
  // The comma between two layers stays plain; the space and "&" inside a name are encoded.
  EXPECT_EQ(GisWmsEncodeLayerList({QStringLiteral("Roads & Rivers"), QStringLiteral("layer0")}),
            QStringLiteral("Roads%20%26%20Rivers,layer0"));
  // A comma inside a name becomes %2c, so it cannot be read as the list separator. Encoding works
  // on UTF-8 bytes, which is why "ü" gives two escapes, and hex digits are lower case.
  EXPECT_EQ(GisWmsEncodeLayerList({QStringLiteral("a\nb"), QStringLiteral("x,y"), QStringLiteral("Zürich")}),
            QStringLiteral("a%0ab,x%2cy,Z%c3%bcrich"));
  // With true the colon stays readable; the same value with false, in the last check, gives %3a.
  EXPECT_EQ(GisWmsEncodeValue(QStringLiteral("EPSG:4326"), true), QStringLiteral("EPSG:4326"));
  EXPECT_EQ(GisWmsEncodeValue(QStringLiteral("image/png; mode=24bit"), true), QStringLiteral("image/png%3b%20mode%3d24bit"));
  // Even with true, "&" and "=" are encoded, so a value cannot add a parameter of its own.
  EXPECT_EQ(GisWmsEncodeValue(QStringLiteral("a&REQUEST=x"), true), QStringLiteral("a%26REQUEST%3dx"));
  EXPECT_EQ(GisWmsEncodeValue(QStringLiteral("EPSG:4326"), false), QStringLiteral("EPSG%3a4326"));
}

TEST(GisWmsRequests, WritesBoxesInTheCodesAxisOrder)
{
  const TGIS_Extent box{-10, 40, 10.5, 55};
  EXPECT_EQ(GisWmsBoxText(box, false), QStringLiteral("-10,40,10.5,55"));
  // Swapping exchanges X and Y within each corner: the minimum corner still comes first, as
  // YMin,XMin and then YMax,XMax.
  EXPECT_EQ(GisWmsBoxText(box, true), QStringLiteral("40,-10,55,10.5"));
  // The inverse flag swaps whatever the code is, as the SRS row with EPSG:3857 shows. Without it
  // only the CRS parameter name leads to a swap, and a code with no readable number after "EPSG:"
  // does not swap.
  struct Case { bool inverse; const char *name; const char *code; bool swaps; };
  const Case cases[] = {{false, "CRS", "EPSG:4326", true},  {false, "CRS", "epsg:4326", true},
                        {false, "CRS", "EPSG:3857", false}, {false, "SRS", "EPSG:4326", false},
                        {true, "SRS", "EPSG:3857", true},
                        // Version 1.3 follows the axis order the EPSG registry gives each system:
                        // latitude first for geographic systems, north first for some projected ones.
                        {false, "CRS", "EPSG:4269", true},  {false, "CRS", "EPSG:4267", true},
                        {false, "CRS", "EPSG:4674", true},  {false, "CRS", "EPSG:4258", true},
                        {false, "CRS", "EPSG:2180", true},  {false, "CRS", "EPSG:31370", false},
                        {false, "CRS", "EPSG:26986", false}, {false, "CRS", "CRS:84", false},
                        {false, "SRS", "EPSG:4269", false}, {false, "CRS", "EPSG:", false},
                        {false, "CRS", "EPSG:x4326", false}};
  for (const Case &c : cases)
    EXPECT_EQ(GisWmsSwapsAxes(c.inverse, QString::fromLatin1(c.name), QString::fromLatin1(c.code)), c.swaps)
        << c.name << " " << c.code;
}

TEST(GisWmsRequests, OriginsAreSchemeHostAndPort)
{
  // Path and query play no part, hosts compare without regard to case, and a missing port means
  // the scheme's default, 80 or 443. An empty address matches no origin.
  struct Case { const char *a; const char *b; bool same; };
  const Case cases[] = {
      {"http://127.0.0.1:8080/wms?", "http://127.0.0.1:8080/other?x=1", true},
      {"http://Maps.Example/wms", "http://maps.example:80/wms", true},
      {"https://maps.example/wms", "https://maps.example:443/x", true},
      {"http://127.0.0.1:8080/wms", "http://127.0.0.1:8081/wms", false},
      {"http://maps.example/wms", "https://maps.example/wms", false},
      {"http://maps.example/wms", "http://maps.example.evil/wms", false},
      {"", "http://maps.example/wms", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GisWmsSameOrigin(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.same) << c.a << " " << c.b;
}
