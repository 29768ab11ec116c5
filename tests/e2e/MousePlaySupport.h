#pragma once
#include "MouseSupport.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarvo_test {

class CGameProcess;
class CTempHome;

// Where things are in the game's window (its view, as the window is larger than 800 x 600).
class CScreenMap {
public:
    explicit CScreenMap(const CPointer& p) : m_W(p.Width()), m_H(p.Height()) {}
    // A zone's home on the map, window coordinates.
    void Zone(int zone, int& x, int& y) const;
    // The middle of row k of the game menu.
    int Row(int k) const;
    // The music slider of the sound page at a gain of 0..1.
    void MusicSlider(float gain, int& x, int& y) const;
    int W() const { return m_W; }
    int H() const { return m_H; }

private:
    int m_W, m_H;
};

// How much greener than red the square of 70 pixels round a zone's home is, in percent: an
// open zone of the ambient branch is drawn cyan, a locked one dark red; the intro zone white.
double ZoneGreen(const WindowShot& shot, const CScreenMap& map, int zone);

// Waits until `ready` holds for the picture and the square of half-width `half` round the point
// has read the same (each channel's mean within `tolerance` levels) over five new frames in a row: an
// animation there (a zone swelling under the pointer, the map fading in, a zone opening) has
// come to rest. The world behind always moves, so a picture unlike the one before is a new
// frame; nothing here counts on how many frames a second the machine draws. False after the
// seconds.
bool WaitForStillSquare(CPointer& p, int x, int y, int half, WindowShot& shot,
                        const std::function<bool(const WindowShot&)>& ready, double tolerance = 1.0,
                        double seconds = 90.0);

// Hands each of the next `count` new frames' pictures to `each` (a picture unlike the one
// before is a new frame; frames drawn between two pictures are not seen). False after the
// seconds.
bool ForNewFrames(CPointer& p, int count, const std::function<void(const WindowShot&)>& each, double seconds = 120.0);

// The times a text is in the game's output.
int CountInOutput(const CGameProcess& game, const std::string& text);
// Waits for the text to be in the output `count` times; false after the seconds.
bool WaitForLine(const CGameProcess& game, const std::string& text, int count = 1, double seconds = 120.0);

// Gives every card of the level (the log's prefix, "Zone 1 level 1: ") that waits for it the
// continue key, until the player is in control for the `attempt`-th time there. False after the
// seconds.
bool PlayThroughCards(const CGameProcess& game, CPointer& p, const std::string& level, int attempt = 1,
                      double seconds = 240.0);

// Keeps a picture as test output: "<test's build folder>/shots/<name>.ppm".
void KeepShot(const WindowShot& shot, const std::string& name);

std::string ScorePath(const CTempHome& home);

// The score file as the tests read it: levels of (key, entries of (fraction, time)); valid
// when every byte was read as part of it.
struct ReadScores {
    bool m_Valid = false;
    std::vector<std::pair<std::string, std::vector<std::pair<float, float>>>> m_Levels;
};
ReadScores ReadScoreFile(const std::string& path);

// The value a "Config.cfg" line gives a setting, or NaN.
float ConfigValue(const std::string& config, const std::string& name);

} // namespace tarvo_test
