#pragma once

class TGIS_GDI;

// Physical pixels per logical one of what the canvas draws on (a window's surface on a
// high-density screen has 2); 1 without a canvas or surface.
double GisCanvasPixelRatio(TGIS_GDI *_canvas);
