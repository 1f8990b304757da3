#pragma once

class TBitmap;

// Physical pixels per logical one of a bitmap made for a high-density screen: its image holds its
// size times the ratio, while its size and its canvas count in logical pixels. 1 for an empty
// bitmap and for one never given a ratio.
double BitmapPixelRatio(const TBitmap &_bitmap);
// Makes the image anew at the ratio (white) when the ratio differs; resizing keeps it. An empty
// bitmap has nothing to hold a ratio: it is given its size first.
void SetBitmapPixelRatio(TBitmap &_bitmap, double _ratio);
