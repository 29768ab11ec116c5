/*
 * Turns waiting for the vertical blank on or off through whichever GLX extension is listed for the
 * current display. SetCurrentSwapInterval gets the extension string, ChooseSwapControl picks one
 * by whole-name match, and the entry point is then looked up by name and called.
 */
#include "render/gl/GLSwapInterval.h"

#include <GL/glx.h>

#include <cstring>

namespace {

// Whole names only: "GLX_EXT_swap_control" must not match "GLX_EXT_swap_control_tear".
bool ListsExtension(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        // The test against the start comes first, since p[-1] would otherwise read before the
        // string.
        const bool startsWord = p == list || p[-1] == ' ';
        const bool endsWord = p[length] == ' ' || p[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

using SwapIntervalEXT = void (*)(Display*, GLXDrawable, int);
using SwapIntervalInt = int (*)(int);

template <typename F>
F Lookup(const char* name)
{
    return reinterpret_cast<F>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

} // namespace

ESwapControl ChooseSwapControl(const char* glxExtensions)
{
    if (!glxExtensions)
        return kSwapControlNone;
    // The order is the preference: EXT names its drawable and accepts 0, MESA accepts 0, SGI does
    // neither.
    if (ListsExtension(glxExtensions, "GLX_EXT_swap_control"))
        return kSwapControlEXT;
    if (ListsExtension(glxExtensions, "GLX_MESA_swap_control"))
        return kSwapControlMESA;
    if (ListsExtension(glxExtensions, "GLX_SGI_swap_control"))
        return kSwapControlSGI;
    return kSwapControlNone;
}

bool SetCurrentSwapInterval(bool on)
{
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable)
        return false;
    const int interval = on ? 1 : 0;
    switch (ChooseSwapControl(glXQueryExtensionsString(display, DefaultScreen(display)))) {
    case kSwapControlEXT:
        if (auto f = Lookup<SwapIntervalEXT>("glXSwapIntervalEXT")) {
            // This entry point returns nothing, so true means only that it was called.
            f(display, drawable, interval);
            return true;
        }
        return false;
    case kSwapControlMESA:
        if (auto f = Lookup<SwapIntervalInt>("glXSwapIntervalMESA"))
            return f(interval) == 0;
        return false;
    case kSwapControlSGI:
        // SGI rejects an interval of 0, so the call is not even tried.
        if (!on)
            return false;
        if (auto f = Lookup<SwapIntervalInt>("glXSwapIntervalSGI"))
            return f(interval) == 0;
        return false;
    case kSwapControlNone:
        break;
    }
    return false;
}
