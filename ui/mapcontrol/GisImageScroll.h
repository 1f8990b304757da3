#pragma once

class QColor;
class QImage;

// Moves an image's pixels by (dx, dy) pixels of its own within itself (a positive dx to the
// right, a positive dy down) and fills the strips uncovered by the move with the colour. 32-bit
// images are moved row by row in place, with no copy of the whole.
void GisScrollImageInPlace(QImage &_image, int _dx, int _dy, const QColor &_fill);
