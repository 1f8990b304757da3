#pragma once

// Whole layers written into native SQL layers of an SQLite file: the layer written to, a small
// in-memory source of every field kind, and the rows sqlite3 counts.

#include "tests/gis/sources/sqllayer/SqlCountriesFixture.h"

#include "gis/vector/GisFieldInfo.h"
#include "platform/rtl/DateTime.h"

class LayerSqlImport : public LayerSqlRead
{
protected:
  // Connector text of a layer of the test database that writes in one transaction per save.
  QString ImportConnector(const QString &table, QStringList more = {}) const
  {
    more << QStringLiteral("ENGINEOPTIONS=16");
    return Connector(Database(), table, more);
  }

  // A layer of the kind, not opened, over the connector (text or file).
  static std::unique_ptr<TGIS_LayerSqlSqlite> TargetLayer(const QString &path, const QString &name)
  {
    auto layer = std::make_unique<TGIS_LayerSqlSqlite>();
    layer->SetName(name);
    layer->SetPath(path);
    return layer;
  }

  // Two points, an arc and two polygons with a text, a number, a float, a Boolean and a date.
  static std::unique_ptr<TGIS_LayerVector> MixedSource()
  {
    auto source = std::make_unique<TGIS_LayerVector>();
    source->SetName(QStringLiteral("mixed"));
    source->AddField(QStringLiteral("LABEL"), gisFieldTypeString, 20, 0);
    source->AddField(QStringLiteral("COUNT"), gisFieldTypeNumber, 6, 0);
    source->AddField(QStringLiteral("RATIO"), gisFieldTypeFloat, 10, 3);
    source->AddField(QStringLiteral("OPEN"), gisFieldTypeBoolean, 1, 0);
    source->AddField(QStringLiteral("SEEN"), gisFieldTypeDate, 8, 0);
    struct TMixedShape
    {
      TGIS_ShapeType type;
      std::vector<TGIS_Point> points;
      const char *label;
    };
    const TMixedShape shapes[] = {
        {gisShapeTypePoint, {{1, 1}}, "first point"},
        {gisShapeTypePolygon, {{0, 0}, {4, 0}, {4, 3}, {0, 0}}, "small field"},
        {gisShapeTypeArc, {{0, 0}, {9, 9}}, "long road"},
        {gisShapeTypePolygon, {{10, 10}, {14, 10}, {14, 12}, {10, 10}}, "Żółw lake"},
        {gisShapeTypePoint, {{-5, 20}}, "second point"},
    };
    int index = 0;
    for (const TMixedShape &item : shapes) {
      TGIS_Shape *shape = source->CreateShape(item.type);
      shape->AddPart();
      for (const TGIS_Point &point : item.points)
        shape->AddPoint(point);
      shape->SetField(QStringLiteral("LABEL"), Variant(QString::fromUtf8(item.label)));
      shape->SetField(QStringLiteral("COUNT"), Variant(index * 10));
      shape->SetField(QStringLiteral("RATIO"), Variant(index + 0.125));
      shape->SetField(QStringLiteral("OPEN"), Variant(index % 2 == 0));
      shape->SetField(QStringLiteral("SEEN"), Variant::FromDate(EncodeDate(2024, 3, 1 + index)));
      ++index;
    }
    source->RecalcExtent();
    return source;
  }
};
