#pragma once

// Which swap-control extension of the current GLX context sets the swap interval.
enum ESwapControl : int {
    kSwapControlNone = 0,
    kSwapControlEXT = 1,  // per drawable, 0 allowed
    kSwapControlMESA = 2, // 0 allowed
    kSwapControlSGI = 3,  // 1 and above only
};

// The best extension the GLX extension string lists (null or empty: none). An entry point
// found by name proves nothing: the loader hands one out for every name it is asked about.
ESwapControl ChooseSwapControl(const char* glxExtensions);

// Sets the swap interval of the current context and drawable when the context's GLX
// extensions allow it; false (silently) when they do not. With only the SGI extension, turning
// the interval off is not possible and leaves it as it is.
bool SetCurrentSwapInterval(bool on);
