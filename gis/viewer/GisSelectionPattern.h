#pragma once

#include <QImage>

// The fill pattern of selected shapes ("SELECTEDFILL"): 120 x 120 pixels in 16 colours, red and
// yellow dots on white along the diagonals. It is drawn transparent, so only the dots show.
QImage GisSelectedFillPattern();
