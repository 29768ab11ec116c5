/*
 * Owns the game's X11 window with its OpenGL context and turns X events into calls on the window
 * input. Create opens the shared display connection, makes context and window, sets the window
 * manager's properties, maps the window and then builds the render device. PumpEvents drains the
 * queue into HandleEvent, which sends keys, buttons, focus and size changes to their handlers.
 * Destroy undoes it all but keeps the connection for the next window. Once m_WindowGone is set,
 * requests that name the window are held back, because its id is no longer valid.
 */
#include "app/X11Window.h"

#include "app/WindowInput.h"
#include "app/X11Keys.h"
#include "console/KeyBindings.h"
#include "console/Settings.h"
#include "core/File.h"
#include "core/Log.h"
#include "render/TargaIO.h"
#include "render/gl/GLRenderDevice.h"

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The minimum size is a hint to the window manager; sizes asked for by the program are not clamped
// to it.
constexpr int kMinWidth = 800;
constexpr int kMinHeight = 600;
// A windowed game leaves this much of the screen free, half on each side.
constexpr int kWindowedMargin = 100;
constexpr const wchar_t* kIconFile = L"Textures/nemocyte_small2.tga";
// StructureNotifyMask brings the map, resize and destroy events. Client messages, such as the
// close request, arrive without being selected.
constexpr long kEventMask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            StructureNotifyMask | FocusChangeMask;

// The window whose game is told when the display goes away (the last one created).
IWindowInput* g_LostDisplayInput = nullptr;

// Accepts null and treats it as an empty text.
CWideString Widen(const char* text) { return NarrowToWideString(text ? text : "", kConvertUser); }

// Protocol errors are the game's bugs or a server's refusal: logged, never fatal (Xlib's own
// handler would end the process).
int LogXError(Display* display, XErrorEvent* error)
{
    // XGetErrorText fills a buffer of the given size, so a long server message is cut rather than
    // overrun.
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    LogError(L"X error: %ls (request %d.%d, resource 0x%lx)", Widen(text).CStr(), error->request_code,
             error->minor_code, error->resourceid);
    return 0;
}

// The server went away (killed, or the connection broke). Xlib cannot go on with this display
// and ends the process when this returns, so the progress is saved first and the log closed.
int OnXConnectionLost(Display* display)
{
    LogError(L"The connection to the X display %ls was lost: saving progress and ending the game.",
             Widen(display ? DisplayString(display) : nullptr).CStr());
    if (g_LostDisplayInput)
        g_LostDisplayInput->OnDisplayLost();
    LogPrint(L"App exiting -- bye!");
    DestroyLog();
    // _exit runs no exit handlers or static destructors, which could still reach for the dead
    // display. It flushes nothing either, so the log has to be closed before it.
    _exit(1);
}

// One connection for the whole run, kept while windows come and go: a server with no other
// client resets itself when the last connection closes, and a window re-created at that moment
// would find its new connection refused. Made again when DISPLAY names another server.
struct SharedDisplay {
    Display* m_Display = nullptr;
    std::string m_Name;
};

// The connection is a function-local static, made at first use. Nothing closes it when a window
// goes.
SharedDisplay& GetSharedDisplay()
{
    static SharedDisplay s_Shared;
    return s_Shared;
}

void CloseSharedDisplay()
{
    SharedDisplay& shared = GetSharedDisplay();
    if (shared.m_Display)
        XCloseDisplay(shared.m_Display);
    shared.m_Display = nullptr;
    shared.m_Name.clear();
}

// Returns the open connection while DISPLAY still has the value it was opened with; unset and
// empty count as the same. Otherwise the old connection is closed first, so no window may be using
// it by then. A failed opening leaves null, and the next call tries again.
Display* AcquireDisplay()
{
    SharedDisplay& shared = GetSharedDisplay();
    const char* name = std::getenv("DISPLAY");
    const std::string wanted = name ? name : "";
    if (shared.m_Display && shared.m_Name == wanted)
        return shared.m_Display;
    CloseSharedDisplay();
    // A null name makes Xlib read DISPLAY itself, the same value that is remembered below.
    shared.m_Display = XOpenDisplay(nullptr);
    shared.m_Name = wanted;
    return shared.m_Display;
}

// The handlers are global to the process, not tied to a display, so installing them once also
// covers later connections.
void InstallErrorHandlers()
{
    static bool s_Installed = false;
    if (s_Installed)
        return;
    s_Installed = true;
    XSetErrorHandler(LogXError);
    XSetIOErrorHandler(OnXConnectionLost);
    // A write to a server that went away must fail (and reach the handler above), not end the
    // process on the spot with nothing saved.
    std::signal(SIGPIPE, SIG_IGN);
}

// The visual: 8 bits a channel where the display has it, else the plainest RGBA double buffer.
XVisualInfo* ChooseVisual(Display* display)
{
    const int screen = DefaultScreen(display);
    // The sizes are minimums. A depth size of 0 asks for no depth buffer. The visual returned
    // belongs to the caller, who frees it with XFree.
    int eightBits[] = {
        GLX_RGBA, GLX_DEPTH_SIZE, 0, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    if (XVisualInfo* visual = glXChooseVisual(display, screen, eightBits))
        return visual;
    int plain[] = {GLX_RGBA, GLX_DEPTH_SIZE, 0, GLX_DOUBLEBUFFER, None};
    return glXChooseVisual(display, screen, plain);
}

// An 8-bit value placed in a visual's channel mask (its bits run together).
unsigned long PlaceChannel(uint8_t value, unsigned long mask)
{
    // An empty mask has no lowest bit: the shift would be as wide as the type, which is undefined.
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // Narrow channels keep the high bits. For mask 0xF800 the shift is 11 with 5 bits, so 255
    // becomes 31 and lands as 0xF800; for mask 0xFF00, 0x80 lands as 0x8000.
    const unsigned long scaled =
        bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : static_cast<unsigned long>(value) >> (8 - bits);
    return (scaled << shift) & mask;
}

} // namespace

CX11Window::CX11Window(IWindowInput& input) : m_Input(input) {}

CX11Window::~CX11Window() { Destroy(); }

// Both sizes count or neither does: 1280 by 0 clears the request, and 0 in m_RequestedWidth means
// that no size was asked for. It takes effect at the next Create and survives Destroy.
void CX11Window::SetRequestedSize(int width, int height)
{
    m_RequestedWidth = width > 0 && height > 0 ? width : 0;
    m_RequestedHeight = width > 0 && height > 0 ? height : 0;
}

// May be called again to change mode, since it begins by destroying the old window. A failure can
// leave a display, context or window behind in the fields; the next Destroy, also run by the
// destructor, releases them.
bool CX11Window::Create(const CWideString& title, bool fullscreen, int /*argc*/, char** /*argv*/)
{
    Destroy();
    if (!OpenDisplay())
        return false;
    // Set before the window exists, so that a connection lost during creation still saves the
    // progress.
    g_LostDisplayInput = &m_Input;
    if (!CreateContextAndWindow(title, fullscreen))
        return false;

    XMapWindow(m_Display, m_Window);
    // The fullscreen request is a message about a mapped window, so it follows the mapping. A
    // plain window is moved again here because a window manager may have placed it elsewhere while
    // mapping it.
    if (fullscreen)
        SetFullscreenState(true);
    else if (!m_RequestedWidth)
        XMoveWindow(m_Display, m_Window, kWindowedMargin / 2, kWindowedMargin / 2);
    XFlush(m_Display);

    XWindowAttributes attributes{};
    // Asks the server for the real size, which the window manager may have changed from the
    // requested one. The call waits for the answer.
    XGetWindowAttributes(m_Display, m_Window, &attributes);
    LogPrint(L"Using %ls mode: %d x %d", fullscreen ? L"fullscreen" : L"windowed", attributes.width, attributes.height);
    // Needs the context that CreateContextAndWindow made current.
    MakeRenderDevice(attributes.width, attributes.height);
    m_Fullscreen = fullscreen;
    return true;
}

bool CX11Window::OpenDisplay()
{
    const char* name = std::getenv("DISPLAY");
    m_Display = AcquireDisplay();
    if (!m_Display) {
        LogError(
            L"Couldn't open the X display %ls: the game needs an X server (is DISPLAY set and the server running?)",
            name && name[0] ? Widen(name).CStr() : L"(DISPLAY is not set)");
        return false;
    }
    InstallErrorHandlers();
    int errorBase = 0, eventBase = 0;
    // Checked before any other GLX call, as those need the extension on the server.
    if (!glXQueryExtension(m_Display, &errorBase, &eventBase)) {
        LogError(L"The X display %ls has no GLX extension: OpenGL cannot draw there",
                 Widen(DisplayString(m_Display)).CStr());
        return false;
    }
    // A held key repeats its presses without releases in between, so that a release binding
    // fires once, when the key really goes up.
    Bool supported = False;
    if (!XkbSetDetectableAutoRepeat(m_Display, True, &supported) || !supported)
        LogWarning(L"The X server cannot report held keys without repeated releases");
    return true;
}

// Makes the context before the window, because the window must be created with the same visual.
// The visual is freed on each way out, while whatever else was made stays in the fields for
// Destroy.
bool CX11Window::CreateContextAndWindow(const CWideString& title, bool fullscreen)
{
    XVisualInfo* visual = ChooseVisual(m_Display);
    if (!visual) {
        LogError(L"Couldn't create the window: the X display has no double-buffered RGBA visual for OpenGL");
        return false;
    }
    // In a TrueColor visual the pixel bits are the colour itself, so the colormap made below needs
    // no cells allocated.
    if (visual->c_class != TrueColor) {
        LogError(L"Couldn't create the window: the OpenGL visual 0x%lx is not TrueColor", visual->visualid);
        XFree(visual);
        return false;
    }
    // The last argument asks for direct rendering; GLX may still give an indirect context.
    m_Context = glXCreateContext(m_Display, visual, nullptr, True);
    if (!m_Context) {
        LogError(L"Couldn't create the window: no OpenGL context for visual 0x%lx", visual->visualid);
        XFree(visual);
        return false;
    }

    const int screen = DefaultScreen(m_Display);
    int x = 0, y = 0;
    int width = DisplayWidth(m_Display, screen), height = DisplayHeight(m_Display, screen);
    // A requested size wins even in fullscreen mode. Without one, a window on a 1920 by 1080
    // screen is 1820 by 980 at (50, 50), and the lower bound of 1 keeps a tiny screen from giving
    // a size X refuses.
    if (m_RequestedWidth) {
        width = m_RequestedWidth;
        height = m_RequestedHeight;
    } else if (!fullscreen) {
        x = y = kWindowedMargin / 2;
        width = std::max(1, width - kWindowedMargin);
        height = std::max(1, height - kWindowedMargin);
    }

    const Window root = RootWindow(m_Display, visual->screen);
    m_Colormap = XCreateColormap(m_Display, root, visual->visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    // A window whose visual differs from its parent's needs its own border pixel and colormap;
    // inheriting the parent's would be refused with a BadMatch error.
    attributes.border_pixel = 0;
    attributes.colormap = m_Colormap;
    attributes.event_mask = kEventMask;
    m_Window = XCreateWindow(m_Display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                             visual->depth, InputOutput, visual->visual,
                             CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    XFree(visual);
    if (!m_Window) {
        LogError(L"Couldn't create the window (%d x %d)", width, height);
        return false;
    }

    SetWindowManagerProperties(title, x, y, width, height, fullscreen);

    if (!glXMakeCurrent(m_Display, m_Window, m_Context)) {
        LogError(L"Couldn't create the window: its OpenGL context cannot be made current");
        // Destroyed and cleared here, so that the later Destroy does not free the context a second
        // time. The window and colormap are left to it.
        glXDestroyContext(m_Display, m_Context);
        m_Context = nullptr;
        return false;
    }
    m_ContextCurrent = true;
    return true;
}

// Called before the window is mapped, since window managers read these properties as it maps. Each
// hint structure is optional: one that could not be allocated is left out.
void CX11Window::SetWindowManagerProperties(const CWideString& title, int x, int y, int width, int height,
                                            bool fullscreen)
{
    XWMHints* wmHints = XAllocWMHints();
    XSizeHints* sizeHints = XAllocSizeHints();
    XClassHint* classHint = XAllocClassHint();
    if (wmHints) {
        wmHints->flags = InputHint | StateHint;
        wmHints->input = True;
        wmHints->initial_state = NormalState;
        SetIcon();
        // The icon is offered only when both picture and mask were made; the flags tell the window
        // manager which fields to read.
        if (m_IconPixmap && m_IconMask) {
            wmHints->flags |= IconPixmapHint | IconMaskHint;
            wmHints->icon_pixmap = m_IconPixmap;
            wmHints->icon_mask = m_IconMask;
        }
    }
    if (sizeHints) {
        sizeHints->flags = PMinSize | PPosition | PSize;
        sizeHints->min_width = kMinWidth;
        sizeHints->min_height = kMinHeight;
        sizeHints->x = x;
        sizeHints->y = y;
        sizeHints->width = width;
        sizeHints->height = height;
    }
    // Writable arrays, because the class hint takes plain char pointers. They must live until
    // XSetWMProperties has copied them.
    char resName[] = "tarvo", resClass[] = "Tarvo";
    if (classHint) {
        classHint->res_name = resName;
        classHint->res_class = resClass;
    }
    std::string narrowTitle = WideToNarrowString(title.CStr(), kConvertUser);
    char* titleList[] = {narrowTitle.data()};
    XTextProperty name{};
    const bool haveName = XStringListToTextProperty(titleList, 1, &name) != 0;
    XSetWMProperties(m_Display, m_Window, haveName ? &name : nullptr, haveName ? &name : nullptr, nullptr, 0, sizeHints,
                     wmHints, classHint);
    if (haveName)
        XFree(name.value);
    XFree(classHint);
    XFree(sizeHints);
    XFree(wmHints);

    // With this protocol registered, the close button sends a client message that HandleEvent
    // reports as a close request. Without it a window manager would typically cut the connection.
    m_DeleteWindowAtom = XInternAtom(m_Display, "WM_DELETE_WINDOW", False);
    Atom protocols[] = {m_DeleteWindowAtom};
    XSetWMProtocols(m_Display, m_Window, protocols, 1);
    // Interned (not only looked up): a window manager started later, or one that reads the state
    // when the window maps, finds the request waiting.
    m_NetWmStateAtom = XInternAtom(m_Display, "_NET_WM_STATE", False);
    m_FullscreenAtom = XInternAtom(m_Display, "_NET_WM_STATE_FULLSCREEN", False);
    if (fullscreen) {
        // A window manager reads the state of a window as it maps: set it before, as well as
        // asking once mapped. Format-32 property data are arrays of long.
        long state[] = {static_cast<long>(m_FullscreenAtom)};
        XChangeProperty(m_Display, m_Window, m_NetWmStateAtom, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(state), 1);
    }
}

// Builds the icon as a colour pixmap in the screen's default visual plus a one-bit mask. On an
// early return both stay 0 and the window simply has no icon.
void CX11Window::SetIcon()
{
    if (!FileExists(kIconFile, false))
        return; // no picture yet: no icon, and nothing to say
    CImageIO_Targa reader;
    CSmartPtr<CImage> image = reader.ReadImage(kIconFile, false);
    if (image.IsNull() || image->GetFormat() != PF_RGBA8888)
        return;
    const int w = image->GetWidth(), h = image->GetHeight();
    const int screen = DefaultScreen(m_Display);
    Visual* visual = DefaultVisual(m_Display, screen);
    const int depth = DefaultDepth(m_Display, screen);
    // The window manager draws the icon in the default visual, and the conversion below is written
    // for 24-bit direct colour.
    if (depth != 24 || visual->c_class != TrueColor)
        return;
    // Created without pixels: a line length of 0 lets Xlib work out bytes_per_line for 32-bit
    // padding, and the buffer is then allocated from that.
    XImage* colours = XCreateImage(m_Display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                   static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (!colours)
        return;
    // Has to come from the C allocator, since XDestroyImage releases it with free.
    colours->data =
        static_cast<char*>(std::calloc(static_cast<size_t>(colours->bytes_per_line) * static_cast<size_t>(h), 1));
    // Mask rows are padded to whole bytes: a width of 33 takes 5 bytes.
    const int maskStride = (w + 7) / 8;
    std::vector<char> mask(static_cast<size_t>(maskStride) * static_cast<size_t>(h), 0);
    const uint8_t* pixels = image->GetPixels();
    for (int row = 0; row < h && colours->data; ++row) {
        // Pictures keep their bottom row first; X images start at the top.
        const uint8_t* p = pixels + static_cast<size_t>(h - 1 - row) * static_cast<size_t>(w) * 4;
        for (int col = 0; col < w; ++col, p += 4) {
            const unsigned long value = PlaceChannel(p[0], visual->red_mask) | PlaceChannel(p[1], visual->green_mask) |
                                        PlaceChannel(p[2], visual->blue_mask);
            XPutPixel(colours, col, row, value);
            // Alpha becomes a hard edge at one half. Column 10 sets bit 2 of byte 1 in its row.
            if (p[3] >= 128) // least significant bit first
                mask[static_cast<size_t>(row * maskStride + col / 8)] |= static_cast<char>(1 << (col % 8));
        }
    }
    if (colours->data) {
        const Window root = RootWindow(m_Display, screen);
        m_IconPixmap = XCreatePixmap(m_Display, root, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                     static_cast<unsigned>(depth));
        GC gc = XCreateGC(m_Display, m_IconPixmap, 0, nullptr);
        XPutImage(m_Display, m_IconPixmap, gc, colours, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XFreeGC(m_Display, gc);
        m_IconMask =
            XCreateBitmapFromData(m_Display, root, mask.data(), static_cast<unsigned>(w), static_cast<unsigned>(h));
    }
    XDestroyImage(colours); // frees the pixel buffer too
}

// Replaces the global render device with one for the current context. m_MadeDevice records this,
// so that Destroy shuts down a device only when this window installed one.
void CX11Window::MakeRenderDevice(int width, int height)
{
    SetRenderDevice(std::make_unique<GLRenderDevice>());
    m_MadeDevice = true;
    const bool vsync = g_VsyncVar.GetBool();
    LogPrint(L"%ls vsync", vsync ? L"Using" : L"Not using");
    GetRenderDevice()->Init(width, height, 32, false, vsync);
    Resize(width, height);
    // Keys held while an earlier window went away will not report their release here, so they are
    // let go now.
    m_Input.ReleaseAllKeys();
}

// Compares the device's own view size before and after, not the arguments, so a configure event
// for a mere move or a repeated size reports nothing. Without a device there is nothing to compare
// with, and the change is reported as it is.
void CX11Window::Resize(int width, int height)
{
    IRenderDevice* device = GetRenderDevice();
    if (!device) {
        m_Input.OnWindowResized();
        return;
    }
    int oldWidth = 0, oldHeight = 0, newWidth = 0, newHeight = 0;
    device->GetViewSize(oldWidth, oldHeight);
    device->SetViewSize(width, height);
    device->GetViewSize(newWidth, newHeight);
    if (newWidth != oldWidth || newHeight != oldHeight)
        m_Input.OnWindowResized();
}

void CX11Window::ResizeClient(int width, int height)
{
    if (!m_Display || !m_Window || m_WindowGone || width <= 0 || height <= 0)
        return;
    XResizeWindow(m_Display, m_Window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Waits until the server has processed the request. The size is then applied at once instead
    // of at the next pump, and a later configure event with the same size changes nothing.
    XSync(m_Display, False);
    Resize(width, height);
}

void CX11Window::PumpEvents()
{
    if (!m_Display)
        return;
    // A window destroyed from outside is gone before the events queued ahead of its end are
    // handled: none of them may use it any more.
    XEvent destroyed;
    // XPending also reads what has arrived into the queue, which the search then takes the destroy
    // event from, out of order. Handling it sets m_WindowGone before the older events are looked
    // at.
    if (m_Window && !m_WindowGone && XPending(m_Display) > 0 &&
        XCheckTypedWindowEvent(m_Display, m_Window, DestroyNotify, &destroyed))
        HandleEvent(destroyed);
    // Runs until the queue is empty, including events that arrive during the loop.
    while (XPending(m_Display) > 0) {
        XEvent event;
        XNextEvent(m_Display, &event);
        HandleEvent(event);
    }
}

void CX11Window::HandleEvent(XEvent& event)
{
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        HandleKey(event, event.type == KeyPress);
        break;
    case ButtonPress:
    case ButtonRelease:
        HandleButton(event, event.type == ButtonPress);
        break;
    case MotionNotify:
        m_Input.OnPointerMove(event.xmotion.x, event.xmotion.y);
        break;
    case MapNotify: {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        // X sends no motion event until the pointer moves, so its position is asked for when the
        // window appears. The query fails if the pointer is on another screen.
        if (m_Window && !m_WindowGone &&
            XQueryPointer(m_Display, m_Window, &root, &child, &rootX, &rootY, &x, &y, &mask))
            m_Input.OnPointerMove(x, y);
        break;
    }
    case FocusIn:
    case FocusOut:
        HandleFocus(event, event.type == FocusIn);
        break;
    case ConfigureNotify:
        if (event.xconfigure.window == m_Window)
            Resize(event.xconfigure.width, event.xconfigure.height);
        break;
    case ClientMessage:
        // The message carries its protocol atom in the first long, which is meaningful only for
        // format 32.
        if (event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) == m_DeleteWindowAtom)
            m_Input.OnWindowClosed();
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == m_Window) {
            // Marks the id as dead before the game hears of the close, so nothing it calls in
            // response uses the window.
            m_WindowGone = true;
            m_Input.OnWindowClosed();
        }
        break;
    default:
        break;
    }
}

// Presses and releases both skip the splash, even for keys the game has no code for. Index 0 looks
// the symbol up without modifiers, so Shift with A still gives 97, and a release matches its press
// when Shift changed in between.
void CX11Window::HandleKey(XEvent& event, bool pressed)
{
    m_Input.SkipSplash();
    const int code = TranslateKeySym(XLookupKeysym(&event.xkey, 0));
    if (code >= 0)
        m_Input.OnKey(code, pressed);
}

void CX11Window::HandleButton(XEvent& event, bool pressed)
{
    const unsigned button = event.xbutton.button;
    const int code = TranslateButton(button);
    if (code < 0)
        return;
    // The position goes first, so that a menu tests the press against the place of the click and
    // not the last motion event.
    m_Input.OnPointerMove(event.xbutton.x, event.xbutton.y);
    if (!pressed) {
        if (code == kKeyMouse1)
            m_Input.OnPointerUp();
        // The release reaches the bindings even when the press was consumed by OnPointerDown.
        m_Input.OnKey(code, false);
        return;
    }
    // The wheel moves on under a splash; a click skips it.
    if (button <= 3)
        m_Input.SkipSplash();
    // OnPointerDown is asked first; when it consumes the left press, the binding is not fired.
    if (code == kKeyMouse1 && m_Input.OnPointerDown())
        return;
    m_Input.OnKey(code, true);
}

void CX11Window::HandleFocus(XEvent& event, bool gained)
{
    // A grab (a window manager's key or menu) moves focus for a moment, and the pointer moving
    // over the window moves it when nobody set it: neither is the player leaving the game, and
    // a fullscreen window would minimise itself at each.
    const int mode = event.xfocus.mode, detail = event.xfocus.detail;
    if (mode == NotifyGrab || mode == NotifyUngrab || detail == NotifyInferior || detail == NotifyPointer)
        return;
    // m_HasFocus filters repeated events, so the game hears only real changes. The window is
    // restored before the game is told.
    if (gained && !m_HasFocus) {
        SetMinimized(false);
        m_Input.OnFocusChanged(true);
        m_HasFocus = true;
    } else if (!gained && m_HasFocus) {
        m_Input.OnFocusChanged(false);
        // The releases of held keys will go to another window, so they are made up here or the
        // keys would stay down.
        m_Input.ReleaseAllKeys();
        SetMinimized(true);
        m_HasFocus = false;
    }
}

void CX11Window::SetCursorVisible(bool visible)
{
    if (visible)
        ShowCursor();
    else
        HideCursor();
}

// Core X has no call to hide the pointer, so the window gets a cursor with an empty mask. It is
// made once, at the first hiding, and kept until Destroy.
void CX11Window::HideCursor()
{
    if (!m_Display || !m_Window || m_WindowGone)
        return;
    if (!m_InvisibleCursor) {
        static const char kBlank[8] = {};
        const Pixmap blank = XCreateBitmapFromData(m_Display, m_Window, kBlank, 8, 8);
        XColor black{};
        m_InvisibleCursor = XCreatePixmapCursor(m_Display, blank, blank, &black, &black, 0, 0);
        // The server allows the pixmap to be freed as soon as the cursor has been made from it.
        XFreePixmap(m_Display, blank);
    }
    XDefineCursor(m_Display, m_Window, m_InvisibleCursor);
}

void CX11Window::ShowCursor()
{
    // Without a cursor of its own the window shows its parent's.
    if (m_Display && m_Window && !m_WindowGone)
        XUndefineCursor(m_Display, m_Window);
}

// Sends the window manager's standard state request to the root window: 1 adds the state and 0
// removes it, the atom names it, and the last 0 says there is no second state. It is a request, so
// nothing is known here about the outcome.
void CX11Window::SetFullscreenState(bool on)
{
    if (!m_Display || !m_Window || m_WindowGone || !m_FullscreenAtom || !m_NetWmStateAtom)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_Window;
    event.xclient.message_type = m_NetWmStateAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;
    event.xclient.data.l[1] = static_cast<long>(m_FullscreenAtom);
    event.xclient.data.l[2] = 0;
    // The two substructure masks are what deliver the event to the window manager, which selects
    // them on the root window.
    XSendEvent(m_Display, DefaultRootWindow(m_Display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(m_Display);
}

// Does nothing for a windowed game, which stays visible when it loses focus. Fullscreen is left
// before iconifying and asked for again only after mapping, as the state message is meant for a
// mapped window.
void CX11Window::SetMinimized(bool minimize)
{
    if (!m_Fullscreen || !m_Display || !m_Window || m_WindowGone)
        return;
    if (minimize) {
        SetFullscreenState(false);
        XIconifyWindow(m_Display, m_Window, DefaultScreen(m_Display));
    } else {
        XMapWindow(m_Display, m_Window);
        SetFullscreenState(true);
    }
}

void CX11Window::SwapBuffers()
{
    if (m_Display && m_Window && m_ContextCurrent && !m_WindowGone)
        glXSwapBuffers(m_Display, m_Window);
}

// Safe to repeat, since ClearFields leaves no handle behind. The order matters: the render device
// shuts down while its context is still current, and the context is released before it is
// destroyed.
void CX11Window::Destroy()
{
    if (!m_Display) {
        ClearFields();
        return;
    }
    if (m_MadeDevice)
        if (IRenderDevice* device = GetRenderDevice())
            device->Shutdown();
    if (m_Context) {
        // GLX puts off destroying a context that is still current, so it is detached first.
        if (m_ContextCurrent)
            glXMakeCurrent(m_Display, None, nullptr);
        glXDestroyContext(m_Display, m_Context);
    }
    // A window destroyed from outside has no valid id left. The cursor, pixmaps and colormap below
    // are separate server resources and are freed in either case.
    if (m_Window && !m_WindowGone) {
        XUngrabKeyboard(m_Display, CurrentTime);
        if (m_Fullscreen)
            SetFullscreenState(false);
        XDestroyWindow(m_Display, m_Window);
    }
    if (m_InvisibleCursor)
        XFreeCursor(m_Display, m_InvisibleCursor);
    if (m_IconPixmap)
        XFreePixmap(m_Display, m_IconPixmap);
    if (m_IconMask)
        XFreePixmap(m_Display, m_IconMask);
    if (m_Colormap)
        XFreeColormap(m_Display, m_Colormap);
    // Errors of the requests above arrive (and are logged) while the handler is still ours.
    XSync(m_Display, False);
    // Cleared only if it still points at this window's input, since a window created later may
    // have taken it over.
    if (g_LostDisplayInput == &m_Input)
        g_LostDisplayInput = nullptr;
    ClearFields();
}

// With the display and window empty, the guards in the other methods turn them into no-ops. The
// shared connection stays open, and the requested size is kept for the next Create.
void CX11Window::ClearFields()
{
    m_Display = nullptr;
    m_Window = 0;
    m_Context = nullptr;
    m_Fullscreen = false;
    m_HasFocus = false;
    m_Colormap = 0;
    m_InvisibleCursor = 0;
    m_IconPixmap = 0;
    m_IconMask = 0;
    m_ContextCurrent = false;
    m_MadeDevice = false;
    m_WindowGone = false;
    m_DeleteWindowAtom = 0;
    m_NetWmStateAtom = 0;
    m_FullscreenAtom = 0;
}
