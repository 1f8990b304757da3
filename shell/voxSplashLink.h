#pragma once

// The few calls through which start-up and the main window use the splash and about window.

// Whether a splash or about window exists.
bool SplashWindowExists();
// Start-up's splash window: made, filled from the resources and shown (faded in when
// SplashFadeIn is set). False when that failed; the failure has been shown and logged and the
// window is gone.
bool ShowStartupSplash();
// Lets the splash window that start-up showed reach full view before long work blocks the
// user-interface thread (whose events drive the fade): raises it above the main window, runs the
// event loop until its fade-in has ended, then paints it. Nothing without a splash window.
void FinishSplashFadeIn();
// Closes the splash or about window: faded out when asked and SplashFadeOut is set, else at once.
void CloseSplash(bool fadeOut);
// The about window, modal. False when it could not be shown (shown and logged).
bool ShowAboutWindow();
