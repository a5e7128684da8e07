#pragma once
// The window of the planora that already runs in this session, as a later
// start finds it: restored, shown and brought to the front, or, where
// Windows keeps another program from taking the foreground, flashing.

namespace planora::ui {

// False when this session has no planora window (its copy is starting or
// ending).
bool ShowRunningWindow();

}  // namespace planora::ui
