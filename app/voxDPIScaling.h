#pragma once

class QWidget;

// Qt lays windows out in device-independent pixels and follows each screen's scale factor by
// itself, so a window moved to a screen of another resolution needs nothing from the program
// (what a per-monitor DPI change message asks of a form elsewhere). ScaleFormToDPI remains for
// rescaling a form on purpose: it grows or shrinks the form and its contents by
// ANewDPI / AOldDPI and records ANewDPI as the form's pixels per inch. Nothing happens without a
// form or with a resolution that is not positive.
void ScaleFormToDPI(int ANewDPI, int AOldDPI, QWidget *AForm);
// The pixels per inch a form was last scaled to; 96 for a form never scaled.
int FormPixelsPerInch(const QWidget *AForm);
