// Closes a window the way a click on its close box does, once it has drawn
// something: waits for a window with the given title on $DISPLAY to show a
// pixel other than black, then sends it the window manager's WM_DELETE_WINDOW
// message. Works without a window manager, as under Xvfb.
//
// Usage: close_window TITLE [SECONDS]   (waits at most SECONDS, default 30)
// Ends with 0 once the message is sent, 1 when no such frame appeared.

#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "x_window.h"

namespace {

// Reads the part of the window that lies on the screen: a window placed by
// the program itself, without a window manager, may start off its edge.
bool HasDrawn(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) ||
      attributes.map_state != IsViewable) {
    return false;
  }
  int left, top;
  Window child;
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &left, &top, &child);
  const int x0 = left < 0 ? -left : 0, y0 = top < 0 ? -top : 0;
  const int width = std::min(attributes.width, WidthOfScreen(attributes.screen) - left) - x0;
  const int height = std::min(attributes.height, HeightOfScreen(attributes.screen) - top) - y0;
  if (width <= 0 || height <= 0) return false;
  XImage* image = XGetImage(display, window, x0, y0, width, height, AllPlanes, ZPixmap);
  if (!image) return false;
  bool drawn = false;
  for (int y = 0; y < height && !drawn; ++y) {
    for (int x = 0; x < width && !drawn; ++x) drawn = XGetPixel(image, x, y) != 0;
  }
  XDestroyImage(image);
  return drawn;
}

// The window may go away between two requests; that only means another try.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int tries = 10 * (argc > 2 ? std::atoi(argv[2]) : 30);
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 2;
  XSetErrorHandler(IgnoreError);
  int status = 1;
  for (int i = 0; i < tries && status != 0; ++i) {
    const Window window = FindWindowByTitle(display, argv[1]);
    if (window && HasDrawn(display, window)) {
      SendDeleteWindow(display, window);
      status = 0;
    } else {
      usleep(100000);
    }
  }
  XCloseDisplay(display);
  return status;
}
