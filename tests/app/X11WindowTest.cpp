// The game's X11 window on a real X server: creating and destroying it, its failures, and the
// events it turns into the game's input, sent to it by a second client.
#include "app/X11Window.h"
#include "app/WindowInput.h"
#include "console/KeyBindings.h"
#include "render/RenderDevice.h"
#include "support/TestSupport.h"
#include "support/XCloseRequest.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace tarvo_test;

namespace {

// Every call of the window on the game, as a short line.
class CRecordingInput : public IWindowInput {
public:
    void OnKey(int code, bool pressed) override { Add((pressed ? "down " : "up ") + std::to_string(code)); }
    void ReleaseAllKeys() override { Add("release all"); }
    void OnPointerMove(int x, int y) override { Add("move " + std::to_string(x) + " " + std::to_string(y)); }
    // The press is recorded whatever the answer, so a test can see that the pointer was offered it
    // even when m_ConsumePresses makes it stop here.
    bool OnPointerDown() override
    {
        Add("pointer down");
        return m_ConsumePresses;
    }
    void OnPointerUp() override { Add("pointer up"); }
    void OnFocusChanged(bool gained) override { Add(gained ? "focus in" : "focus out"); }
    void OnWindowResized() override { Add("resized"); }
    void OnWindowClosed() override { Add("closed"); }
    void SkipSplash() override { Add("skip splash"); }

    void Add(const std::string& call) { m_Calls.push_back(call); }
    // Looks for the whole line anywhere in the record, so "down 2" does not match "down 27", and
    // an old call counts until m_Calls is cleared.
    bool Has(const std::string& call) const
    {
        for (const std::string& c : m_Calls)
            if (c == call)
                return true;
        return false;
    }
    std::vector<std::string> m_Calls;
    bool m_ConsumePresses = false;
};

// Sets an environment variable for the scope.
class CScopedEnv {
public:
    CScopedEnv(const char* name, const char* value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        // Being unset and being set to an empty string are different states, so m_Had remembers
        // which one to restore.
        m_Had = old != nullptr;
        // Copied before the change below, because setenv and unsetenv may invalidate the pointer
        // getenv returned.
        if (old)
            m_Old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~CScopedEnv()
    {
        if (m_Had)
            setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name, m_Old;
    bool m_Had = false;
};

// A second client of the same server, which sends events to the game's window as the server
// (or a window manager) would.
class CSender {
public:
    // Connects to the display named by DISPLAY, as the game's window does, but over a connection
    // of its own.
    CSender() : m_Display(XOpenDisplay(nullptr)) {}
    ~CSender()
    {
        if (m_Display)
            XCloseDisplay(m_Display);
    }
    // The event goes to the clients that selected one of the mask's event types on the window.
    // XSync returns only after the server has handled the request, so events sent one after
    // another reach the window's queue in that order.
    void Send(Window window, XEvent event, long mask)
    {
        XSendEvent(m_Display, window, False, mask, &event);
        XSync(m_Display, False);
    }
    void Key(Window window, KeySym sym, bool press)
    {
        XEvent e{};
        e.xkey.type = press ? KeyPress : KeyRelease;
        e.xkey.display = m_Display;
        e.xkey.window = window;
        e.xkey.root = DefaultRootWindow(m_Display);
        e.xkey.same_screen = True;
        // Events carry keycodes, not keysyms. The code is looked up in the server's current
        // keyboard mapping, and the receiver has to translate it back.
        e.xkey.keycode = XKeysymToKeycode(m_Display, sym);
        Send(window, e, press ? KeyPressMask : KeyReleaseMask);
    }
    void Button(Window window, unsigned button, bool press, int x, int y)
    {
        XEvent e{};
        e.xbutton.type = press ? ButtonPress : ButtonRelease;
        e.xbutton.window = window;
        e.xbutton.root = DefaultRootWindow(m_Display);
        e.xbutton.same_screen = True;
        e.xbutton.button = button;
        e.xbutton.x = x;
        e.xbutton.y = y;
        Send(window, e, press ? ButtonPressMask : ButtonReleaseMask);
    }
    // The mode tells a real focus change from one caused by a grab, and the detail tells how the
    // focus moved between windows. The window's filter depends on both, so the tests choose them
    // freely.
    void Focus(Window window, bool in, int mode, int detail)
    {
        XEvent e{};
        e.xfocus.type = in ? FocusIn : FocusOut;
        e.xfocus.window = window;
        e.xfocus.mode = mode;
        e.xfocus.detail = detail;
        Send(window, e, FocusChangeMask);
    }
    void CloseRequest(Window window) { SendCloseRequest(m_Display, window); }
    // Public because one test uses this connection directly to destroy the game's window.
    Display* m_Display;
};

// Pumps the window until the input has seen the call (or a minute has passed, which fails).
bool PumpUntil(CX11Window& window, const CRecordingInput& input, const std::string& call)
{
    // A steady clock, so that a change of the system time can't shorten or stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The record is checked before pumping: a call that is already there returns true at once,
    // without handling further events.
    while (!input.Has(call)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        window.PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// An event the window must ignore leaves nothing; a marker event sent after it proves that the
// window has pumped past it.
std::vector<std::string> CallsUpToMarker(CX11Window& window, CRecordingInput& input, CSender& sender)
{
    // Pause serves as the marker because no test here sends it for its own sake. It is sent last,
    // so its call appears only once the earlier events have been handled.
    sender.Key(window.GetWindow(), XK_Pause, true);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and so can't be used in a
    // function that returns one.
    EXPECT_TRUE(PumpUntil(window, input, "down " + std::to_string(kKeyPause)));
    // The marker's own calls: the splash skip and the key.
    std::vector<std::string> calls(input.m_Calls.begin(), input.m_Calls.end() - 2);
    // Without this the next marker would be found in the old record, and PumpUntil would return
    // before pumping anything.
    input.m_Calls.clear();
    return calls;
}

// Gives each test a freshly created, non-fullscreen window whose start-up calls have already been
// dropped. Members are destroyed in reverse order, so the window goes first, while the input it
// was given, the log and the temporary home still exist.
class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because everything after it, including the sender's own connection, needs an
        // X server.
        TARVO_REQUIRE_DISPLAY();
        ASSERT_TRUE(m_Window.Create(CWideString(L"Tarvo test"), false, 0, nullptr))
            << WideToNarrowString(m_Log.Text().c_str(), kConvertUtf8);
        // What the window reports about itself once mapped (the pointer's place) comes first.
        CSender sender;
        // The result is thrown away on purpose; the call is made for its clearing, so that a
        // test's expected list holds only what the test itself caused.
        CallsUpToMarker(m_Window, m_Input, sender);
    }
    // Runs after a failed ASSERT too, and also after tests that have destroyed the window
    // themselves, so Destroy has to accept being called again.
    void TearDown() override { m_Window.Destroy(); }

    CTempHome m_Home;
    CScopedLogCapture m_Log;
    CRecordingInput m_Input;
    CX11Window m_Window{m_Input};
};

TEST(X11WindowFailure, NoDisplaySaysWhyAndDestroyTouchesNothing)
{
    CTempHome home;
    CScopedLogCapture log;
    CRecordingInput input;
    // Two ways to have no display: DISPLAY unset, and DISPLAY naming a server number on which
    // nothing should be listening. The cast gives both elements the same type, without which the
    // list's type can't be deduced.
    for (const char* display : {static_cast<const char*>(nullptr), ":9731"}) {
        // Declared before the window, so the variable is restored only after the window has gone.
        CScopedEnv env("DISPLAY", display);
        CX11Window window(input);
        EXPECT_FALSE(window.Create(CWideString(L"Tarvo"), false, 0, nullptr));
        EXPECT_TRUE(log.Contains(L"Couldn't open the X display")) << display;
        // Destroy must cope with a window that never came into being, and with a second call
        // straight after the first.
        window.Destroy();
        window.Destroy();
        EXPECT_EQ(window.GetDisplay(), nullptr);
    }
    EXPECT_TRUE(input.m_Calls.empty());
}

TEST_F(X11WindowTest, CreatingAgainLeavesOneDeviceAndRaisesNoXError)
{
    // The order covers both switches, from a window to fullscreen and back again.
    for (bool fullscreen : {true, false, true}) {
        m_Window.Destroy();
        // Kept only for comparing addresses; it is never dereferenced.
        IRenderDevice* before = GetRenderDevice();
        ASSERT_TRUE(m_Window.Create(CWideString(L"Tarvo test"), fullscreen, 0, nullptr));
        EXPECT_NE(GetRenderDevice(), before); // the previous device was replaced, not kept beside
        int w = 0, h = 0;
        GetRenderDevice()->GetViewSize(w, h);
        EXPECT_GE(w, 800);
        EXPECT_GE(h, 600);
        EXPECT_EQ(m_Window.IsFullscreen(), fullscreen);
    }
    // The log has been captured since before the fixture's first Create, so the check for X errors
    // below covers each creation and destruction in this test, this repeated one included.
    m_Window.Destroy();
    m_Window.Destroy();
    EXPECT_FALSE(m_Log.Contains(L"X error")) << WideToNarrowString(m_Log.Text().c_str(), kConvertUtf8);
    EXPECT_TRUE(m_Log.Contains(L"Initializing GLRenderDevice..."));
    EXPECT_TRUE(m_Log.Contains(L"Not using vsync"));
}

TEST_F(X11WindowTest, ProtocolErrorsAreLoggedAndPlayGoesOn)
{
    // Xlib's default error handler would print the error and end the process, so getting past this
    // request at all shows that the window has installed its own.
    XUnmapWindow(m_Window.GetDisplay(), 0x7fffff0); // no such window
    // Errors arrive asynchronously. XSync waits for the server's answer, so the handler has run
    // before the log is read.
    XSync(m_Window.GetDisplay(), False);
    EXPECT_TRUE(m_Log.Contains(L"X error: BadWindow")) << WideToNarrowString(m_Log.Text().c_str(), kConvertUtf8);
    m_Window.PumpEvents();
    m_Window.SwapBuffers();
}

TEST_F(X11WindowTest, HeldKeysRepeatWithoutReleasesAndFullscreenIsAskedBeforeMapping)
{
    // By default X reports a held key as a stream of release and press pairs. With detectable
    // auto-repeat only the presses repeat, and the release comes when the key is really let go.
    Bool detectable = False;
    XkbGetDetectableAutoRepeat(m_Window.GetDisplay(), &detectable);
    EXPECT_TRUE(detectable);

    // The fixture's window is not fullscreen, so it is replaced by one that is.
    m_Window.Destroy();
    ASSERT_TRUE(m_Window.Create(CWideString(L"Tarvo test"), true, 0, nullptr));
    Display* d = m_Window.GetDisplay();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Before mapping, a client asks for fullscreen by writing this property itself; afterwards it
    // has to send the window manager a message instead. The read takes up to 16 items and leaves
    // the property in place.
    ASSERT_EQ(XGetWindowProperty(d, m_Window.GetWindow(), XInternAtom(d, "_NET_WM_STATE", False), 0, 16, False, XA_ATOM,
                                 &type, &format, &count, &after, &data),
              Success);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(format, 32);
    // Format-32 data come back as longs, whatever the size of the atom on the wire.
    EXPECT_EQ(reinterpret_cast<long*>(data)[0], static_cast<long>(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False)));
    XFree(data);
}

TEST_F(X11WindowTest, TheIconComesFromItsPictureWhenThereIsOne)
{
    // The fixture created this window with no picture in the temporary home, so neither icon hint
    // may be set, and the missing picture must not be mentioned in the log.
    Display* d = m_Window.GetDisplay();
    XWMHints* hints = XGetWMHints(d, m_Window.GetWindow());
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->flags & (IconPixmapHint | IconMaskHint), 0L) << "no picture: no icon";
    XFree(hints);
    EXPECT_FALSE(m_Log.Contains(L"nemocyte"));

    // 2 x 1 pixels, stored blue-green-red-alpha: opaque red on the left, a transparent green.
    std::filesystem::create_directories(m_Home.UserDir() + "Textures");
    // An 18-byte TGA header: type 2 is uncompressed true colour, then come the low bytes of width
    // 2 and height 1, 32 bits a pixel, and 8 of those bits for alpha.
    std::string picture(18, '\0');
    picture[2] = 2;
    picture[12] = 2;
    picture[14] = 1;
    picture[16] = 32;
    picture[17] = 8;
    // The length is given because the pixel data start with a zero byte, at which a plain C string
    // would end.
    picture += std::string("\x00\x00\xff\xff\x00\xff\x00\x10", 8);
    WriteFileBytes(m_Home.UserDir() + "Textures/nemocyte_small2.tga", picture);
    // The picture was written after the fixture's window was made, so a new window is needed to
    // pick it up.
    m_Window.Destroy();
    ASSERT_TRUE(m_Window.Create(CWideString(L"Tarvo test"), false, 0, nullptr));
    // Fetched again, since the pointer from before Destroy may no longer be valid.
    d = m_Window.GetDisplay();
    hints = XGetWMHints(d, m_Window.GetWindow());
    ASSERT_NE(hints, nullptr);
    ASSERT_EQ(hints->flags & (IconPixmapHint | IconMaskHint), IconPixmapHint | IconMaskHint);
    // Reads the pixmaps back from the server: whole pixel values for the colours, and a single bit
    // plane for the mask.
    XImage* colours = XGetImage(d, hints->icon_pixmap, 0, 0, 2, 1, AllPlanes, ZPixmap);
    XImage* mask = XGetImage(d, hints->icon_mask, 0, 0, 2, 1, 1, XYPixmap);
    XFree(hints);
    ASSERT_NE(colours, nullptr);
    ASSERT_NE(mask, nullptr);
    Visual* visual = DefaultVisual(d, DefaultScreen(d));
    // A channel at 255 with the others at 0 sets exactly that channel's bits, so the pixel equals
    // the visual's mask whatever the layout. The second pixel keeps its green although the mask
    // hides it.
    EXPECT_EQ(XGetPixel(colours, 0, 0), visual->red_mask);
    EXPECT_EQ(XGetPixel(colours, 1, 0), visual->green_mask);
    EXPECT_EQ(XGetPixel(mask, 0, 0), 1u); // alpha 255
    EXPECT_EQ(XGetPixel(mask, 1, 0), 0u); // alpha 16
    XDestroyImage(colours);
    XDestroyImage(mask);
}

TEST_F(X11WindowTest, KeysBecomeGameKeyCodes)
{
    CSender sender;
    const Window w = m_Window.GetWindow();
    struct Case {
        KeySym sym;
        std::string call; // empty: no key code at all
    };
    const Case cases[] = {
        {XK_F11, "down " + std::to_string(kKeyF11)},
        {XK_End, "down " + std::to_string(kKeyEnd)},
        {XK_Escape, "down 27"},
        {XK_a, "down 97"}, // letters arrive lower case
        {XK_space, "down 32"},
        {XK_KP_1, ""}, // the keypad is not in the table
        {XK_KP_Enter, ""},
    };
    // Each key gets its own marker, so a call can't be credited to the wrong row.
    for (const Case& c : cases) {
        sender.Key(w, c.sym, true);
        std::vector<std::string> calls = CallsUpToMarker(m_Window, m_Input, sender);
        if (c.call.empty()) {
            // A key without a game code still skips the splash; it just produces no key call.
            EXPECT_EQ(calls, std::vector<std::string>{"skip splash"}) << XKeysymToString(c.sym);
        } else {
            EXPECT_EQ(calls, (std::vector<std::string>{"skip splash", c.call})) << XKeysymToString(c.sym);
        }
    }
    sender.Key(w, XK_F11, false);
    EXPECT_TRUE(PumpUntil(m_Window, m_Input, "up " + std::to_string(kKeyF11)));
}

TEST_F(X11WindowTest, ButtonsGoToThePointerFirstAndTheBindingsWhenNotConsumed)
{
    CSender sender;
    const Window w = m_Window.GetWindow();
    // The position is passed on first, so the pointer is already at 10, 20 when it is offered the
    // press. The press isn't consumed here, so it goes on to the bindings as key 200.
    sender.Button(w, 1, true, 10, 20);
    EXPECT_EQ(CallsUpToMarker(m_Window, m_Input, sender),
              (std::vector<std::string>{"move 10 20", "skip splash", "pointer down", "down 200"}));

    m_Input.m_ConsumePresses = true; // a menu takes the press: MOUSE1's binding does not fire
    sender.Button(w, 1, true, 11, 21);
    // Only the press can be consumed. The release still reaches both the pointer and the bindings,
    // so "up 200" comes without a "down 200" before it.
    sender.Button(w, 1, false, 12, 22);
    EXPECT_EQ(
        CallsUpToMarker(m_Window, m_Input, sender),
        (std::vector<std::string>{"move 11 21", "skip splash", "pointer down", "move 12 22", "pointer up", "up 200"}));

    sender.Button(w, 4, true, 5, 6); // the wheel does not skip the splash
    // m_ConsumePresses is still true, yet "down 202" arrives and no "pointer down" does: this
    // button goes straight to the bindings. Button 9 leaves nothing at all, not even a move.
    sender.Button(w, 3, true, 5, 6);
    sender.Button(w, 9, true, 5, 6); // no such button in the game
    EXPECT_EQ(CallsUpToMarker(m_Window, m_Input, sender),
              (std::vector<std::string>{"move 5 6", "down 241", "move 5 6", "skip splash", "down 202"}));
}

TEST_F(X11WindowTest, FocusCausedByGrabsOrThePointerIsIgnored)
{
    CSender sender;
    const Window w = m_Window.GetWindow();
    // None of these four means that the window gained the keyboard focus for itself: two come from
    // a grab starting or ending, one from the pointer's position, and one from focus moving up
    // from a child window.
    sender.Focus(w, true, NotifyGrab, NotifyNonlinear);
    sender.Focus(w, true, NotifyUngrab, NotifyNonlinear);
    sender.Focus(w, true, NotifyNormal, NotifyPointer);
    sender.Focus(w, true, NotifyNormal, NotifyInferior);
    EXPECT_TRUE(CallsUpToMarker(m_Window, m_Input, sender).empty());
    EXPECT_FALSE(m_Window.HasFocus());

    sender.Focus(w, true, NotifyNormal, NotifyNonlinear);
    // Repeating the state must not repeat the call, so "focus in" is expected once for the two
    // events.
    sender.Focus(w, true, NotifyNormal, NotifyNonlinear); // already focused
    EXPECT_EQ(CallsUpToMarker(m_Window, m_Input, sender), std::vector<std::string>{"focus in"});
    EXPECT_TRUE(m_Window.HasFocus());

    // A grab takes the keyboard only for a while, so the window must go on counting itself as
    // focused.
    sender.Focus(w, false, NotifyGrab, NotifyNonlinear); // a window manager's grab
    EXPECT_TRUE(CallsUpToMarker(m_Window, m_Input, sender).empty());
    sender.Focus(w, false, NotifyNormal, NotifyNonlinear);
    // Keys held when the focus goes are released (their release bindings run).
    EXPECT_EQ(CallsUpToMarker(m_Window, m_Input, sender), (std::vector<std::string>{"focus out", "release all"}));
    EXPECT_FALSE(m_Window.HasFocus());
}

TEST_F(X11WindowTest, TheCloseRequestReachesTheGame)
{
    CSender sender;
    // Only the arrival of the call matters here, so PumpUntil is enough and no marker is needed.
    sender.CloseRequest(m_Window.GetWindow());
    EXPECT_TRUE(PumpUntil(m_Window, m_Input, "closed"));
}

TEST_F(X11WindowTest, AWindowDestroyedFromOutsideClosesTheGameAndIsNotDestroyedAgain)
{
    CSender sender;
    // X lets one client destroy another's window. The game's connection stays open and learns of
    // it from an event.
    XDestroyWindow(sender.m_Display, m_Window.GetWindow());
    XSync(sender.m_Display, False);
    EXPECT_TRUE(PumpUntil(m_Window, m_Input, "closed"));
    // The window's id is dead by now, so a request that still used it would raise an X error,
    // which the last check would find in the log.
    m_Window.SwapBuffers();
    m_Window.HideCursor();
    m_Window.Destroy();
    EXPECT_FALSE(m_Log.Contains(L"X error")) << WideToNarrowString(m_Log.Text().c_str(), kConvertUtf8);
}

} // namespace
