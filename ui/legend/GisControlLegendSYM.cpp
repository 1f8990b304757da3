/*
 * Lets the user choose a symbol and shows it on a small map. FSymbol is the one piece of state:
 * opening, the font dialog, the file dialog, the Transparent check and Reset each set it and then
 * call BuildPreview and ShowState, in that order. Transparency is not stored apart but travels in
 * the symbol's name as a "?TRUE" ending, so changing it means asking the symbol list for the
 * symbol again under another name.
 */
#include "ui/legend/GisControlLegendSYM.h"

#include "gis/core/GisColors.h"
#include "gis/core/GisResource.h"
#include "gis/render/GisParamsFeature.h"
#include "gis/render/GisParamsSection.h"
#include "gis/render/GisSymbolFont.h"
#include "gis/render/GisSymbolLine.h"
#include "gis/render/GisSymbolLineEx.h"
#include "gis/render/GisSymbolPicture.h"
#include "gis/vector/GisLayerVector.h"
#include "gis/vector/GisShape.h"
#include "ui/legend/GisControlLegendFNT.h"
#include "ui/mapcontrol/GisViewerWnd.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

namespace {

constexpr int SymbolPreviewSize = 160;

// Packs red into the lowest byte, then green, then blue: red 255, green 128, blue 0 gives
// 0x0080FF.
TColor SymbolPreviewColor(const QColor &_color)
{
  return TColor(uint32_t(_color.red()) | uint32_t(_color.green()) << 8 | uint32_t(_color.blue()) << 16);
}

// Cuts the parameter off a symbol name: "a.png?TRUE" gives "a.png", and a name without "?" comes
// back whole. SetSymbolByName relies on this, as it would otherwise append a second ending.
QString SymbolNameBase(const QString &_name)
{
  const qsizetype mark = _name.indexOf(QLatin1Char('?'));
  return mark < 0 ? _name : _name.left(mark);
}

} // namespace

TGIS_ControlLegendSYM::TGIS_ControlLegendSYM(QWidget *_parent)
    : TGIS_ControlPicker(_parent, QStringLiteral("GIS_ControlLegendSYM"))
{
  setWindowTitle(GisLocalizedText(GIS_RS_LEGEND_DLGSYMBOL));
  // The frame is added on both sides so that the map keeps its full 160 pixels inside it.
  pnlMain->setFixedSize(SymbolPreviewSize + 2 * pnlMain->frameWidth(), SymbolPreviewSize + 2 * pnlMain->frameWidth());
  auto *stack = new QStackedLayout(pnlMain);
  FitIntoPanel(stack);
  lblNone = new QLabel(GisLocalizedText(GIS_RS_LEGEND_NONE), pnlMain);
  lblNone->setObjectName(QStringLiteral("lblNone"));
  lblNone->setAlignment(Qt::AlignCenter);
  GIS = new TGIS_ViewerWnd(pnlMain);
  GIS->setObjectName(QStringLiteral("GIS"));
  GIS->SetBorderStyle(gisBorderNone);
  GIS->setFixedSize(SymbolPreviewSize, SymbolPreviewSize);
  // Disabled, so the preview map takes no mouse or keyboard input.
  GIS->setEnabled(false);
  stack->addWidget(lblNone);
  stack->addWidget(GIS);

  chkTransparent = new QCheckBox(GisLocalizedText(GIS_RS_LEGEND_DLGSYMBOL_TRANSPARENT), this);
  chkTransparent->setObjectName(QStringLiteral("chkTransparent"));
  actTransparent = new QAction(chkTransparent->text(), this);
  actTransparent->setObjectName(QStringLiteral("actTransparent"));
  // The action is not checkable itself, so its handler has to flip the check box, unlike a click
  // on the box.
  connect(actTransparent, &QAction::triggered, this, [this] { ToggleTransparent(); });
  // Keeps the check box enabled or disabled along with the action when code outside ShowState
  // changes the action.
  connect(actTransparent, &QAction::changed, this, [this] { chkTransparent->setEnabled(actTransparent->isEnabled()); });
  // A click has toggled the check already; the symbol follows it.
  connect(chkTransparent, &QCheckBox::clicked, this, [this] {
    if (FSymbol)
      SetSymbolByName(FSymbol->Name());
  });

  btnFont = MakeSideButton(GIS_RS_LEGEND_DLGSYMBOL_FONT, "btnFont");
  btnFile = MakeSideButton(GIS_RS_LEGEND_DLGSYMBOL_FILE, "btnFile");
  connect(btnFont, &QPushButton::clicked, this, [this] { ChooseFont(); });
  connect(btnFile, &QPushButton::clicked, this, [this] { ChooseFile(); });
  FinishPicker({btnFont, btnFile, chkTransparent}, fkSymbols, GisLocalizedText(GIS_RS_LEGEND_DLGSYMBOL_FILTER),
               [this] { ResetSymbol(); });

  BuildPreview();
  ShowState();
}

TGIS_ControlLegendSYM::~TGIS_ControlLegendSYM() = default;

int TGIS_ControlLegendSYM::Execute(const QString &_name, const TGIS_HelpEvent &_onhelp)
{
  SetHelpHandler(_onhelp);
  FSymbol = _name.isEmpty() ? nullptr : GlobalSymbolList()->Prepare(_name);
  // Set before the preview is built. setChecked does not emit clicked, so the handler that fetches
  // the symbol again does not run here. With no symbol the cast gives null and the box is cleared.
  chkTransparent->setChecked(dynamic_cast<TGIS_SymbolPicture *>(FSymbol) && _name.contains(QLatin1Char('?')));
  BuildPreview();
  ShowState();
  return ShowModal();
}

void TGIS_ControlLegendSYM::SetSymbolByName(const QString &_name)
{
  const QString base = SymbolNameBase(_name);
  // The check box decides, not the parameter in the given name: with the box checked,
  // "a.png?FALSE" is fetched as "a.png?TRUE".
  FSymbol = base.isEmpty() ? nullptr
                           : GlobalSymbolList()->Prepare(chkTransparent->isChecked() ? base + QStringLiteral("?TRUE")
                                                                                     : base);
  BuildPreview();
  ShowState();
}

void TGIS_ControlLegendSYM::BuildPreview()
{
  // Drops the layer of the previous symbol; otherwise each rebuild would add another layer to the
  // map.
  GIS->Close();
  GIS->SetColor(SymbolPreviewColor(palette().color(QPalette::Button)));
  auto made = std::make_unique<TGIS_LayerVector>();
  made->SetName(QStringLiteral("preview"));
  // The map takes over the layer, which leaves "made" empty, so the code goes on with the returned
  // pointer.
  auto *layer = static_cast<TGIS_LayerVector *>(GIS->Add(std::move(made)));
  TGIS_ParamsSectionVector *params = layer->Params();
  const bool line = dynamic_cast<TGIS_SymbolLine *>(FSymbol) || dynamic_cast<TGIS_SymbolLineEx *>(FSymbol);
  TGIS_Shape *shape = layer->CreateShape(line ? gisShapeTypeArc : gisShapeTypePoint);
  shape->Lock(gisLockExtent);
  shape->AddPart();
  if (line) {
    shape->AddPoint(TGIS_Point{-1, 0});
    shape->AddPoint(TGIS_Point{1, 0});
  } else {
    shape->AddPoint(TGIS_Point{0, 0});
  }
  shape->Unlock();
  if (line) {
    params->Line()->SetSymbol(FSymbol);
    // A negative size counts in pixels, so the line is 3 pixels wide.
    params->Line()->SetWidth(-3);
    params->Line()->SetColor(clBlack);
    params->Line()->SetOutlineColor(clBlack);
  } else {
    const TColor color = dynamic_cast<TGIS_SymbolFont *>(FSymbol) ? clBlack : GIS_RENDER_COLOR;
    params->Marker()->SetSymbol(FSymbol);
    // Also in pixels: a map 160 wide gives -80, a marker of 80 pixels.
    params->Marker()->SetSize(-(GIS->width() / 2));
    params->Marker()->SetColor(color);
    params->Marker()->SetOutlineColor(color);
  }
  // A single point has no extent and the horizontal line has no height, so a fixed square around
  // the origin is set for FullExtent to fit. It keeps both kinds of shape centred.
  layer->SetExtent(TGIS_Extent{-1, -1, 1, 1});
  GIS->RecalcExtent();
  GIS->FullExtent();
}

void TGIS_ControlLegendSYM::ShowState()
{
  actTransparent->setEnabled(dynamic_cast<TGIS_SymbolPicture *>(FSymbol) != nullptr);
  chkTransparent->setEnabled(actTransparent->isEnabled());
  static_cast<QStackedLayout *>(pnlMain->layout())->setCurrentWidget(FSymbol ? static_cast<QWidget *>(GIS) : lblNone);
}

void TGIS_ControlLegendSYM::ChooseFont()
{
  TGIS_ControlLegendFNT dialog(this);
  // A symbol that is not a font character is passed as null. Cancelling returns before FSymbol or
  // the preview is touched.
  if (dialog.Execute(dynamic_cast<TGIS_SymbolFont *>(FSymbol), HelpHandler()) != QDialog::Accepted)
    return;
  FSymbol = dialog.Symbol();
  BuildPreview();
  ShowState();
}

void TGIS_ControlLegendSYM::ChooseFile()
{
  // Preselects the current file without its parameter, which is no part of the path. RunOpenDialog
  // takes its starting folder from this selection, so it has to be made first.
  dlgOpen->selectFile(FSymbol && FSymbol->IsFileBased() ? SymbolNameBase(FSymbol->Name()) : QString());
  const QString path = RunOpenDialog();
  if (path.isEmpty())
    return;
  SetSymbolByName(path);
}

void TGIS_ControlLegendSYM::ToggleTransparent()
{
  // The box must be flipped before the symbol is fetched, because SetSymbolByName reads it to
  // choose the name.
  chkTransparent->setChecked(!chkTransparent->isChecked());
  if (FSymbol)
    SetSymbolByName(FSymbol->Name());
}

void TGIS_ControlLegendSYM::ResetSymbol()
{
  // Only the pointer is cleared. The Transparent check keeps its state, although ShowState
  // disables it.
  FSymbol = nullptr;
  BuildPreview();
  ShowState();
}
