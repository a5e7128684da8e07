/* What a user does to a window on an X11 display with no window manager
 * (Xvfb), for the idle benches:
 *
 *   x_window close WINDOW_ID  asks the window to close, as its title bar's
 *                             close button would (a WM_DELETE_WINDOW message);
 *                             the scheduler's close rule saves and minimises
 *   x_window unfocus          takes the keyboard focus from every window, as
 *                             working in another program would: the window
 *                             stays shown but is no longer the active one
 *
 * DISPLAY names the display. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  const int closing = argc == 3 && strcmp(argv[1], "close") == 0;
  const int unfocusing = argc == 2 && strcmp(argv[1], "unfocus") == 0;
  if (!closing && !unfocusing) {
    fprintf(stderr, "usage: %s close WINDOW_ID | unfocus\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fputs("cannot open the display\n", stderr);
    return 1;
  }
  if (closing) {
    const Window window = (Window)strtoul(argv[2], NULL, 0);
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
  } else {
    XSetInputFocus(display, None, RevertToNone, CurrentTime);
  }
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}
