#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvo_test {

// An X server of the test's own (Xvfb, 1280 x 720, on a free display), so that the pointer and
// the keys it drives reach only this test's game.
class CTestXServer {
public:
    CTestXServer();
    ~CTestXServer();
    CTestXServer(const CTestXServer&) = delete;
    CTestXServer& operator=(const CTestXServer&) = delete;
    bool IsRunning() const { return m_Pid > 0; }
    const std::string& Display() const { return m_Display; }

private:
    pid_t m_Pid = -1;
    std::string m_Display;
};

// The real game executable, started in the game folder with HOME and DISPLAY; killed at
// destruction if it still runs.
class CTarvoProcess {
public:
    CTarvoProcess(const std::string& home, const std::string& display, const std::vector<std::string>& options);
    ~CTarvoProcess();
    CTarvoProcess(const CTarvoProcess&) = delete;
    CTarvoProcess& operator=(const CTarvoProcess&) = delete;
    // The exit status once it ended by itself; -1 for a signal, or when it still ran after a minute.
    int Wait();

private:
    pid_t m_Pid = -1;
};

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

// xdotool and ImageMagick on the test's display.
class CPointer {
public:
    explicit CPointer(const std::string& display) : m_Display(display) {}
    // Waits for the game's window to be mapped; false after a minute.
    bool FindGameWindow();
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    // Window coordinates, y downward.
    void MoveTo(int x, int y);
    void ClickAt(int x, int y);
    void Key(const std::string& name);
    WindowShot Shot() const;

private:
    int Run(const std::string& arguments) const;
    std::string Output(const std::string& arguments) const;

    std::string m_Display;
    std::string m_Window;
    int m_Width = 0, m_Height = 0;
};

// Polls the condition every 100 ms; false once the seconds have passed.
bool WaitFor(const std::function<bool()>& condition, double seconds);
void Sleep(double seconds);

} // namespace tarvo_test
