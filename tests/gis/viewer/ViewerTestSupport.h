#pragma once

#include "gis/core/GisPointsAndExtents.h"
#include "gis/cs/GisCsFactory.h"
#include "gis/cs/GisCsProjList.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/viewer/GisCompoundLayerAbstract.h"
#include "gis/viewer/GisLayerAbstract.h"
#include "gis/viewer/GisViewer.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QTextStream>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// A viewer in a window of a given client size that records what it asks of the window.
class TTestViewer : public TGIS_Viewer
{
public:
  TTestViewer(int32_t _width = 800, int32_t _height = 600) : FWidth(_width), FHeight(_height) {}

  int32_t ControlClientWidth() const override { return FWidth; }
  int32_t ControlClientHeight() const override { return FHeight; }
  void ControlInvalidate(bool) override { ++Invalidated; }
  void ControlInvalidateRect(const TRect &, bool) override { ++Invalidated; }
  QObject *TopWindow() const override { return Window; }
  void ShowBusyCursor(bool _on) override { CursorChanges.push_back(_on); }

  void SetClientSize(int32_t _width, int32_t _height)
  {
    FWidth = _width;
    FHeight = _height;
  }

  int Invalidated = 0;
  QObject *Window = nullptr;
  std::vector<bool> CursorChanges;

private:
  int32_t FWidth;
  int32_t FHeight;
};

// A layer whose source is an extent in a coordinate system, given when it opens.
class TTestLayer : public TGIS_LayerAbstract
{
public:
  explicit TTestLayer(const QString &_name = QString(), const TGIS_Extent &_extent = GisNoExtent(), int32_t _epsg = 0)
      : SourceExtent(_extent), SourceEPSG(_epsg)
  {
    if (!_name.isEmpty())
      SetName(_name);
  }

  void StampAndReadConfig() override
  {
    TGIS_LayerAbstract::StampAndReadConfig();
    if (SourceEPSG != 0)
      SetCSByEPSG(SourceEPSG);
    SetExtent(SourceExtent);
  }
  void RevertAll() override { ++Reverted; }
  void Paint() override {}
  bool Draw() override { return false; }

  void SetSubTypes(TGIS_LayerSubTypeSet _flags) { FSubType = _flags; }

  TGIS_Extent SourceExtent;
  int32_t SourceEPSG;
  int Reverted = 0;
};

// A compound layer with named members.
class TTestCompound : public TGIS_CompoundLayerAbstract
{
public:
  explicit TTestCompound(const QString &_name, const QStringList &_members)
  {
    SetName(_name);
    auto members = std::make_unique<TGIS_LayerAbstractList>();
    for (const QString &name : _members) {
      members->push_back(std::make_unique<TTestLayer>(name));
      members->back()->SetParentLayer(this);
    }
    SetSubLayers(std::move(members));
  }

  TGIS_LayerAbstract *Get(const QString &_name) const override
  {
    for (const auto &member : *SubLayers())
      if (member->Name().compare(_name, Qt::CaseInsensitive) == 0)
        return member.get();
    return nullptr;
  }
  void RevertAll() override {}
};

// The projected systems the tests use, added through the catalogue's entry format when the
// built-in rows of this build do not hold them.
inline void EnsureProjectedTestRows()
{
  struct TRow
  {
    int32_t Code;
    const char16_t *Name;
    int32_t Geogcs;
    int32_t Method;
    TGIS_CSProjDegrees Values;  // CM, LatO, FE, FN, SP1, SP2, PSP1, Zone, k
    int32_t Area;
  };
  static const TRow rows[] = {
      {2180, u"ETRS89_Poland_CS92", 4258, 9807, {19, 0, 500000, -5300000, 0, 0, 0, 0, 0.9993}, 1192},
      {3857, u"WGS_84_Pseudo_Mercator", 4326, 1024, {0, 0, 0, 0, 0, 0, 0, 0, 1}, 3544},
      {32633, u"WGS_84_UTM_zone_33N", 4326, 9807, {15, 0, 500000, 0, 0, 0, 0, 0, 0.9996}, 2862},
  };
  TGIS_CSProjectedCoordinateSystemList *catalogue = GisCSProjectedCoordinateSystemListInstance();
  for (const TRow &row : rows)
    if (!catalogue->ByEPSG(row.Code))
      catalogue->Add(row.Code, QString::fromUtf16(row.Name), row.Geogcs, 9001, row.Method,
                     CSProjParametersFromDegrees(row.Values), false, row.Area);
}

// The numbers recorded under a name in the reference file of the viewer tests.
inline std::vector<double> ReferenceValues(const QString &_name)
{
  QFile file(QStringLiteral(CARTEVA_TEST_FIXTURES "/viewer/reference_values.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QStringList words = in.readLine().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words[0].startsWith(QLatin1Char('#')) || words[0] != _name)
      continue;
    std::vector<double> values;
    for (qsizetype i = 1; i < words.size(); ++i)
      values.push_back(words[i].toDouble());
    return values;
  }
  return {};
}

// Persistent test layers named by the letters of ANames, added bottom first; Order() reads the
// viewer's list from the bottom.
struct TTestLayerStack
{
  explicit TTestLayerStack(const QString &ANames)
  {
    for (const QChar name : ANames) {
      auto layer = std::make_unique<TTestLayer>(QString(name));
      layer->SetSubTypes(gisLayerSubTypePersistent);
      viewer.Add(std::move(layer));
    }
    viewer.SetIsModified(false);
  }
  QString Order() const
  {
    QString names;
    for (const auto &layer : viewer.Items())
      names += layer->Name();
    return names;
  }
  TGIS_LayerAbstract *Layer(const char *AName) const { return viewer.Get(QString::fromLatin1(AName)); }
  TTestViewer viewer;
};
