#pragma once

class QProgressBar;

// Moves the bar by the step (rounded to a whole value, kept within the bar's range). A bar that
// animates towards a new value would lag behind the work; a forward step is therefore followed
// by one back and one forward again, which makes such a bar show the new value at once.
void StepProgressBar(QProgressBar *AProgressBar, double AStep);
