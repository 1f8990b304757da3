#pragma once

#include "gis/core/GisBaseObject.h"
#include "gis/core/GisIniSections.h"
#include "gis/core/GisLayerModes.h"
#include "gis/viewer/GisIniFamilyIndex.h"
#include "gis/core/GisTypesUI.h"
#include "platform/rtl/Color.h"
#include "platform/rtl/Graphics.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class TGIS_Bitmap;
class TGIS_IniFile;
class TGIS_LayerAbstract;
class TGIS_ParamsField;
class TGIS_SymbolAbstract;
class TStringList;

// The reader and writer of settings in INI form: a layer's own configuration (file or text)
// and, through TGIS_IniProject, the project text.
//
// Reads and writes go to the current section (Section), chosen by layer, sub-layer or group and
// by style-section index. Every value has a default: an absent key, or one storing "nil", reads
// as the default, and a value equal to its default is not written (unless WriteFull) but
// deleted. Values are stored escaped (FormatParamString); ReadString expands the escapes, the
// typed reads pass the stored text to their codec. Nothing reaches the disk before Save.
//
// A plain configuration names its sections "VarovEDE Layer", "VarovEDE Layer 1", ... for style
// sections and "VarovEDE Layer.m", "VarovEDE Layer.m 1", ... for sub-layer m.
class TGIS_Ini : public TGIS_ObjectDisposable
{
public:
  // The text of the file at the path (made absolute against the current folder), or an empty
  // text for a missing file or an empty path; then SetLayer (layer). A file that cannot be
  // parsed or read raises as TGIS_IniFile does.
  TGIS_Ini(TGIS_LayerAbstract *layer, const QString &path);
  ~TGIS_Ini() override;

  // Section names of family n (a layer, or a group), sub-layer m and style-section index k.
  virtual QString LayerSectionName(int32_t n, int32_t k) const;
  virtual QString GroupSectionName(int32_t n, int32_t k) const;
  virtual QString SubLayerSectionName(int32_t n, int32_t m, int32_t k) const;

  TGIS_IniFile *IniObj() const { return FIniObj.get(); }
  // The current section; empty means none: reads give defaults and writes do nothing.
  const QString &Section() const { return FSection; }
  void SetSection(const QString &value) { FSection = value; }
  bool MustSave() const { return FMustSave; }
  bool UseRelativePath() const { return FUseRelativePath; }
  void SetUseRelativePath(bool value) { FUseRelativePath = value; }
  // Kept for the callers that set them; no read or write depends on them.
  int32_t SysCodePage() const { return FSysCodePage; }
  void SetSysCodePage(int32_t value) { FSysCodePage = value; }
  int32_t GisCodePage() const { return FGisCodePage; }
  void SetGisCodePage(int32_t value) { FGisCodePage = value; }
  bool WriteFull() const { return FWriteFull; }
  void SetWriteFull(bool value) { FWriteFull = value; }

  // Files ------------------------------------------------------------------------------------

  // Reads the file again, dropping the changes not saved. MustSave and the current section stay.
  // When the file cannot be read any more, the text in memory stays and the error propagates.
  void Reread();
  // When MustSave and there is a file name: replaces the backup (GisBackupFileName) by a copy of
  // the present file, writes the text (TGIS_IniFile::UpdateFile) and clears MustSave. A write
  // error propagates with MustSave still set and the text kept in memory.
  void Save();
  void ClearSave() { FMustSave = false; }
  // Sets or clears the must-save mark alone, for callers that change the text through IniObj.
  void SetMustSave(bool value) { FMustSave = value; }
  // Lock and Unlock bracket a complete rewrite: when the text is then the same as at Lock, the
  // rewrite does not count as a change. Lock takes no snapshot when MustSave is set already.
  void Lock();
  void Unlock();

  // Selecting the current section ------------------------------------------------------------

  void SetLayer(TGIS_LayerAbstract *layer);
  void SetGroup(TGIS_LayerAbstract *group);
  void SetSubLayer(TGIS_LayerAbstract *subLayer);
  // Selects the layer section family numbered n (from 1) and its first section, for a reader
  // that knows the number but whose layer no longer carries the stored name.
  void SetLayerNumber(int32_t n);
  // Selects style section index of the current layer (sub-layer, group), also when it does not
  // exist yet; True while the index is below the counted sections.
  bool SetSection(int32_t index);
  bool SetSubSection(int32_t index);
  bool SetGroupSection(int32_t index);
  // Writes the sub-layer's name, "\" and "/" removed, as the key Name of its first section,
  // straight into the text (no escaping; MustSave unchanged).
  void AddSubLayer(TGIS_LayerAbstract *subLayer, int32_t layerNumber, int32_t subLayerNumber);

  // Family numbers: the number whose section names the layer (group), by its Name or else by
  // the file name of its Path; GIS_INI_NO_SECTION or more when none does; 0 for no layer.
  int32_t FindLayerSection(TGIS_LayerAbstract *layer) const;
  int32_t FindGroupSection(TGIS_LayerAbstract *group) const;
  // The sub-layer's number within the current layer; 0 when none matches.
  int32_t FindSubLayerSection(TGIS_LayerAbstract *subLayer) const;
  // Counts the consecutive style sections of the current family (1 when count is False).
  void CountLayerSections(bool count);
  void CountGroupSections(bool count);
  // As CountLayerSections for the current sub-layer; a section counts only with a key in it.
  void CountSubLayerSections(bool count);

  // Erase the style sections 1, 2, ... of the current layer (group, sub-layer) up to the first
  // one without keys; the first section is never erased.
  void ClearSections();
  void ClearGroups();
  void ClearSubSections();

  // Values -------------------------------------------------------------------------------------

  // The stored text of the key in the current section; "nil" without a section or key.
  QString ReadRawValue(const QString &key) const;
  // Writes the escaped value, or deletes the key when the value equals the default (exactly)
  // and WriteFull is off; nothing without a current section. Sets MustSave.
  void WriteRawValue(const QString &key, const QString &value, const QString &defaultValue);

  QString ReadString(const QString &key, const QString &defaultValue) const;
  void WriteString(const QString &key, const QString &value, const QString &defaultValue);

  TGIS_LabelAlignment ReadAlignment(const QString &key, TGIS_LabelAlignment defaultValue) const;
  void WriteAlignment(const QString &key, TGIS_LabelAlignment value, TGIS_LabelAlignment defaultValue);
  bool ReadBoolean(const QString &key, bool defaultValue) const;
  void WriteBoolean(const QString &key, bool value, bool defaultValue);
  TColor ReadColor(const QString &key, TColor defaultValue) const;
  void WriteColor(const QString &key, TColor value, TColor defaultValue);
  TGIS_LayerDormantMode ReadDormant(const QString &key, TGIS_LayerDormantMode defaultValue) const;
  void WriteDormant(const QString &key, TGIS_LayerDormantMode value, TGIS_LayerDormantMode defaultValue);
  TFontStyles ReadFontStyle(const QString &key, TFontStyles defaultValue) const;
  void WriteFontStyle(const QString &key, TFontStyles value, TFontStyles defaultValue);
  int32_t ReadFontCharset(const QString &key, int32_t defaultValue) const;
  void WriteFontCharset(const QString &key, int32_t value, int32_t defaultValue);
  int32_t ReadInteger(const QString &key, int32_t defaultValue) const;
  void WriteInteger(const QString &key, int32_t value, int32_t defaultValue);
  TGIS_LabelPositions ReadPosition(const QString &key, TGIS_LabelPositions defaultValue) const;
  void WritePosition(const QString &key, TGIS_LabelPositions value, TGIS_LabelPositions defaultValue);
  TBrushStyle ReadPattern(const QString &key, TBrushStyle defaultValue) const;
  void WritePattern(const QString &key, TBrushStyle value, TBrushStyle defaultValue);
  TPenStyle ReadPen(const QString &key, TPenStyle defaultValue) const;
  void WritePen(const QString &key, TPenStyle value, TPenStyle defaultValue);
  TGIS_ChartStyle ReadChart(const QString &key, TGIS_ChartStyle defaultValue) const;
  void WriteChart(const QString &key, TGIS_ChartStyle value, TGIS_ChartStyle defaultValue);
  TGIS_MarkerStyle ReadMarker(const QString &key, TGIS_MarkerStyle defaultValue) const;
  void WriteMarker(const QString &key, TGIS_MarkerStyle value, TGIS_MarkerStyle defaultValue);
  double ReadFloat(const QString &key, double defaultValue) const;
  void WriteFloat(const QString &key, double value, double defaultValue);
  TGIS_3DGroundType ReadGround(const QString &key, TGIS_3DGroundType defaultValue) const;
  void WriteGround(const QString &key, TGIS_3DGroundType value, TGIS_3DGroundType defaultValue);
  TGIS_3DBasementType ReadBasement(const QString &key, TGIS_3DBasementType defaultValue) const;
  void WriteBasement(const QString &key, TGIS_3DBasementType value, TGIS_3DBasementType defaultValue);
  TGIS_3DLayerType Read3DLayerType(const QString &key, TGIS_3DLayerType defaultValue) const;
  void Write3DLayerType(const QString &key, TGIS_3DLayerType value, TGIS_3DLayerType defaultValue);

  // A picture named by its file: the stored path resolved by GetAbsolutePath and loaded
  // (ParseParamBitmap: an empty text gives no bitmap, "nil" or a file that does not load a copy
  // of the default). Written as the bitmap's Path through GetRelativePath, a missing bitmap as
  // the empty text.
  std::unique_ptr<TGIS_Bitmap> ReadBitmap(const QString &key, const TGIS_Bitmap *defaultValue) const;
  void WriteBitmap(const QString &key, const TGIS_Bitmap *value, const TGIS_Bitmap *defaultValue);

  // A shared symbol by name: a stored value with a file extension is first made absolute against
  // the INI's folder, then the process-wide symbol list prepares it ("nil": the default; a symbol
  // the list cannot build: none). A file-based symbol is written by its name made relative
  // (GetRelativePath), any other by its name, none as the empty text.
  TGIS_SymbolAbstract *ReadSymbol(const QString &key, TGIS_SymbolAbstract *defaultValue) const;
  void WriteSymbol(const QString &key, const TGIS_SymbolAbstract *value, const TGIS_SymbolAbstract *defaultValue);
  // The field-driven triple <key>.Field, <key>.Factor, <key>.Scalable into the object (read only
  // when <key>.Field is present), each defaulting to the default object's value.
  void ReadField(TGIS_ParamsField &object, const QString &key, const TGIS_ParamsField *defaultValue);

  // A list stored as the keys <key>1, <key>2, ...: ReadZone fills the list with their texts
  // (escapes expanded) up to the first absent key, and leaves the list alone when <key>1 is
  // absent. WriteZone deletes every key <key> followed by a digit 1 to 9, then writes the items
  // up to the first empty one. The default list is not used.
  void ReadZone(const QString &key, TStringList &list) const;
  void WriteZone(const QString &key, const TStringList &list, const TStringList &defaultList);

  // Paths --------------------------------------------------------------------------------------

  // The path made absolute against the INI file's folder when the result (up to any "?")
  // exists; otherwise, and for "nil" or on any error, the path unchanged.
  QString GetAbsolutePath(const QString &path) const;
  // The path relative to the INI file's folder when UseRelativePath; else unchanged.
  QString GetRelativePath(const QString &path) const;

  // Free for the style reader, which keeps its pending keys here while it loads a section.
  std::unique_ptr<TGIS_Object> InternalContext;
  int32_t InternalContextLevel = 0;

protected:
  // For derived classes, which select their first section themselves once they are complete.
  struct TNoLayerSelection {};
  TGIS_Ini(TNoLayerSelection, const QString &path);
  // For rewrites that replace the text through IniObj.
  void MarkMustSave() { FMustSave = true; }
  // Writes the text to the file (the write step of Save); derived texts may keep some values out.
  virtual void WriteTextFile();

private:
  // The whole text as one string (lines joined with CR LF).
  QString WholeText() const;
  // The number of the first family of the index named as the layer.
  int32_t FindFamily(TGIS_IniFamilyIndex &families, TGIS_LayerAbstract *layer) const;
  // Keeps the family indexes in step with IniObj (at creation and after Reread).
  void ListenToText();
  template <typename T, typename Parse>
  T ReadWith(Parse parse, const QString &key, T defaultValue) const;
  template <typename T, typename Format>
  void WriteWith(Format format, const QString &key, T value, T defaultValue);
  // Consecutive sections name (k) for k = 0, 1, ... (withKeys: only sections holding a key).
  template <typename NameOf>
  int32_t CountSections(NameOf nameOf, bool withKeys) const;
  template <typename NameOf>
  void ClearExtraSections(NameOf nameOf);

  std::unique_ptr<TGIS_IniFile> FIniObj;
  QString FSection;
  bool FMustSave = false;
  bool FUseRelativePath = true;
  int32_t FSysCodePage = 0;
  int32_t FGisCodePage = 0;
  bool FWriteFull = false;
  QString iniPath;
  std::optional<QString> lockSentinel;
  int32_t sectionCount = 0;
  int32_t subSectionCount = 0;
  int32_t sectionSelected = 0;
  int32_t layerId = 0;
  int32_t subLayerId = 0;
  // Layer and group families by stored name, kept while the text is read and written.
  mutable TGIS_IniFamilyIndex layerFamilies{GIS_INI_LAYER_HEADER};
  mutable TGIS_IniFamilyIndex groupFamilies{GIS_INI_GROUP_HEADER};
};

// The name under which a layer, sub-layer or group is stored: its name without "\" and "/".
QString GisIniStoredName(const QString &name);
