#pragma once

class QIcon;
class QPainter;
class QRectF;

// Images of commands: the desktop's icon theme gives them by their freedesktop names; where it has
// none, the program draws a simple one of its own.

// Draws a command's image into the box, in the pen and brush the painter comes with.
using TvoxDrawnImage = void (*)(QPainter &APainter, const QRectF &ABox);

// The theme's image of that name, or the drawn one when the theme has none (or no name is given);
// an empty icon when neither is there. A desktop session without a theme of its own looks the
// names up in the theme the program is installed with.
QIcon voxThemeImage(const char *AThemeName, TvoxDrawnImage ADrawn = nullptr);
