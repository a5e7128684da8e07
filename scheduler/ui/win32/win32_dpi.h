#pragma once
// The density of the screen a window stands on, as Windows tells it. The
// functions for it came with later versions of Windows (and some are
// missing from Wine): each is looked up at run time, with the older way
// where it is missing.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace planora::ui {

// Declares the process aware of each monitor's density (the second form),
// or else of the system's; harmless beside a manifest that declared it.
// Call it before the first window.
void DeclareDpiAwareness();

// The dots per inch of `window`'s screen; of the system's screen for nullptr.
int DpiOf(HWND window);

// The outer size of a window of `style` whose inside is `width` by `height`
// at `dpi`.
SIZE OuterSize(int width, int height, DWORD style, DWORD exStyle, int dpi);

}  // namespace planora::ui
