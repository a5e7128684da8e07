#pragma once
// Small helpers of the Windows front end over the plain Win32 controls: all
// of them ANSI (the A functions), so that texts pass as the system's code
// page holds them, byte for byte.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "design_scale.h"
#include "form_layout_table.h"

namespace planora::ui {

// The design font of `pixels` character height at the design's density,
// in the face and height that `scale` gives it; the caller deletes it.
HFONT MakeDesignFont(int pixels, const DesignScale& scale);

// A child control of `parent` at `box`, in `font`, with WS_CHILD, WS_VISIBLE
// and WS_CLIPSIBLINGS added to `style`, stacked in front of the controls
// made before it. Throws when Windows refuses it.
HWND MakeControl(const char* className, std::string_view text, DWORD style, HWND parent, Box box, int id, HFONT font,
                 DWORD exStyle = 0);

// The whole text of a window or control.
std::string WindowText(HWND window);

// Puts `text` into a drop-down combo box: the list entry equal to it (case
// and all) becomes the current one; a text that is no entry stands alone.
void SetComboText(HWND combo, const std::string& text);

// The combo box's list entry `index`.
std::string ComboEntry(HWND combo, int index);

// Replaces the combo box's list; its text stays.
void SetComboList(HWND combo, const std::vector<std::string>& entries);

// How wide `text` is in the control's font, in pixels.
int TextWidth(HWND control, const std::string& text);

}  // namespace planora::ui
