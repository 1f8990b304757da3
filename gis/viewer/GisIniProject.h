#pragma once

#include "gis/viewer/GisIni.h"

// The INI text of a GIS project (a .dezed file, or the same text kept in a project document or
// an SQL table). Its section families are numbered per layer and group of the project:
//   "VarovEDE"                     the main section (viewer and application keys);
//   "VarovEDE Layer<n>"            layer n (Name, Path, Config, the layer's keys, first style);
//   "VarovEDE Layer<n> <k>"        further style sections of layer n;
//   "VarovEDE Layer<n>.<m>"        sub-layer m of layer n (its own " <k>" style sections behind);
//   "VarovEDE Hierarchy"           the group tree (Index<i> lines);
//   "VarovEDE Group<i>"            group i (Name and the group layer's keys).
// Layers are numbered from 1 without gaps; the list ends at the first layer section without Path.
class TGIS_Viewer;

class TGIS_IniProject : public TGIS_Ini
{
public:
  // The project text of the file at the path (none for an empty path); the main section is
  // selected when no layer is given.
  TGIS_IniProject(TGIS_LayerAbstract *layer, const QString &path);

  // Family 0 names the main section, whatever the index or sub-layer.
  QString LayerSectionName(int32_t n, int32_t k) const override;
  QString SubLayerSectionName(int32_t n, int32_t m, int32_t k) const override;

  // The number of consecutive layer sections, from 1, whose Path is not empty.
  int32_t PrjLayersCount() const { return GetPrjLayersCount(); }
  int32_t GetPrjLayersCount() const;
  // Name and Path of layer section n, escapes expanded; empty when absent.
  QString GetPrjLayerName(int32_t n) const;
  QString GetPrjLayerPath(int32_t n) const;
  // The stored Config of layer section n; the layer's path when the key is absent.
  QString GetPrjLayerConfig(int32_t n) const;

  // Rebuilds the whole text from the viewer: the main section, the sections of its persistent
  // layers renumbered in the viewer's order (sub-layer and style sections with them), the other
  // sections in their old places, and the hierarchy with its group sections. Sets MustSave.
  void BuildProject(TGIS_Viewer *viewer);

  // The text as a project file or the SQL store keeps it: the INI lines (GetStrings) with the
  // layers' passwords emptied as WriteTextFile empties them; the text in memory stays.
  void GetStoredStrings(TStringList &lines) const;

protected:
  // A project file never stores a password: the Password and PWD values of the layers' paths
  // (embedded connectors, connection strings, also the voxPath keys) are written empty; the text
  // in memory keeps them, so the open layers go on working.
  void WriteTextFile() override;
};
