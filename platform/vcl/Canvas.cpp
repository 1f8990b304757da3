/*
 * Joins a device context, its own or a borrowed one, to a font at the same resolution. Draw is
 * StretchDraw at the picture's own size; StretchDraw hands the context's painter to the graphic,
 * while CopyRect goes from context to context.
 */
#include "platform/vcl/Canvas.h"

#include "platform/gdi/GdiBits.h"
#include "platform/gdi/GdiDeviceContext.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/vcl/Graphic.h"

#include <QPainter>

TCanvas::TCanvas(Gdi::TSurface *surface, int dpi) : FHandle(Gdi::CreateDC(surface, dpi)), FOwnsHandle(true)
{
  FFont.SetPixelsPerInch(FHandle->Dpi());
}

TCanvas::TCanvas(HDC dc) : FHandle(dc)
{
  // Without a context the font stays at its default 96.
  if (dc)
    FFont.SetPixelsPerInch(dc->Dpi());
}

// FOwnSurface is declared before FHandle, so the surface exists when the context is made on it.
TCanvas::TCanvas(QPainter *recording, QSize size, int dpi)
    : FOwnSurface(std::make_unique<Gdi::TSurface>(recording, size)), FHandle(Gdi::CreateDC(FOwnSurface.get(), dpi)),
      FOwnsHandle(true)
{
  FFont.SetPixelsPerInch(FHandle->Dpi());
}

TCanvas::~TCanvas()
{
  if (FOwnsHandle)
    Gdi::DeleteDC(FHandle);
}

void TCanvas::Draw(int x, int y, const TGraphic &graphic)
{
  StretchDraw({x, y, x + graphic.Width(), y + graphic.Height()}, graphic);
}

void TCanvas::StretchDraw(const TRect &rect, const TGraphic &graphic)
{
  if (!FHandle || rect.Right <= rect.Left || rect.Bottom <= rect.Top || graphic.Empty())
    return;
  QPainter *painter = FHandle->PrepareBare();
  if (!painter)
    return;
  // Makes the picture's alpha blend, whatever mode the painter had before.
  painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  graphic.Draw(*painter, QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top));
}

void TCanvas::CopyRect(const TRect &dest, TCanvas &source, const TRect &src)
{
  Gdi::StretchBlt(FHandle, dest.Left, dest.Top, dest.Right - dest.Left, dest.Bottom - dest.Top, source.Handle(),
                  src.Left, src.Top, src.Right - src.Left, src.Bottom - src.Top, SRCCOPY);
}
