#pragma once
// Running without a screen: on Qt's offscreen platform nobody sees a window or
// an error box, so errors also go to standard error, and the toolkit's notes
// that only say it has no screen to talk to are kept out of it.

#include <string>

namespace planora::ui {

// Whether the window is drawn nowhere (the offscreen platform).
bool RunsWithoutScreen();

// Writes "<application title>: <text>" as one line to standard error.
void ReportOnStandardError(const std::string& text);

// On the offscreen platform (QT_QPA_PLATFORM=offscreen; call it before the
// application is made), drops the platform's harmless warnings about the missing runtime
// folder and window hints; every other message goes where it went before.
void QuietenOffscreenNoise();

}  // namespace planora::ui
