#pragma once

#include "gis/render/GisParamsBase.h"
#include "gis/core/GisTypesUI.h"

class TGIS_ParamsArea;
class TGIS_ParamsChart;
class TGIS_ParamsLabel;
class TGIS_ParamsLine;
class TGIS_ParamsMarker;
class TGIS_ParamsPixel;
class TGIS_ParamsRender;
class TGIS_SqlQuery;

// The no-limit value of the scale and zoom ranges, and the bound below which a range is in force.
inline constexpr double GIS_PARAMS_MAX_RANGE = 1.7e308;
inline constexpr double GIS_PARAMS_RANGE_IN_FORCE = 8.5e307;

// One style section: its style name, visibility, the scale or zoom range in which it applies, legend
// caption and Z handling. Compound, project and group layers use it as it is.
class TGIS_ParamsSection : public TGIS_ParamsAbstract
{
public:
  TGIS_ParamsSection();
  ~TGIS_ParamsSection() override;
  std::unique_ptr<TGIS_ParamsAbstract> Create() const override;
  // The section values of a section source (FalseZ as its effective value); nullptr stands for a
  // default section. Touches.
  void Assign(const TGIS_ParamsAbstract *source) override;
  void LoadFromIni(TGIS_Ini &ini) override;
  void SaveToIni(TGIS_Ini &ini) override;
  virtual void SetScaleZ(double value);
  virtual void SetFalseZ(double value);

  // The shape through which the section was reached, or nullptr (not owned).
  IGIS_ParamsShape *Shape() const { return FShape; }
  void SetShape(IGIS_ParamsShape *value) { FShape = value; }
  const QString &Style() const { return FStyle; }
  void SetStyle(const QString &value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  double MinZoom() const { return FMinZoom; }
  void SetMinZoom(double value);
  double MaxZoom() const { return FMaxZoom; }
  void SetMaxZoom(double value);
  double MinScale() const { return FMinScale; }
  void SetMinScale(double value);
  double MaxScale() const { return FMaxScale; }
  void SetMaxScale(double value);
  const QString &Legend() const { return FLegend; }
  void SetLegend(const QString &value);
  double ScaleZ() const { return FScaleZ; }
  double FalseZ() const { return GetParamFalse(FFalseZEx.get(), FFalseZ); }
  TGIS_ParamsField *FalseZEx() const { return FFalseZEx.get(); }

  // The code pages of the list's layer.
  int32_t CodePage() const;
  int32_t OutCodePage() const;

  // A field-driven offset from the section's stamped shape; 0 when the value does not convert.
  double GetParamFalse(const TGIS_ParamsField *fieldEx, double value) const;

  // The section's index, written by the layer when it prepares its sections.
  int32_t InternalIndex = 0;

protected:
  // The first section of the list when it is not this one, else nullptr (written against defaults).
  TGIS_ParamsSection *ReferenceSection() const;
  // Stores the value and touches when it differs.
  template <typename T>
  void SetSectionValue(T TGIS_ParamsSection::*field, const T &value)
  {
    if (this->*field == value)
      return;
    this->*field = value;
    Touch();
  }

  IGIS_ParamsShape *FShape = nullptr;
  QString FStyle;
  bool FVisible = true;
  double FMinZoom = 0;
  double FMaxZoom = GIS_PARAMS_MAX_RANGE;
  double FMinScale = 0;
  double FMaxScale = GIS_PARAMS_MAX_RANGE;
  QString FLegend;
  double FScaleZ = 1;
  double FFalseZ = 0;
  std::unique_ptr<TGIS_ParamsField> FFalseZEx;

private:
  void ReadSectionKeys(TGIS_Ini &ini);
  void WriteSectionKeys(TGIS_Ini &ini);
  void WriteRangeKeys(TGIS_Ini &ini);
};

// A vector layer's section: an attribute query choosing the shapes it applies to, the six kinds of
// sub-parameters (created on first use), M handling and the 3D ground and basement. Reached through
// a shape (Shape set), its getters hand out the shape's layer's objects and its setters give the
// shape a section of its own (copy on write).
class TGIS_ParamsSectionVector : public TGIS_ParamsSection
{
public:
  TGIS_ParamsSectionVector();
  ~TGIS_ParamsSectionVector() override;
  std::unique_ptr<TGIS_ParamsAbstract> Create() const override;
  // Into this section, or into the shape's own one when the section is stamped with a shape.
  void Assign(const TGIS_ParamsAbstract *source) override;
  void LoadFromIni(TGIS_Ini &ini) override;
  void SaveToIni(TGIS_Ini &ini) override;
  void SetScaleZ(double value) override;
  void SetFalseZ(double value) override;

  // Copies a vector section (nullptr: a default one) and then the section part.
  void AssignSection(const TGIS_ParamsSection *source);

  // The text of the query, empty without one. A text that does not compile is kept (and written
  // back as it is) but raises GIS_RS_ERR_SQLQUERY naming it and the position where compiling
  // stopped; its query object then matches no shape.
  const QString &Query() const { return FQuery; }
  void SetQuery(const QString &value);
  TGIS_SqlQuery *QueryObj() const { return FQueryObj.get(); }

  TGIS_ParamsRender *Render();
  TGIS_ParamsLine *Line();
  TGIS_ParamsArea *Area();
  TGIS_ParamsMarker *Marker();
  TGIS_ParamsLabel *Labels();
  TGIS_ParamsChart *Chart();

  TGIS_3DGroundType Ground() const { return FGround; }
  void SetGround(TGIS_3DGroundType value);
  TGIS_3DBasementType Basement() const { return FBasement; }
  void SetBasement(TGIS_3DBasementType value);
  double ScaleM() const { return FScaleM; }
  void SetScaleM(double value);
  double FalseM() const { return GetParamFalse(FFalseMEx.get(), FFalseM); }
  void SetFalseM(double value);
  TGIS_ParamsField *FalseMEx() const { return FFalseMEx.get(); }

  // The section's own object of that kind, nullptr when it has none yet (nothing is created).
  TGIS_ParamsVector *OwnParams(TGIS_ParamsVectorKind kind) const;
  // Takes the object over as the section's own of its kind (its Parent becomes this section).
  void AdoptParams(std::unique_ptr<TGIS_ParamsVector> params);

  // The shape's own section, given to the shape (as a new default section) when it has none.
  static TGIS_ParamsSectionVector *GetShapeSection(IGIS_ParamsShape *shape);

private:
  // The section that section-level setters write: this one, or a new own section of the shape.
  TGIS_ParamsSectionVector *GetWritableSection();
  // The sub-parameter getter's rule for one kind.
  template <typename T>
  T *SubParams(std::unique_ptr<T> TGIS_ParamsSectionVector::*slot, bool throughLayerGetter);
  template <typename T>
  void SetWritable(T TGIS_ParamsSectionVector::*field, const T &value);

  QString FQuery;
  std::unique_ptr<TGIS_SqlQuery> FQueryObj;
  std::unique_ptr<TGIS_ParamsRender> FRender;
  std::unique_ptr<TGIS_ParamsLine> FLine;
  std::unique_ptr<TGIS_ParamsArea> FArea;
  std::unique_ptr<TGIS_ParamsMarker> FMarker;
  std::unique_ptr<TGIS_ParamsLabel> FLabels;
  std::unique_ptr<TGIS_ParamsChart> FChart;
  TGIS_3DGroundType FGround = gis3DGroundTypeOnDem;
  TGIS_3DBasementType FBasement = gis3DBasementTypeOff;
  double FScaleM = 1;
  double FFalseM = 0;
  std::unique_ptr<TGIS_ParamsField> FFalseMEx;
};

// A raster layer's section, holding the pixel parameters (created on first use).
class TGIS_ParamsSectionPixel : public TGIS_ParamsSection
{
public:
  TGIS_ParamsSectionPixel();
  ~TGIS_ParamsSectionPixel() override;
  std::unique_ptr<TGIS_ParamsAbstract> Create() const override;
  void Assign(const TGIS_ParamsAbstract *source) override;
  void LoadFromIni(TGIS_Ini &ini) override;
  void SaveToIni(TGIS_Ini &ini) override;

  TGIS_ParamsPixel *Pixel();

private:
  std::unique_ptr<TGIS_ParamsPixel> FPixel;
};
