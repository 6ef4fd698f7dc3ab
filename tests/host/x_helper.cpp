// Small X requests for the end-to-end test, which runs on Xvfb without a
// window manager:
//   x_helper close WINDOW               asks the window to close, as a window
//                                       manager would (WM_DELETE_WINDOW)
//   x_helper key WINDOW KEYCODE press|release
//                                       sends one key event of that keycode
//                                       (xdotool adds left shift to a right
//                                       shift press; this sends only the key)
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

int close_window(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    return 0;
}

int send_key(Display* display, Window window, unsigned keycode, bool press) {
    XEvent event{};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.keycode = keycode;
    event.xkey.same_screen = True;
    XSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool close = argc == 3 && strcmp(argv[1], "close") == 0;
    const bool key = argc == 5 && strcmp(argv[1], "key") == 0;
    if (!close && !key) {
        fprintf(stderr, "usage: x_helper close WINDOW | x_helper key WINDOW KEYCODE press|release\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "x_helper: no display\n");
        return 1;
    }
    const Window window = strtoul(argv[2], nullptr, 0);
    const int result = close ? close_window(display, window)
                             : send_key(display, window, static_cast<unsigned>(strtoul(argv[3], nullptr, 0)),
                                        strcmp(argv[4], "press") == 0);
    XFlush(display);
    XCloseDisplay(display);
    return result;
}
