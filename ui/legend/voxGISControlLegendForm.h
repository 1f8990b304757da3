#pragma once

#include "ui/legend/voxLegendShapePage.h"

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QFontDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QWidget;
class TGIS_Bitmap;
class TGIS_ControlLegendGridWiz;
class TGIS_FieldButton;
class TGIS_LayerAbstract;
class TGIS_ParamsList;
class TGIS_ParamsSection;
class TGIS_ParamsSectionPixel;
class TGIS_ParamsSectionVector;
class TGIS_SpinEdit;
class TGIS_SymbolAbstract;
class TGIS_ViewerWnd;
class TvoxGISControlLegend;
class TvoxGISControlLegendVectorWizForm;

// The layer-properties dialog. It edits a working copy of the layer's style sections and a few of the
// layer's own properties, and writes them to the layer only on OK or Apply.
//
// Every page follows one protocol: Setup (captions and lists, once), Read (controls from the current
// section, inside an update block, then the page's Update) and Update (controls to the section unless
// blocked; enabling and the preview refresh always). The style pages of the other kinds add their own
// source files with their Setup/Read/Update members and register a preview sample for their tab.
class TvoxGISControlLegendForm : public QDialog
{
public:
  explicit TvoxGISControlLegendForm(QWidget *_parent = nullptr);
  ~TvoxGISControlLegendForm() override;

  // Fills the dialog for the layer and shows it modally; the modal result (1 OK, 2 Cancel). Raises
  // "Missing layer!" without a layer; a layer that fails while the dialog fills is reported, and the
  // dialog does not open (result 2).
  int Execute(TGIS_LayerAbstract *_layer, TvoxGISControlLegend *_legend);
  // The filling half of Execute, for callers that show the dialog themselves: false when the layer
  // failed (the message has been shown and logged).
  bool Prepare(TGIS_LayerAbstract *_layer, TvoxGISControlLegend *_legend);

  // --- Pages and the section list -------------------------------------------------------------
  // The Read and Update actions of the pages this file set builds; the other style pages add theirs.
  void actLayerSetup();
  void actLayerRead();
  void actLayerUpdate();
  void actSectionSetup();
  void actSectionRead();
  void actSectionUpdate();
  void act3DSetup();
  void act3DRead();
  void act3DUpdate();
  void actRendererSetup();
  void actRendererRead();
  void actRendererUpdate();
  void actLineSetup();
  void actLineRead();
  void actLineUpdate();
  void actAreaSetup();
  void actAreaRead();
  void actAreaUpdate();
  void actMarkerSetup();
  void actMarkerRead();
  void actMarkerUpdate();
  void actLabelSetup();
  void actLabelRead();
  void actLabelUpdate();
  void actChartSetup();
  void actChartRead();
  void actChartUpdate();
  // The Pixel page (corrections and bands of a picture) and the Grid page (altitude zones, shadow
  // and band of a grid).
  void actPixelSetup();
  void actPixelRead();
  void actPixelUpdate();
  void btnPixelResetClick();
  void actGridSetup();
  void actGridRead();
  void actGridUpdate();
  void lstGridClick();
  void btnGridAddClick();
  void btnGridDeleteClick();
  void btnGridClearClick();
  void actParamsListUpdate();
  void actLayerIgnoreShapeParamsUpdate();
  // Restyles the sample (after every style edit) and starts the delayed redraw.
  void actPreviewUpdate();
  // Rebuilds the sample for the active page, then restyles.
  void pagMainChange();
  void lstParamsClick();
  void btnAddClick();
  void btnDeleteClick();
  void btnClearClick();
  // Opens the rendering wizard on the working copy (vector layers) or the grid ramp wizard on the
  // current pixel section (grid layers).
  void btnWizardClick();
  void btnOKClick();
  void btnApplyClick();
  void btnCancelClick();
  // Processes events, user input excluded, while a preview redraw is pending or running.
  void WaitForPreview();

  // --- Update blocks ----------------------------------------------------------------------------
  void BeginUpdateBlock() { ++iBlockUpdates; }
  void EndUpdateBlock() { --iBlockUpdates; }
  bool IsUpdateBlocked() const;

  // --- Shared buttons of the style pages ----------------------------------------------------------
  // Colours are the style model's values (red in the low byte); the button keeps its colour.
  static void SetColorButton(QPushButton *_button, uint32_t _color);
  static uint32_t ColorOfButton(const QPushButton *_button);
  bool PickColor(QPushButton *_button);
  // The bitmap's file path is kept as the button's hint and the picture as its "styleBitmap"; the
  // button counts as unchanged until the reader picks a file or presses Reset in the picker.
  static void SetBitmapButton(QPushButton *_button, const TGIS_Bitmap *_bitmap);
  static bool BitmapButtonChanged(const QPushButton *_button);
  bool PickBitmap(QPushButton *_button);
  // The symbol's name is kept as the button's hint.
  static void SetSymbolButton(QPushButton *_button, TGIS_SymbolAbstract *_symbol);
  bool PickSymbol(QPushButton *_button);
  // The font is kept as the button's "styleFont" (shown in a size that fits the button).
  static void SetFontButton(QPushButton *_button, const QFont &_font);
  static QFont FontOfButton(const QPushButton *_button);
  bool PickFont(QPushButton *_button);

  // The index-th (from 0) run of characters between colons of a chart text; empty when the text
  // has fewer parts.
  static QString ChartTextPart(const QString &_text, int _index);

  // --- Legend link: a legend edit follows its value control until the reader types over it ------
  static void LinkLegendToValue(const QString &_value, QLineEdit *_legend, const std::function<void()> &_action);
  static void LegendEdited(const QString &_value, QLineEdit *_legend, const std::function<void()> &_action);

  // --- Preview ------------------------------------------------------------------------------------
  // Adds the sample for a page to the (emptied) preview; true when a layer was added. The style pages
  // register theirs; pages without one show no preview.
  using TSampleBuilder = std::function<bool(TvoxGISControlLegendForm &_form, TGIS_ViewerWnd &_preview)>;
  // Adjusts the sample's copy of the current section for its page (sizes that use the renderer ...).
  using TSampleAdjuster = std::function<void(TvoxGISControlLegendForm &_form, TGIS_ParamsSection &_sample)>;
  void SetSampleBuilder(QWidget *_tab, TSampleBuilder _builder, TSampleAdjuster _adjuster = {});
  // The delay of the preview redraw after the last edit (500 ms; tests shorten it).
  int PreviewInterval() const;
  void SetPreviewInterval(int _msec);
  int PreviewRedraws() const { return FPreviewRedraws; }
  bool PreviewPending() const;

  // Where warnings go (a message box unless a test listens).
  std::function<void(const QString &_message)> OnWarning;

  // The rendering wizard's limits, from the legend's options dialog when there is a legend.
  int32_t WizardUniqueLimit() const;
  int32_t WizardUniqueSearchLimit() const;
  // Called with each rendering wizard before it shows (tests drive it from here).
  std::function<void(TvoxGISControlLegendVectorWizForm &_wizard)> OnWizardShow;
  // Called with each grid ramp wizard before it shows (tests drive it from here).
  std::function<void(TGIS_ControlLegendGridWiz &_wizard)> OnGridWizardShow;

  // --- State ----------------------------------------------------------------------------------------
  TGIS_LayerAbstract *Layer() const { return objLayer; }
  TGIS_ParamsList *WorkingCopy() const { return objParamsList.get(); }
  TGIS_ParamsSection *CurrentSection() const { return pParams; }
  TGIS_ParamsSectionVector *CurrentVectorSection() const { return pParamsVec; }
  TGIS_ParamsSectionPixel *CurrentPixelSection() const { return pParamsPix; }
  bool IsVectorLayer() const;
  // The field lists built by Execute: query text for combo boxes (virtual fields first) and field
  // buttons.
  const QStringList &ComboFields() const { return FComboFields; }
  const QStringList &ButtonFields() const { return FButtonFields; }
  // A section row's text.
  static QString SectionListText(bool _visible, const QString &_minText, const QString &_maxText,
                                 const QString &_renderExpression, const QString &_query);
  static QString ScaleToText(double _scale);
  // The scale limits a section shows: its own, or those of its zoom limits at the viewer's view.
  void SectionScales(const TGIS_ParamsSection &_section, double &_min, double &_max) const;

  // Components (their objectNames are the same).
  QTabWidget *pagMain = nullptr;
  QWidget *tabLayer = nullptr, *tabSection = nullptr, *tabRenderer = nullptr, *tabLine = nullptr,
          *tabArea = nullptr, *tabMarker = nullptr, *tabLabel = nullptr, *tabChart = nullptr,
          *tabPixel = nullptr, *tabGrid = nullptr, *tab3D = nullptr;
  QListWidget *lstParams = nullptr;
  QPushButton *btnAdd = nullptr, *btnDelete = nullptr, *btnClear = nullptr, *btnWizard = nullptr;
  QCheckBox *chkLayerIgnoreShapeParams = nullptr;
  TGIS_ViewerWnd *gisPreview = nullptr;
  QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnApply = nullptr;
  QTimer *tmrUpdate = nullptr;
  QColorDialog *dlgColor = nullptr;
  QFontDialog *dlgFont = nullptr;
  // Layer page.
  QTabWidget *pagLayer = nullptr;
  QWidget *tabLayerParams = nullptr, *tabLayerInfo = nullptr;
  QLineEdit *edtLayerPath = nullptr, *edtLayerName = nullptr, *edtLayerCS = nullptr, *edtLayerCaption = nullptr;
  QPushButton *btnLayerCS = nullptr;
  QCheckBox *chkLayerCachedPaint = nullptr, *chkLayerIncrementalPaint = nullptr, *chkLayerLabelsOnTop = nullptr;
  TGIS_SpinEdit *spnLayerTransparency = nullptr, *spnLayerAddition = nullptr;
  QPlainTextEdit *memLayerInfo = nullptr, *memLayerComments = nullptr;
  TGIS_SpinEdit *edtLayerCodePage = nullptr, *edtLayerOutCodePage = nullptr;
  QLabel *lblLayerOutCodePage = nullptr;
  // Section page.
  QCheckBox *chkSectionVisible = nullptr;
  TGIS_SpinEdit *spnSectionMinScale = nullptr, *spnSectionMaxScale = nullptr;
  QPushButton *btnSectionMinScaleCurrent = nullptr, *btnSectionMaxScaleCurrent = nullptr,
              *btnSectionMinScaleDefault = nullptr, *btnSectionMaxScaleDefault = nullptr;
  QLabel *lblSectionQuery = nullptr, *lblSectionLegend = nullptr;
  QComboBox *cmbSectionQuery = nullptr;
  QLineEdit *edtSectionLegend = nullptr;
  // Renderer page: the expression (which the section rows show) and its two tabs of zones.
  QComboBox *cmbRendererExpression = nullptr;
  QLabel *lblRendererExpression = nullptr, *lblRendererRound = nullptr;
  TGIS_SpinEdit *spnRendererRound = nullptr;
  QTabWidget *pagRenderer = nullptr;
  QWidget *tabRendererFirst = nullptr, *tabRendererSecond = nullptr;
  QLabel *lblRendererZones = nullptr, *lblRendererMinVal = nullptr, *lblRendererMaxVal = nullptr,
         *lblRendererStartColor = nullptr, *lblRendererEndColor = nullptr, *lblRendererDefaultColor = nullptr,
         *lblRendererStartSize = nullptr, *lblRendererEndSize = nullptr, *lblRendererDefaultSize = nullptr;
  TGIS_SpinEdit *spnRendererZones = nullptr, *spnRendererMinVal = nullptr, *spnRendererMaxVal = nullptr,
                *spnRendererStartSize = nullptr, *spnRendererEndSize = nullptr, *spnRendererDefaultSize = nullptr;
  QPushButton *btnRendererStartColor = nullptr, *btnRendererEndColor = nullptr, *btnRendererDefaultColor = nullptr;
  QLabel *lblRendererExZones = nullptr, *lblRendererExMinVal = nullptr, *lblRendererExMaxVal = nullptr,
         *lblRendererExStartColor = nullptr, *lblRendererExEndColor = nullptr, *lblRendererExDefaultColor = nullptr,
         *lblRendererExStartSize = nullptr, *lblRendererExEndSize = nullptr, *lblRendererExDefaultSize = nullptr;
  TGIS_SpinEdit *spnRendererExZones = nullptr, *spnRendererExMinVal = nullptr, *spnRendererExMaxVal = nullptr,
                *spnRendererExStartSize = nullptr, *spnRendererExEndSize = nullptr, *spnRendererExDefaultSize = nullptr;
  QPushButton *btnRendererExStartColor = nullptr, *btnRendererExEndColor = nullptr, *btnRendererExDefaultColor = nullptr;
  // Line page.
  QTabWidget *pagLine = nullptr;
  QComboBox *cmbLineStyle = nullptr, *cmbLinePattern = nullptr, *cmbLineOutlineStyle = nullptr,
            *cmbLineOutlinePattern = nullptr, *cmbLineSmartField = nullptr;
  TGIS_SpinEdit *spnLineWidth = nullptr, *spnLineSymbolGap = nullptr, *spnLineSymbolRotate = nullptr,
                *spnLineOutlineWidth = nullptr, *spnLineSmartSize = nullptr;
  QCheckBox *chkLineWidth = nullptr, *chkLineColor = nullptr, *chkLineOutlineWidth = nullptr,
            *chkLineOutlineColor = nullptr, *chkLineInLegend = nullptr;
  QPushButton *btnLineColor = nullptr, *btnLineBitmap = nullptr, *btnLineSymbol = nullptr, *btnLineOutlineColor = nullptr,
              *btnLineOutlineBitmap = nullptr;
  TGIS_FieldButton *fbLineWidth = nullptr, *fbLineColor = nullptr, *fbLineSymbolRotate = nullptr,
                   *fbLineOutlineColor = nullptr, *fbLineOutlineWidth = nullptr;
  // Area page.
  QTabWidget *pagArea = nullptr;
  QComboBox *cmbAreaPattern = nullptr, *cmbAreaOutlineStyle = nullptr, *cmbAreaOutlinePattern = nullptr,
            *cmbAreaSmartField = nullptr;
  TGIS_SpinEdit *spnAreaSymbolGap = nullptr, *spnAreaSymbolRotate = nullptr, *spnAreaSymbolSize = nullptr,
                *spnAreaOutlineWidth = nullptr, *spnAreaOutlineSymbolGap = nullptr, *spnAreaOutlineSymbolRotate = nullptr,
                *spnAreaSmartSize = nullptr;
  QCheckBox *chkAreaColor = nullptr, *chkAreaOutlineWidth = nullptr, *chkAreaOutlineColor = nullptr,
            *chkAreaInLegend = nullptr;
  QPushButton *btnAreaColor = nullptr, *btnAreaBitmap = nullptr, *btnAreaSymbol = nullptr, *btnAreaOutlineColor = nullptr,
              *btnAreaOutlineBitmap = nullptr, *btnAreaOutlineSymbol = nullptr;
  TGIS_FieldButton *fbAreaColor = nullptr, *fbAreaSymbolRotate = nullptr, *fbAreaOutlineColor = nullptr,
                   *fbAreaOutlineWidth = nullptr;
  // Marker page.
  QTabWidget *pagMarker = nullptr;
  QComboBox *cmbMarkerStyle = nullptr, *cmbMarkerPattern = nullptr, *cmbMarkerOutlineStyle = nullptr,
            *cmbMarkerOutlinePattern = nullptr, *cmbMarkerSmartField = nullptr;
  TGIS_SpinEdit *spnMarkerSize = nullptr, *spnMarkerSymbolRotate = nullptr, *spnMarkerOutlineWidth = nullptr,
                *spnMarkerSmartSize = nullptr;
  QCheckBox *chkMarkerSize = nullptr, *chkMarkerColor = nullptr, *chkMarkerOutlineWidth = nullptr,
            *chkMarkerOutlineColor = nullptr, *chkMarkerInLegend = nullptr;
  QPushButton *btnMarkerColor = nullptr, *btnMarkerBitmap = nullptr, *btnMarkerSymbol = nullptr,
              *btnMarkerOutlineColor = nullptr, *btnMarkerOutlineBitmap = nullptr;
  TGIS_FieldButton *fbMarkerSize = nullptr, *fbMarkerColor = nullptr, *fbMarkerSymbolRotate = nullptr,
                   *fbMarkerOutlineColor = nullptr, *fbMarkerOutlineWidth = nullptr;
  // Label page.
  QTabWidget *pagLabel = nullptr;
  TGIS_SpinEdit *spnLabelWidth = nullptr, *spnLabelHeight = nullptr, *spnLabelRotate = nullptr,
                *spnLabelOutlineWidth = nullptr, *spnLabelSmartSize = nullptr;
  QCheckBox *chkLabelColor = nullptr, *chkLabelOutlineWidth = nullptr, *chkLabelOutlineColor = nullptr,
            *chkLabelAllocator = nullptr, *chkLabelDuplicates = nullptr, *chkLabelInLegend = nullptr,
            *chkLabelVisible = nullptr, *chkLabelPositionFLOW = nullptr;
  // Up-left, up-centre, up-right, middle-left ... down-right: the position bits 1 to 256.
  QCheckBox *chkLabelPosition[9] = {};
  QPushButton *btnLabelColor = nullptr, *btnLabelBitmap = nullptr, *btnLabelFont = nullptr,
              *btnLabelOutlineColor = nullptr, *btnLabelOutlineBitmap = nullptr;
  QComboBox *cmbLabelPattern = nullptr, *cmbLabelField = nullptr, *cmbLabelOutlineStyle = nullptr,
            *cmbLabelOutlinePattern = nullptr, *cmbLabelSmartField = nullptr;
  QLineEdit *edtLabelValue = nullptr;
  QWidget *grpLabelPosition = nullptr, *grpLabelAlignment = nullptr;
  // Single line, left justify, centre, right justify, follow: the alignments 0 to 4.
  QRadioButton *rdbLabelAlignment[5] = {};
  TGIS_FieldButton *fbLabelColor = nullptr, *fbLabelFontColor = nullptr, *fbLabelOutlineColor = nullptr,
                   *fbLabelOutlineWidth = nullptr, *fbLabelPosition = nullptr, *fbLabelRotate = nullptr;
  // Chart page.
  QTabWidget *pagChart = nullptr;
  QComboBox *cmbChartStyle = nullptr;
  TGIS_SpinEdit *spnChartSize = nullptr;
  QCheckBox *chkChartSize = nullptr, *chkChartInLegend = nullptr;
  QLineEdit *edtChartMinVal = nullptr, *edtChartMaxVal = nullptr;
  QLabel *lblChartSize = nullptr, *lblChartMinVal = nullptr, *lblChartMaxVal = nullptr;
  QComboBox *cmbChartValue[8] = {};
  QLineEdit *edtChartLegend[8] = {};
  QLabel *shpChartColor[8] = {};
  // 3D page.
  QRadioButton *rdb3DAs2D = nullptr, *rdb3DAsDEM = nullptr, *rdb3DAs3DShapes = nullptr;
  QLabel *lbl3DScaleZ = nullptr, *lbl3DScaleM = nullptr, *lbl3DFalseZ = nullptr, *lbl3DFalseM = nullptr,
         *lbl3DAdjustZ = nullptr, *lbl3DAdjustBasement = nullptr;
  TGIS_SpinEdit *spn3DScaleZ = nullptr, *spn3DScaleM = nullptr, *spn3DFalseZ = nullptr, *spn3DFalseM = nullptr;
  QComboBox *cmb3DAdjustZ = nullptr, *cmb3DAdjustBasement = nullptr;
  TGIS_FieldButton *fbFalseZ = nullptr, *fbFalseM = nullptr;
  // Pixel page.
  QLabel *lblPixelRed = nullptr, *lblPixelGreen = nullptr, *lblPixelBlue = nullptr, *lblPixelBrightness = nullptr,
         *lblPixelContrast = nullptr;
  TGIS_SpinEdit *spnPixelRed = nullptr, *spnPixelGreen = nullptr, *spnPixelBlue = nullptr,
                *spnPixelBrightness = nullptr, *spnPixelContrast = nullptr;
  QCheckBox *chkPixelInversion = nullptr, *chkPixelGrayScale = nullptr, *chkPixelHistogram = nullptr;
  QPushButton *btnPixelReset = nullptr;
  QLabel *lblPixelRedBand = nullptr, *lblPixelGreenBand = nullptr, *lblPixelBlueBand = nullptr,
         *lblPixelAlphaBand = nullptr;
  QComboBox *cmbPixelRedBand = nullptr, *cmbPixelGreenBand = nullptr, *cmbPixelBlueBand = nullptr,
            *cmbPixelAlphaBand = nullptr;
  // Grid page.
  QListWidget *lstGrid = nullptr;
  QLabel *lblGridMin = nullptr, *lblGridMax = nullptr, *lblGridLegend = nullptr, *lblGridBand = nullptr;
  TGIS_SpinEdit *edtGridMin = nullptr, *edtGridMax = nullptr;
  QPushButton *btnGridColor = nullptr;
  QLineEdit *edtGridLegend = nullptr;
  QPushButton *btnGridAdd = nullptr, *btnGridDelete = nullptr, *btnGridClear = nullptr;
  QCheckBox *chkGridShadow = nullptr;
  QComboBox *cmbGridBand = nullptr;

protected:
  void keyPressEvent(QKeyEvent *_event) override;
  void closeEvent(QCloseEvent *_event) override;

private:
  void BuildFrame();
  QWidget *BuildLayerPage();
  QWidget *BuildSectionPage();
  QWidget *Build3DPage();
  QWidget *BuildRendererPage();
  QWidget *BuildLinePage();
  QWidget *BuildAreaPage();
  QWidget *BuildMarkerPage();
  QWidget *BuildLabelPage();
  QWidget *BuildChartPage();
  QWidget *BuildPixelPage();
  QWidget *BuildGridPage();
  // The samples of the Pixel and Grid pages: a cut of the layer's own image.
  void RegisterRasterSamples();
  // Rebuilds the sample through the layer itself, the layer's own band numbers borrowed from the
  // working section (Pixel) or set to the chosen grid band (Grid) and put back on every path.
  void RebuildSampleWithLayerBands();
  void RebuildSampleWithLayerGridBand(int32_t _band);
  void RunGridWizard();
  // The Label page's enabling (T, F and A of the page's rules).
  void EnableLabelControls();
  void ConnectChartPage();
  // The controls the feature pages share, as views of the pages' widgets above.
  TLegendSymbolControls LineSymbol() { return {btnLineSymbol, &spnLineSymbolGap, spnLineSymbolRotate, &fbLineSymbolRotate}; }
  TLegendSymbolControls MarkerSymbol() { return {btnMarkerSymbol, nullptr, spnMarkerSymbolRotate, &fbMarkerSymbolRotate}; }
  TLegendSymbolControls AreaSymbol() { return {btnAreaSymbol, &spnAreaSymbolGap, spnAreaSymbolRotate, &fbAreaSymbolRotate}; }
  TLegendSymbolControls AreaOutlineSymbol()
  {
    return {btnAreaOutlineSymbol, &spnAreaOutlineSymbolGap, spnAreaOutlineSymbolRotate, nullptr};
  }
  TLegendFeatureControls LineControls()
  {
    return {{btnLineColor, chkLineColor, fbLineColor, btnLineBitmap, cmbLinePattern},
            {cmbLineOutlineStyle, spnLineOutlineWidth, chkLineOutlineWidth, fbLineOutlineWidth,
             {btnLineOutlineColor, chkLineOutlineColor, fbLineOutlineColor, btnLineOutlineBitmap, cmbLineOutlinePattern}},
            {spnLineSmartSize, cmbLineSmartField},
            chkLineInLegend};
  }
  TLegendShapePageControls LinePage()
  {
    return {tabLine, {cmbLineStyle, spnLineWidth, chkLineWidth}, fbLineWidth, LineControls(), LineSymbol()};
  }
  TLegendShapePageControls MarkerPage()
  {
    return {tabMarker, {cmbMarkerStyle, spnMarkerSize, chkMarkerSize}, fbMarkerSize, MarkerControls(), MarkerSymbol()};
  }
  TLegendStyleSizeControls ChartStyleSize() { return {cmbChartStyle, spnChartSize, chkChartSize}; }
  TLegendFeatureControls AreaControls()
  {
    return {{btnAreaColor, chkAreaColor, fbAreaColor, btnAreaBitmap, cmbAreaPattern},
            {cmbAreaOutlineStyle, spnAreaOutlineWidth, chkAreaOutlineWidth, fbAreaOutlineWidth,
             {btnAreaOutlineColor, chkAreaOutlineColor, fbAreaOutlineColor, btnAreaOutlineBitmap, cmbAreaOutlinePattern}},
            {spnAreaSmartSize, cmbAreaSmartField},
            chkAreaInLegend};
  }
  TLegendFeatureControls MarkerControls()
  {
    return {{btnMarkerColor, chkMarkerColor, fbMarkerColor, btnMarkerBitmap, cmbMarkerPattern},
            {cmbMarkerOutlineStyle, spnMarkerOutlineWidth, chkMarkerOutlineWidth, fbMarkerOutlineWidth,
             {btnMarkerOutlineColor, chkMarkerOutlineColor, fbMarkerOutlineColor, btnMarkerOutlineBitmap, cmbMarkerOutlinePattern}},
            {spnMarkerSmartSize, cmbMarkerSmartField},
            chkMarkerInLegend};
  }
  TLegendFeatureControls LabelControls()
  {
    return {{btnLabelColor, chkLabelColor, fbLabelColor, btnLabelBitmap, cmbLabelPattern},
            {cmbLabelOutlineStyle, spnLabelOutlineWidth, chkLabelOutlineWidth, fbLabelOutlineWidth,
             {btnLabelOutlineColor, chkLabelOutlineColor, fbLabelOutlineColor, btnLabelOutlineBitmap, cmbLabelOutlinePattern}},
            {spnLabelSmartSize, cmbLabelSmartField},
            chkLabelInLegend};
  }
  // Runs the page's Update after every edit of its controls and opens the pickers of its colour,
  // bitmap and symbol buttons (by their names).
  void ConnectStylePage(QWidget *_page, void (TvoxGISControlLegendForm::*_update)());
  // The samples of the Line, Area, Marker, Label and Chart pages.
  void RegisterStyleSamples();
  // Whether the renderer expression of every vector section prepares; false (with a warning)
  // naming the first that does not.
  bool RendererExpressionsPrepare();
  void OnRendererExpressionChanged();
  void RendererDefaultColorPicked(QPushButton *_picked);
  void RendererDefaultSizeChanged(TGIS_SpinEdit *_changed);
  void FillFieldLists();
  void ShowTabsForLayer();
  void SetSectionListArea();
  void SelectRow(int _row);
  // Writes the working copy and the edited layer properties to the layer; false (with a warning)
  // while a section's query does not prepare.
  bool WriteToLayer();
  // Whether a click of OK, Apply or Cancel goes on now: not while OK or Apply writes, and not from
  // inside a redraw's own event processing (the click runs again once the redraw has ended). When
  // it goes on, a writing click (_writes) is marked as writing, and the sample's pending redraw is
  // finished; the writing click clears the mark when it is done.
  bool ButtonClickMayRun(void (TvoxGISControlLegendForm::*_click)(), bool _writes);
  bool QueriesPrepare();
  // Warns (and logs) that the text (a query or a renderer expression) of the index-th section does
  // not prepare.
  void WarnSectionDoesNotPrepare(int32_t _index, const QString &_text);
  void ReadWithBlock(const std::function<void()> &_read, const std::function<void()> &_update);
  // The frame of the Line, Area, Marker, Label and Chart pages' Read and Update, which act on a
  // vector section only. Read: with updates blocked the page's controls show the section, then the
  // page's Update enables them. Update: unless a Read is under way the controls are written into
  // the section; then the page enables its controls, the sample is drawn again and the Layer page's
  // "ignore shape parameters" box follows.
  using TStylePageStep = std::function<void(TGIS_ParamsSectionVector &_section)>;
  void ReadStylePage(const TStylePageStep &_show, void (TvoxGISControlLegendForm::*_update)());
  void UpdateStylePage(const TStylePageStep &_write, const TStylePageStep &_enable);
  void OnSectionQueryChanged();
  void PreviewTimerFired();
  void ChooseLayerCS();

  TGIS_LayerAbstract *objLayer = nullptr;
  TvoxGISControlLegend *objLegend = nullptr;
  std::unique_ptr<TGIS_ParamsList> objParamsList;
  int32_t iParamsListSerial = 0;
  TGIS_ParamsSection *pParams = nullptr;
  TGIS_ParamsSectionVector *pParamsVec = nullptr;
  TGIS_ParamsSectionPixel *pParamsPix = nullptr;
  QString sCaption;
  bool bCachedPaint = false, bIncrementalPaint = false, bLabelsOnTop = false;
  int iTransparency = 100, iAddition = 0;
  QString sComments;
  int iCodePage = 0, iOutCodePage = 0;
  bool bIgnoreShapeParams = false;
  int iBlockUpdates = 0;
  int iBusy = 0;
  // Set while OK or Apply writes, so that a second click waiting behind a redraw cannot write again.
  bool FWriting = false;
  int FPreviewRedraws = 0;
  QStringList FComboFields;
  QStringList FButtonFields;
  struct TSample
  {
    TSampleBuilder Build;
    TSampleAdjuster Adjust;
  };
  std::map<QWidget *, TSample> FSamples;
};

// Opens the layer-properties dialog for the layer; on OK redraws the layer's viewer and rebuilds the
// legend. The modal result.
int ExecuteLayerPropertiesForm(TGIS_LayerAbstract *_layer, TvoxGISControlLegend *_legend);
