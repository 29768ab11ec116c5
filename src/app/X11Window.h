#pragma once
#include "app/Entry.h"

class IWindowInput;
struct _XDisplay;
struct __GLXcontextRec;
union _XEvent;

// The game's one X11 window with a double-buffered GLX context, made again for every change of
// window mode. Create makes the render device of the new context; the window's events reach the
// game through IWindowInput as key codes and pointer calls.
//
// All windows of the run share one connection to the X server, kept until the process ends. X protocol errors are logged and play goes on. When the X server goes
// away, the game's progress is saved (IWindowInput::OnDisplayLost), a line says why, and the
// process ends with status 1.
class CX11Window : public IAppWindow {
public:
    explicit CX11Window(IWindowInput& input);
    ~CX11Window() override;
    CX11Window(const CX11Window&) = delete;
    CX11Window& operator=(const CX11Window&) = delete;

    // False, with a log line saying why, when there is no display, no GLX, no suitable visual,
    // no context or the context cannot be made current; Destroy then releases what was made.
    bool Create(const CWideString& title, bool fullscreen, int argc, char** argv) override;
    void PumpEvents() override;
    void SetCursorVisible(bool visible) override;
    void SwapBuffers() override;
    // Releases exactly what exists (any number of times, after a failed or partial Create too);
    // the connection stays for the next window.
    void Destroy() override;

    // An invisible cursor over the window, or the default one again.
    void HideCursor();
    void ShowCursor();
    // Asks the window manager to add or remove the fullscreen state.
    void SetFullscreenState(bool on);
    // Fullscreen windows only: out of fullscreen and iconified, or mapped and fullscreen again.
    void SetMinimized(bool minimize);

    // Resizes the window's client area at once (no window manager needed) and then the view,
    // as a ConfigureNotify would.
    void ResizeClient(int width, int height);
    // A client size for the next Create instead of the one chosen from the screen (0 x 0), at
    // the screen's top left corner: the headless runner draws into a window of its view's size.
    void SetRequestedSize(int width, int height);

    _XDisplay* GetDisplay() const { return m_Display; }
    unsigned long GetWindow() const { return m_Window; }
    bool IsFullscreen() const { return m_Fullscreen; }
    bool HasFocus() const { return m_HasFocus; }

private:
    bool OpenDisplay();
    bool CreateContextAndWindow(const CWideString& title, bool fullscreen);
    void SetWindowManagerProperties(const CWideString& title, int x, int y, int width, int height, bool fullscreen);
    void SetIcon();
    void MakeRenderDevice(int width, int height);
    void Resize(int width, int height);
    void HandleEvent(_XEvent& event);
    void HandleKey(_XEvent& event, bool pressed);
    void HandleButton(_XEvent& event, bool pressed);
    void HandleFocus(_XEvent& event, bool gained);
    void ClearFields();

    IWindowInput& m_Input;
    _XDisplay* m_Display = nullptr;
    unsigned long m_Window = 0;
    __GLXcontextRec* m_Context = nullptr;
    bool m_Fullscreen = false;
    bool m_HasFocus = false;

    // What else Create made, so that Destroy releases only that.
    unsigned long m_Colormap = 0;
    unsigned long m_InvisibleCursor = 0;
    unsigned long m_IconPixmap = 0;
    unsigned long m_IconMask = 0;
    bool m_ContextCurrent = false;
    bool m_MadeDevice = false;
    // The window was destroyed from outside: its id is no longer ours to use.
    bool m_WindowGone = false;

    unsigned long m_DeleteWindowAtom = 0;
    unsigned long m_NetWmStateAtom = 0;
    unsigned long m_FullscreenAtom = 0;

    int m_RequestedWidth = 0;
    int m_RequestedHeight = 0;
};
