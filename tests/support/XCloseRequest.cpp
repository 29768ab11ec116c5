/*
 * Builds the close message by hand and sends it to one window, so no window manager has to be
 * running.
 */
#include "support/XCloseRequest.h"

#include <X11/Xlib.h>

namespace tarvo_test {

bool SendCloseRequest(Display* display, unsigned long window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    const bool sent = XSendEvent(display, window, False, NoEventMask, &e) != 0;
    XSync(display, False);
    return sent;
}

} // namespace tarvo_test
