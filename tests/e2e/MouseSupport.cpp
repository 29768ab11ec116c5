/*
 * Drives a window on an X display and reads its pixels back for tests. FindGameWindow must succeed
 * first: it stores the window's id and size, which MoveTo, ClickAt and Shot then use. Pointer and
 * key input goes out through xdotool commands, while Shot asks the X server directly over a
 * connection of its own. The resulting WindowShot is measured by Mean, CountRed and CountBright,
 * which share one clipped pixel loop.
 */
#include "MouseSupport.h"

#include "WindowSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace tarvo_test {

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

bool WaitFor(const std::function<bool()>& condition, double seconds)
{
    // The steady clock keeps the deadline unaffected by changes of the system time. The condition
    // is tested before the deadline, so it runs at least once even for zero seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Sleep(0.1);
    }
    return true;
}

// ---- pictures ----

namespace {

// Sums what the test returns over a half-open rectangle clipped to the picture: x1 and y1 are
// excluded, and parts outside add nothing. In a picture 100 wide, pixel (3, 2) starts at byte (2 *
// 100 + 3) * 3 = 609.
template <class Test>
int CountPixels(const WindowShot& shot, int x0, int y0, int x1, int y1, Test test)
{
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, shot.m_Height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, shot.m_Width); ++x)
            n += test(&shot.m_Rgb[static_cast<size_t>((y * shot.m_Width + x) * 3)]);
    return n;
}

} // namespace

double WindowShot::Mean(int x0, int y0, int x1, int y1, int channel) const
{
    double sum = 0;
    // The test adds to the sum as it goes and returns 1, so n is the number of pixels left after
    // clipping; with none left the mean is 0.
    const int n = CountPixels(*this, x0, y0, x1, y1, [&](const uint8_t* p) {
        sum += p[channel];
        return 1;
    });
    return n ? sum / n : 0.0;
}

int WindowShot::CountRed(int x0, int y0, int x1, int y1) const
{
    // Both ratios are strict: (130, 64, 64) counts, (130, 65, 0) does not.
    return CountPixels(*this, x0, y0, x1, y1,
                       [](const uint8_t* p) { return p[0] > 120 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; });
}

int WindowShot::CountBright(int x0, int y0, int x1, int y1, int level) const
{
    return CountPixels(*this, x0, y0, x1, y1,
                       [&](const uint8_t* p) { return p[0] > level || p[1] > level || p[2] > level; });
}

// ---- the window ----

bool CPointer::FindGameWindow()
{
    unsigned long window = 0;
    if (!WaitUntil([&] {
            const std::vector<unsigned long> found = FindGameWindows(m_Display);
            window = found.empty() ? 0 : found.front();
            return window != 0;
        }))
        return false;
    // Kept as decimal text for xdotool's arguments; Shot turns it back into a number.
    m_Window = std::to_string(window);
    Display* d = XOpenDisplay(m_Display.c_str());
    XWindowAttributes attributes{};
    if (!d || !XGetWindowAttributes(d, window, &attributes)) {
        if (d)
            XCloseDisplay(d);
        return false;
    }
    XCloseDisplay(d);
    m_Width = attributes.width;
    m_Height = attributes.height;
    // Keys reach the window under the pointer (there is no window manager).
    MoveTo(m_Width / 2, m_Height - 5);
    RunTool(m_Display, {"xdotool", "windowfocus", m_Window});
    return m_Width > 0 && m_Height > 0;
}

void CPointer::MoveTo(int x, int y)
{
    RunTool(m_Display, {"xdotool", "mousemove", "--window", m_Window, std::to_string(x), std::to_string(y)});
}

void CPointer::ClickAt(int x, int y)
{
    // The click carries no position and lands wherever the pointer is, so the move has to come
    // first.
    MoveTo(x, y);
    Sleep(0.05);
    RunTool(m_Display, {"xdotool", "click", "1"});
}

void CPointer::Key(const std::string& name) { RunTool(m_Display, {"xdotool", "key", name}); }

WindowShot CPointer::Shot() const
{
    // The window's pixels straight from the server, 8 bits a channel.
    WindowShot shot;
    Display* d = XOpenDisplay(m_Display.c_str());
    // A failed connection or capture returns an empty picture, 0 by 0, for which the counts and
    // means are 0.
    if (!d)
        return shot;
    XImage* image = XGetImage(d, std::stoul(m_Window), 0, 0, static_cast<unsigned>(m_Width),
                              static_cast<unsigned>(m_Height), AllPlanes, ZPixmap);
    if (image) {
        shot.m_Width = m_Width;
        shot.m_Height = m_Height;
        shot.m_Rgb.resize(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) * 3);
        for (int y = 0; y < m_Height; ++y)
            for (int x = 0; x < m_Width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                uint8_t* out = &shot.m_Rgb[static_cast<size_t>((y * m_Width + x) * 3)];
                // Red is taken from the top byte of the low 24 bits: 0x4080FF becomes 64, 128,
                // 255.
                out[0] = static_cast<uint8_t>((pixel >> 16) & 0xFF);
                out[1] = static_cast<uint8_t>((pixel >> 8) & 0xFF);
                out[2] = static_cast<uint8_t>(pixel & 0xFF);
            }
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return shot;
}

} // namespace tarvo_test
