#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Clock.h"

class CGame;
class CManualGameClock;
class CX11Window;

// The game without a window, played by a script at a fixed frame time. Every clock the game
// reads moves by exactly one frame time per frame, so the same script always gives the same
// output. With sound (--sound) the frames are also paced to the wall clock, so that the sound
// plays at its own speed.
struct HeadlessConfig {
    double m_FrameMs = 12.5; // 80 frames a second, the default frame-rate limit
    int m_ViewWidth = 1280;
    int m_ViewHeight = 720;
    std::string m_Script; // empty or "-": standard input
    bool m_Sound = false;       // the real sound system
    std::string m_SoundTrace;   // where each effect played is written; empty: nowhere
    // Draws every frame with the real renderer into a window of the view's size (needs an X
    // display), so that @screenshot can write what a frame shows.
    bool m_Render = false;
    // The largest window the drawing mode makes, in each direction.
    static constexpr int kMaxRenderSize = 8192;
};

// The runner's own command line. False with a message for a bad one; help is set for --help.
bool ParseHeadlessArgs(int argc, char** argv, HeadlessConfig& config, bool& help, std::string& error);
const char* GetHeadlessHelp();

// Runs script lines against a started game.
class CHeadlessRunner {
public:
    // The window is the drawing mode's (null without it); the script is its only input.
    CHeadlessRunner(CGame& game, CManualGameClock& clock, const HeadlessConfig& config, std::FILE* out,
                    CX11Window* window = nullptr);

    // One line of the script; false once the run is over (the game asked to exit, or "@quit").
    bool RunLine(const std::string& line);
    // One frame, as the windowed game's frame loop runs it.
    void RunFrame();
    // The state line that "@print" writes.
    std::string DescribeState() const;
    // What --help prints: the options, the directives and the fields.
    static std::string HelpText();
    int64_t GetFrame() const { return m_Frame; }
    bool IsOver() const { return m_Over; }

private:
    // A directive line: its blank-separated words (the directive first) and the line itself.
    struct DirectiveLine {
        std::vector<std::string> m_Words;
        const std::string& m_Line;
    };
    // A directive: its name, what follows the name (for the help), what it does, its handler.
    // A handler answers false once the run is over.
    struct Directive {
        const char* m_Name;
        const char* m_Arguments;
        const char* m_Help;
        bool (CHeadlessRunner::*m_Run)(const DirectiveLine& line);
    };
    static const Directive kDirectives[];

    bool RunDirective(const std::string& line);
    // Prints the error line for a directive that cannot be read; the script goes on.
    bool Bad(const char* what, const DirectiveLine& line);
    bool RunFramesDirective(const DirectiveLine& line);
    bool RunSeconds(const DirectiveLine& line);
    bool RunUntil(const DirectiveLine& line);
    bool Continue(const DirectiveLine& line);
    bool SkipCards(const DirectiveLine& line);
    bool EnterLevel(const DirectiveLine& line);
    bool SetView(const DirectiveLine& line);
    bool MovePointer(const DirectiveLine& line);
    bool AimAt(const DirectiveLine& line);
    bool SteerTo(const DirectiveLine& line);
    bool PressKey(const DirectiveLine& line);
    bool ReleaseKey(const DirectiveLine& line);
    bool KeyDirective(const DirectiveLine& line, bool pressed);
    bool Click(const DirectiveLine& line);
    bool PrintState(const DirectiveLine& line);
    bool PrintStats(const DirectiveLine& line);
    bool PrintAchievements(const DirectiveLine& line);
    bool Echo(const DirectiveLine& line);
    bool Screenshot(const DirectiveLine& line);
    bool Quit(const DirectiveLine& line);

    void Print(const std::string& text);
    bool RunFrames(int64_t count);
    void Steer();
    bool EvaluateCondition(const std::string& condition, bool& value, std::string& error) const;
    bool ReadField(const std::string& name, double& value) const;
    void Aim(float worldX, float worldY);

    CGame& m_Game;
    CManualGameClock& m_Clock;
    HeadlessConfig m_Config;
    std::FILE* m_Out;
    int64_t m_Frame = 0;
    bool m_Over = false;
    CX11Window* m_Window;
    // A frame was drawn and not yet shown: it stays in the back buffer for @screenshot until the
    // next frame shows it.
    bool m_FrameDrawn = false;

    // The steering hand: it moves the pointer and clicks, as a player would.
    bool m_Steering = false;
    float m_SteerX = 0.0f, m_SteerY = 0.0f;
    float m_SteerSpeed = 120.0f;
    double m_LastShotMs = -1e9;
    bool m_ReleasePending = false;

    // With sound: when the first frame ran, by the wall clock.
    std::chrono::steady_clock::time_point m_WallStart;
};

// The whole program: start-up as the windowed game does it, the script, the final teardown.
int RunHeadless(int argc, char** argv);
