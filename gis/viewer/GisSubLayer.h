#pragma once

#include "gis/core/GisPointsAndExtents.h"
#include "gis/viewer/GisTransform.h"
#include "gis/render/GisParamsSection.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/viewer/GisLayerAbstract.h"

#include <type_traits>
#include <utility>

// A light member that presents a part of its parent's source as a legend entry of its own: it
// keeps its own name, caption, tags, activity and collapsed state, and forwards almost everything
// else to the parent. Sub-layers are created, named and appended by their parent's kind when it
// opens; they are never opened themselves (their Open opens the parent). Without a parent the
// forwarded properties are the sub-layer's own (empty) state and forwarded operations do nothing,
// answering False or the zero point.
//
// The forwarding is written once, for both bases, as one list per kind of behaviour; what is not
// listed (Caption, Tag, Name, Viewer get, Active, Collapsed, SubLayers, ParentLayer, and the
// configuration steps that go through the setters) is the base's.
template <typename Base> class TGIS_SubLayerForwarding : public Base
{
public:
  // --- Viewer set: the parent's first, then the sub-layer's own ----------------------------------
  void SetViewer(TGIS_Viewer *value) override
  {
    if (TGIS_LayerAbstract *p = this->ParentLayer())
      p->SetViewer(value);
    Base::SetViewer(value);
  }

  // --- Forwarded to the parent when there is one, else the sub-layer's own -----------------------
#define GIS_SUBLAYER_PROPERTY(GetType, SetType, Name)                                                                 \
  GetType Name() const override                                                                                        \
  {                                                                                                                    \
    const TGIS_LayerAbstract *p = this->ParentLayer();                                                                 \
    return p ? p->Name() : Base::Name();                                                                               \
  }                                                                                                                    \
  void Set##Name(SetType value) override                                                                               \
  {                                                                                                                    \
    if (TGIS_LayerAbstract *p = this->ParentLayer())                                                                   \
      p->Set##Name(std::move(value));                                                                                  \
    else                                                                                                               \
      Base::Set##Name(std::move(value));                                                                               \
  }
#define GIS_SUBLAYER_GETTER(GetType, Name)                                                                            \
  GetType Name() const override                                                                                        \
  {                                                                                                                    \
    const TGIS_LayerAbstract *p = this->ParentLayer();                                                                 \
    return p ? p->Name() : Base::Name();                                                                               \
  }
  GIS_SUBLAYER_PROPERTY(QString, const QString &, Path)
  GIS_SUBLAYER_PROPERTY(TStream *, TStream *, Stream)
  GIS_SUBLAYER_PROPERTY(QString, const QString &, Comments)
  GIS_SUBLAYER_PROPERTY(bool, bool, LabelsOnTop)
  GIS_SUBLAYER_PROPERTY(bool, bool, HideFromLegend)
  GIS_SUBLAYER_PROPERTY(int32_t, int32_t, ZOrder)
  GIS_SUBLAYER_PROPERTY(int32_t, int32_t, ZOrderEx)
  GIS_SUBLAYER_PROPERTY(bool, bool, UseConfig)
  GIS_SUBLAYER_PROPERTY(QString, const QString &, ConfigName)
  GIS_SUBLAYER_PROPERTY(bool, bool, IncrementalPaint)
  GIS_SUBLAYER_PROPERTY(bool, bool, CachedPaint)
  GIS_SUBLAYER_PROPERTY(int32_t, int32_t, Transparency)
  GIS_SUBLAYER_PROPERTY(int32_t, int32_t, Addition)
  GIS_SUBLAYER_PROPERTY(TGIS_LayerDormantMode, TGIS_LayerDormantMode, DormantMode)
  GIS_SUBLAYER_PROPERTY(int32_t, int32_t, CodePage)
  GIS_SUBLAYER_PROPERTY(int32_t, int32_t, OutCodePage)
  GIS_SUBLAYER_PROPERTY(TGIS_CSCoordinateSystem *, TGIS_CSCoordinateSystem *, CS)
  GIS_SUBLAYER_PROPERTY(TGIS_MultiUser, TGIS_MultiUser, MultiUserMode)
  GIS_SUBLAYER_PROPERTY(TGIS_Transform *, std::unique_ptr<TGIS_Transform>, Transform)
  GIS_SUBLAYER_GETTER(QString, FileInfo)
  GIS_SUBLAYER_GETTER(bool, IsLocked)
  GIS_SUBLAYER_GETTER(bool, IsOpened)
  GIS_SUBLAYER_GETTER(bool, DirectMode)
  GIS_SUBLAYER_GETTER(QDateTime, Age)
  GIS_SUBLAYER_GETTER(TGIS_LayerSubTypeSet, SubType)
  GIS_SUBLAYER_GETTER(TGIS_Ini *, ConfigFile)
  GIS_SUBLAYER_GETTER(int32_t, Charset)
  GIS_SUBLAYER_GETTER(bool, IsReadOnly)
  GIS_SUBLAYER_GETTER(TGIS_ParamsList *, ParamsList)
  GIS_SUBLAYER_GETTER(TGIS_Extent, Extent)
  GIS_SUBLAYER_GETTER(TGIS_Extent, ProjectedExtent)
#undef GIS_SUBLAYER_GETTER
#undef GIS_SUBLAYER_PROPERTY

  // Extent setters: a plain sub-layer replaces the parent's extent; the vector one widens it.
  void SetExtent(const TGIS_Extent &value) override
  {
    if (TGIS_LayerAbstract *p = this->ParentLayer())
      p->SetExtent(widened(p->Extent(), value));
    else
      Base::SetExtent(value);
  }
  void SetProjectedExtent(const TGIS_Extent &value) override
  {
    if (TGIS_LayerAbstract *p = this->ParentLayer())
      p->SetProjectedExtent(widened(p->ProjectedExtent(), value));
    else
      Base::SetProjectedExtent(value);
  }
  // The parent's selected section when it is of this base's section type, else the own one.
  auto Params() const -> decltype(std::declval<const Base &>().Params()) override
  {
    using TSection = std::remove_pointer_t<decltype(std::declval<const Base &>().Params())>;
    if (const TGIS_LayerAbstract *p = this->ParentLayer())
      if (auto *section = dynamic_cast<TSection *>(p->Params()))
        return section;
    return Base::Params();
  }
  void SetParams(const TGIS_ParamsSection *value) override
  {
    if (TGIS_LayerAbstract *p = this->ParentLayer())
      p->SetParams(value);
    else
      Base::SetParams(value);
  }

  // --- Forwarded to the parent; without one nothing happens (False, the zero point) ---------------
  void Open() override { viaParent([](TGIS_LayerAbstract &p) { p.Open(); }); }
  void Move(int32_t step) override { viaParent([=](TGIS_LayerAbstract &p) { p.Move(step); }); }
  void MoveEx(int32_t step) override { viaParent([=](TGIS_LayerAbstract &p) { p.MoveEx(step); }); }
  void ReadConfig() override { viaParent([](TGIS_LayerAbstract &p) { p.ReadConfig(); }); }
  void RereadConfig() override { viaParent([](TGIS_LayerAbstract &p) { p.RereadConfig(); }); }
  void WriteConfig() override { viaParent([](TGIS_LayerAbstract &p) { p.WriteConfig(); }); }
  void Paint() override { viaParent([](TGIS_LayerAbstract &p) { p.Paint(); }); }
  bool Draw() override { return viaParentOr(false, [](TGIS_LayerAbstract &p) { return p.Draw(); }); }
  void DrawEditingPoints() override { viaParent([](TGIS_LayerAbstract &p) { p.DrawEditingPoints(); }); }
  void PaintLabel() override { viaParent([](TGIS_LayerAbstract &p) { p.PaintLabel(); }); }
  void PaintChart() override { viaParent([](TGIS_LayerAbstract &p) { p.PaintChart(); }); }
  bool DrawLabel() override { return viaParentOr(false, [](TGIS_LayerAbstract &p) { return p.DrawLabel(); }); }
  bool DrawChart() override { return viaParentOr(false, [](TGIS_LayerAbstract &p) { return p.DrawChart(); }); }
  void RevertAll() override { viaParent([](TGIS_LayerAbstract &p) { p.RevertAll(); }); }
  void SaveData() override { viaParent([](TGIS_LayerAbstract &p) { p.SaveData(); }); }
  void SaveAll() override { viaParent([](TGIS_LayerAbstract &p) { p.SaveAll(); }); }
  bool MustSave() const override
  {
    const TGIS_LayerAbstract *p = this->ParentLayer();
    return p && p->MustSave();
  }
  void RecalcExtent() override { viaParent([](TGIS_LayerAbstract &p) { p.RecalcExtent(); }); }
  void RecalcProjectedExtent() override { viaParent([](TGIS_LayerAbstract &p) { p.RecalcProjectedExtent(); }); }
  void Lock() override { viaParent([](TGIS_LayerAbstract &p) { p.Lock(); }); }
  void Unlock() override { viaParent([](TGIS_LayerAbstract &p) { p.Unlock(); }); }
  void Project_Ref(TGIS_Point &_ptg) override { viaParent([&](TGIS_LayerAbstract &p) { p.Project_Ref(_ptg); }); }
  void Unproject_Ref(TGIS_Point &_ptg) override { viaParent([&](TGIS_LayerAbstract &p) { p.Unproject_Ref(_ptg); }); }
  void Project3D_Ref(TGIS_Point3D &_ptg) override { viaParent([&](TGIS_LayerAbstract &p) { p.Project3D_Ref(_ptg); }); }
  void Unproject3D_Ref(TGIS_Point3D &_ptg) override
  {
    viaParent([&](TGIS_LayerAbstract &p) { p.Unproject3D_Ref(_ptg); });
  }
  TGIS_Point Project(const TGIS_Point &_ptg) override
  {
    return viaParentOr(TGIS_Point{0, 0}, [&](TGIS_LayerAbstract &p) { return p.Project(_ptg); });
  }
  TGIS_Point3D Project3D(const TGIS_Point3D &_ptg) override
  {
    return viaParentOr(TGIS_Point3D{0, 0, 0, 0}, [&](TGIS_LayerAbstract &p) { return p.Project3D(_ptg); });
  }
  TGIS_Point Unproject(const TGIS_Point &_ptg) override
  {
    return viaParentOr(TGIS_Point{0, 0}, [&](TGIS_LayerAbstract &p) { return p.Unproject(_ptg); });
  }
  TGIS_Point3D Unproject3D(const TGIS_Point3D &_ptg) override
  {
    return viaParentOr(TGIS_Point3D{0, 0, 0, 0}, [&](TGIS_LayerAbstract &p) { return p.Unproject3D(_ptg); });
  }
  void Alive() override { viaParent([](TGIS_LayerAbstract &p) { p.Alive(); }); }
  void Dormant() override { viaParent([](TGIS_LayerAbstract &p) { p.Dormant(); }); }
  bool PreRecognize(const QString &_path, QString &_replacement) override
  {
    return viaParentOr(false, [&](TGIS_LayerAbstract &p) { return p.PreRecognize(_path, _replacement); });
  }
  void SetCSByWKT(const QString &_wkt) override { viaParent([&](TGIS_LayerAbstract &p) { p.SetCSByWKT(_wkt); }); }
  void SetCSByEPSG(int32_t _epsg) override { viaParent([=](TGIS_LayerAbstract &p) { p.SetCSByEPSG(_epsg); }); }
  void SetCSByWKTFile(const QString &_path) override
  {
    viaParent([&](TGIS_LayerAbstract &p) { p.SetCSByWKTFile(_path); });
  }

protected:
  // Whether setting an extent widens the parent's instead of replacing it.
  virtual bool WidensParentExtent() const { return false; }

private:
  TGIS_Extent widened(const TGIS_Extent &_parent, const TGIS_Extent &_value) const
  {
    return WidensParentExtent() ? GisExtentUnion(_parent, _value) : _value;
  }
  template <typename F> void viaParent(F _operation) const
  {
    if (TGIS_LayerAbstract *p = this->ParentLayer())
      _operation(*p);
  }
  template <typename R, typename F> R viaParentOr(R _fallback, F _operation) const
  {
    TGIS_LayerAbstract *p = this->ParentLayer();
    return p ? _operation(*p) : _fallback;
  }
};

// A sub-layer of any kind of parent (the web map service's layers, for one).
class TGIS_SubLayer : public TGIS_SubLayerForwarding<TGIS_LayerAbstract>
{
};

// A sub-layer of a vector source: setting its extent widens the parent's, and the spatial index
// and field look-ups are the parent's when the parent is a vector layer. Cursors, shapes and field
// editing stay its own.
class TGIS_SubLayerVector : public TGIS_SubLayerForwarding<TGIS_LayerVector>
{
public:
  QString GetPathRTree() const override;
  bool GetUseRTree() const override;
  TGIS_SpatialIndex *GetRTreeFile() const override;
  const TGIS_FieldInfoList &GetFields() const override;
  std::int32_t FindField(const QString &name) override;

protected:
  bool WidensParentExtent() const override { return true; }

private:
  TGIS_LayerVector *vectorParent() const { return dynamic_cast<TGIS_LayerVector *>(ParentLayer()); }
};
