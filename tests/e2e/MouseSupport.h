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

// Where things are in the game's window (its view, as the window is larger than 800 x 600).
class CScreenMap {
public:
    explicit CScreenMap(const CPointer& p) : m_W(p.Width()), m_H(p.Height()) {}

    // A zone's home on the map, window coordinates.
    void Zone(int zone, int& x, int& y) const;
    // The middle of row k of the game menu.
    int Row(int k) const;
    int W() const { return m_W; }
    int H() const { return m_H; }

private:
    int m_W, m_H;
};

// How much greener than red the square of 70 pixels round a zone's home is, in percent: an
// open zone of the ambient branch is drawn cyan, a locked one dark red; the intro zone white.
double ZoneGreen(const WindowShot& shot, const CScreenMap& map, int zone);
bool IntroShines(const WindowShot& shot, const CScreenMap& map);
// The banner at the bottom of the map, over the world that moves behind it: its first line
// (the state, or a level's own words) in a saturated colour, its second (the zone's and level's
// name) in near white. Each is measured as the columns of its band that hold a pixel of its
// kind, so that a star or two behind the banner counts for little.
enum class EBannerLine { kState, kName };
int BannerColumns(const WindowShot& shot, EBannerLine line);
// The pointer on a zone's home until the zone has swollen open under it (its name shows in the
// banner, and a second more); false when it never opened.
bool OpenZoneUnderPointer(CPointer& p, const CScreenMap& map, int zone);
// The map is up once the intro zone shines, and has finished fading in once two pictures a
// moment apart look the same there; `shot` is the last picture.
bool WaitForSteadyMap(CPointer& p, const CScreenMap& map, WindowShot& shot);

// Polls the condition every 100 ms; false once the seconds have passed.
bool WaitFor(const std::function<bool()>& condition, double seconds);
void Sleep(double seconds);

} // namespace tarvo_test
