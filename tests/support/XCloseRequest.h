#pragma once

struct _XDisplay;

namespace tarvo_test {

// A window manager's close button: WM_PROTOCOLS with WM_DELETE_WINDOW sent to the window on
// this connection, and synced.
bool SendCloseRequest(_XDisplay* display, unsigned long window);

} // namespace tarvo_test
