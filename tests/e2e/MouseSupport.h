#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvo_test {

// A picture of a window, rows top-down, RGB.
struct WindowShot {
    int m_Width = 0, m_Height = 0;
    std::vector<uint8_t> m_Rgb;
    // Mean of one channel (0 red, 1 green, 2 blue) over the rectangle, 0..255.
    double Mean(int x0, int y0, int x1, int y1, int channel) const;
    // Pixels that are clearly red: red above 120 and twice green and blue.
    int CountRed(int x0, int y0, int x1, int y1) const;
    // Pixels with a channel above the level.
    int CountBright(int x0, int y0, int x1, int y1, int level = 150) const;
};

// The player's hand on the game's window, through xdotool, and its eye, through ImageMagick.
class CPointer {
public:
    explicit CPointer(const std::string& display) : m_Display(display) {}
    // Waits for the game's window to be mapped and takes its size; false after a minute.
    bool FindGameWindow();
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // Window coordinates, y downward.
    void MoveTo(int x, int y);
    void ClickAt(int x, int y);
    void Key(const std::string& name);
    WindowShot Shot() const;

private:
    std::string m_Display;
    std::string m_Window;
    int m_Width = 0, m_Height = 0;
};

// Polls the condition every 100 ms; false once the seconds have passed.
bool WaitFor(const std::function<bool()>& condition, double seconds);
void Sleep(double seconds);

} // namespace tarvo_test
