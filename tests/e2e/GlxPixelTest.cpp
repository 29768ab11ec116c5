/*
 * Checks that the display gives a direct GLX context and that drawing through it yields the
 * expected colours. The window object acquires its X and GLX resources step by step and releases
 * them in its destructor. The test clears, draws a quad over half the window and reads one pixel
 * from each half before swapping buffers.
 */
#include "support/TestSupport.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

// Opens a double-buffered RGBA GLX window, draws, and reads the pixels back.
class CGlxWindow {
public:
    // Returns false at the first step that fails and leaves the handles made so far for the
    // destructor. Call it once per object, since a second call would overwrite them.
    bool Open(int width, int height)
    {
        m_Display = XOpenDisplay(nullptr);
        if (!m_Display)
            return false;
        int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
        XVisualInfo* vi = glXChooseVisual(m_Display, DefaultScreen(m_Display), attributes);
        if (!vi)
            return false;
        Window root = RootWindow(m_Display, vi->screen);
        XSetWindowAttributes swa{};
        // The chosen visual may differ from the root window's, and X rejects a window whose
        // colormap does not match its visual.
        swa.colormap = XCreateColormap(m_Display, root, vi->visual, AllocNone);
        m_Colormap = swa.colormap;
        m_Window = XCreateWindow(m_Display, root, 0, 0, width, height, 0, vi->depth, InputOutput, vi->visual,
                                 CWColormap, &swa);
        XMapWindow(m_Display, m_Window);
        m_Context = glXCreateContext(m_Display, vi, nullptr, True);
        XFree(vi);
        return m_Context && glXMakeCurrent(m_Display, m_Window, m_Context);
    }
    // The context is unbound before it is destroyed, and the display is closed last because the
    // other calls need the connection.
    ~CGlxWindow()
    {
        if (!m_Display)
            return;
        if (m_Context) {
            glXMakeCurrent(m_Display, None, nullptr);
            glXDestroyContext(m_Display, m_Context);
        }
        if (m_Window)
            XDestroyWindow(m_Display, m_Window);
        if (m_Colormap)
            XFreeColormap(m_Display, m_Colormap);
        XCloseDisplay(m_Display);
    }
    Display* m_Display = nullptr;
    Window m_Window = 0;
    Colormap m_Colormap = 0;
    GLXContext m_Context = nullptr;
};

TEST(DisplayPath, GlxContextDrawsAndReadsBackPixels)
{
    TARVO_REQUIRE_DISPLAY();
    CGlxWindow w;
    ASSERT_TRUE(w.Open(64, 64)) << "no GLX context on " << getenv("DISPLAY");
    EXPECT_TRUE(glXIsDirect(w.m_Display, w.m_Context));

    glViewport(0, 0, 64, 64);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A red quad over the left half, in the fixed-function pipeline the game draws with.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit equals one pixel, so x from 0 to 32 covers exactly the left half.
    glOrtho(0, 64, 0, 64, -1, 1);
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(32, 0);
    glVertex2f(32, 64);
    glVertex2f(0, 64);
    glEnd();
    glFinish();

    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    unsigned char left[3] = {}, right[3] = {};
    glReadPixels(10, 10, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, left);
    glReadPixels(50, 10, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, right);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[1], 0);
    EXPECT_EQ(left[2], 0);
    // The clear colour scales to 63.75, 127.5 and 191.25 out of 255; the tolerance of 1 accepts
    // rounding either way.
    EXPECT_NEAR(right[0], 64, 1);
    EXPECT_NEAR(right[1], 128, 1);
    EXPECT_NEAR(right[2], 191, 1);
    // Swapped only after reading, because the back buffer's contents are undefined after a swap.
    glXSwapBuffers(w.m_Display, w.m_Window);
}

} // namespace
