// What the tools and tests do to the program's window from outside, as a
// window manager would.
#pragma once

#include <X11/Xlib.h>

// The window titled title anywhere below the root window, or 0.
Window FindWindowByTitle(Display* display, const char* title);

// The WM_DELETE_WINDOW message a window manager sends when the user closes a
// window that takes part in that protocol.
void SendDeleteWindow(Display* display, Window window);
