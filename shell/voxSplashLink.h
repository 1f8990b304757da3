#pragma once

// The few calls through which start-up and the main window use the splash and about window.

// Whether a splash or about window exists.
bool SplashWindowExists();
// Start-up's splash window: made, filled from the resources and shown (faded in when
// SplashFadeIn is set). False when that failed; the failure has been shown and logged and the
// window is gone.
bool ShowStartupSplash();
// Puts the splash window that start-up showed above the main window, which was shown after it, and
// paints it as far as it has faded in. Its fade-in goes on while the projects open: nothing waits
// for it. Nothing without a splash window.
void RaiseSplashAboveMainWindow();
// Closes the splash or about window: faded out when asked and SplashFadeOut is set, else at once.
void CloseSplash(bool fadeOut);
// The about window, modal. False when it could not be shown (shown and logged).
bool ShowAboutWindow();
