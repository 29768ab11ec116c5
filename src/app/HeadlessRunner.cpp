/*
 * Runs the game from a script or a recorded replay, with time that moves only when a frame is run.
 * RunLine takes each script line and either queues it as command text or looks it up in a table of
 * directives. RunFrame is the one place where the game is drawn, the clock advanced and the game
 * updated, so queued text waits until some directive runs a frame. The game is read back through a
 * single table of named fields, which serves the printed state, the conditions, the steering hand
 * and the help. m_Over ends the frame loops, and the bool passed back from each directive tells
 * whether the script may go on.
 */
#include "app/HeadlessRunner.h"

#include "app/TextFormat.h"
#include "app/X11Window.h"
#include "console/Command.h"
#include "console/KeyBindings.h"
#include "core/AppControl.h"
#include "core/Log.h"
#include "core/Math.h"
#include "game/Game.h"
#include "game/ScriptSequence.h"
#include "replay/ReplayPlayer.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// The help is joined from three pieces by HelpText: the directive table goes in after this one and
// the field table after the next, so a new directive or field needs no edit here. Figures quoted
// in the text, such as 12.5 or 8192x8192, are written by hand and have to be changed together with
// the code that uses them.
const char kHelpStart[] =
    "Usage: tarvo-headless [options] [SCRIPT]\n"
    "\n"
    "Runs Tarvo with no window (unless --render) and no sound (unless --sound), from a\n"
    "script, at a fixed frame time. Every clock the game reads moves by exactly one frame time\n"
    "per frame, so the same script always gives the same output. The start-up is the game's\n"
    "own: the user's directory under HOME, the configuration files, the language, the\n"
    "statistics. SCRIPT is a file; without one, or with \"-\", the script is read from standard\n"
    "input, line by line as it arrives.\n"
    "\n"
    "Options:\n"
    "  --frame-ms MS    frame time in milliseconds (default 12.5, that is 80 frames a second)\n"
    "  --view WxH       view size in pixels (default 1280x720)\n"
    "  --render         draw every frame with the game's renderer into a window of the view's\n"
    "                   size (at most 8192x8192) on the X display (DISPLAY; Xvfb will do), so\n"
    "                   that @screenshot can write what the frame shows; the run is the same\n"
    "                   as without it, but for a view smaller than 800x600, which the window's\n"
    "                   view never is\n"
    "  --sound          play the sound through OpenAL's default device (or the one its\n"
    "                   configuration names); frames are then also paced to the wall clock,\n"
    "                   so the sound plays at its own speed\n"
    "  --sound-trace F  with --sound: write a line to file F for each effect played:\n"
    "                   \"effect TYPE SAMPLE GAIN PITCH RESULT FRAME\", FRAME being the sound\n"
    "                   device's frame count at that moment (-1 when it cannot tell)\n"
    "  --replay FILE    play the recorded level attempt FILE (a \".replay\" file: the game\n"
    "                   records every attempt in Replays/ of the user's directory) instead of\n"
    "                   a script, then print \"replay match: ...\" or \"replay mismatch: ...\"\n"
    "                   and the @print line of the end; the player's records stay as they are\n"
    "  --no-record      keep no replays of the attempts played (they are kept by default)\n"
    "  --no-particles   the levels run without their particles (the run is the same)\n"
    "  --help           this text\n"
    "\n"
    "Script lines:\n"
    "  Any ordinary line is command text, queued for the next frame, exactly as a key binding\n"
    "  or a menu button would queue it (for example: changeLevel intro 1, fireMass 1,\n"
    "  timeDilation -2, advanceScriptText). Empty lines and lines starting with # are skipped.\n"
    "  Lines starting with @ are directives:\n";

// The last sentence has to lead into the list of fields, because HelpText appends the entries of
// kFields right after it.
const char kHelpMiddle[] =
    "\n"
    "A directive that cannot be read prints a line starting with \"error: \" and is skipped.\n"
    "At the end of the script the run ends as if the window had been closed: the statistics\n"
    "are saved, then the settings.\n"
    "\n"
    "Conditions: a field alone (true when not 0) or FIELD OP NUMBER with OP one of\n"
    "< <= > >= == != and no blanks, for example: won, dead, goals<=1, time>5.\n"
    "\n"
    "Output: only what the script prints goes to standard output (the log goes to standard\n"
    "error and to Tarvo.log). @print writes one line of blank-separated NAME=VALUE pairs,\n"
    "one for each field, in this order:\n";

const char kHelpEnd[] =
    "Every field of @print can also be a condition of @until.\n"
    "@stats Z writes: stats zone=Z locked= completed= mastered= levels=N followed by\n"
    "  L<level>=<attempts>/<wins> for each level record.\n"
    "\n"
    "Exit status: 0; 1 when --render finds no display to draw on; 2 for a bad command line, an\n"
    "unreadable script or a replay that cannot be played (the message says why); 3 for a replay\n"
    "that did not play as it was recorded.\n";

// The game as a field sees it between two frames.
struct RunnerState {
    // These are references and a raw pointer into the live game, not copies. Build a new
    // RunnerState for each reading and don't keep one across a frame, since the script may have
    // moved to another card by then.
    const CDavodavuva& m_World;
    const GameFlags& m_Flags;
    const ScriptElement* m_Card; // the introduction's card showing, or null
    const CGameView& m_View;
    const IGameReplays& m_Replays;
    int64_t m_Frame;
};

// A field of the game's state, for @print, @until and the help alike.
struct Field {
    const char* m_Name;
    int m_Decimals; // in @print; 0 for a whole number
    const char* m_Help;
    // Everything is read as a double, flags as 0 or 1, so that one comparison in EvaluateCondition
    // serves all the fields.
    double (*m_Read)(const RunnerState& s);
};

// The order here is the order of the @print line and of the help. The names are also looked up
// inside this class: Continue reads "waiting", SkipCards "intro" and Steer "control". ReadField
// leaves the caller's value alone when a name is unknown, so renaming one of these gives no error:
// the hand would stop shooting, @continue would stop at once and @skipcards would run to its
// limit.
const Field kFields[] = {
    {"frame", 0, "frames run so far", [](const RunnerState& s) { return static_cast<double>(s.m_Frame); }},
    {"zone", 0, "the zone", [](const RunnerState& s) { return double(s.m_World.m_Zone); }},
    {"level", 0, "the level", [](const RunnerState& s) { return double(s.m_World.m_Level); }},
    {"attempt", 0, "the attempt at the level", [](const RunnerState& s) { return double(s.m_World.m_Attempt); }},
    {"won", 0, "the level is won", [](const RunnerState& s) { return double(s.m_World.m_Won); }},
    {"dead", 0, "the player was absorbed", [](const RunnerState& s) { return double(s.m_World.m_PlayerDead); }},
    {"finished", 0, "the level is over", [](const RunnerState& s) { return double(s.m_World.m_Finished); }},
    {"hopeless", 0, "the level can no longer be won", [](const RunnerState& s) { return double(s.m_World.m_Hopeless); }},
    {"control", 0, "the player can act now (the game and the card showing let it, and the\nsimulation moves)",
     [](const RunnerState& s) {
         // Three things must agree: the game's flag, a simulation speed above 0 and, when a card
         // shows, that card's own permission. The pause flag isn't part of it, which is why Steer
         // tests that separately.
         return double(s.m_Flags.m_PlayerInControl && s.m_World.m_SimSpeed > 0.0f && (!s.m_Card || s.m_Card->m_InControl));
     }},
    {"running", 0, "the simulation moves", [](const RunnerState& s) { return double(s.m_World.m_SimSpeed > 0.0f); }},
    {"paused", 0, "the game is paused", [](const RunnerState& s) { return double(s.m_Flags.m_Paused); }},
    {"menu", 0, "the menu mode shown, 0 for none", [](const RunnerState& s) { return double(s.m_Flags.m_MenuMode); }},
    {"intro", 0, "a card of the level introduction is showing", [](const RunnerState& s) { return double(s.m_Card != nullptr); }},
    {"waiting", 0, "that card holds until advanceScriptText",
     [](const RunnerState& s) {
         const ScriptElement* card = s.m_Card;
         // A card that is still fading in, or whose key has been pressed already, doesn't count as
         // waiting. @continue therefore stops at a card whose time hasn't yet passed its fade-in
         // time.
         return double(card && card->m_WaitForKey && card->m_KeyAdvances && !card->m_KeyPressed &&
                       card->m_Time > card->m_FadeInTime);
     }},
    {"goals", 0, "goal objects left", [](const RunnerState& s) { return double(s.m_World.m_GoalObjectsLeft); }},
    {"blobs", 0, "blobs in the world", [](const RunnerState& s) { return double(s.m_World.m_BlobCount); }},
    {"mass", 3, "the player's mass", [](const RunnerState& s) { return double(s.m_World.Blob(0).m_Mass); }},
    {"x", 3, "the player's place", [](const RunnerState& s) { return double(s.m_World.Blob(0).m_X); }},
    {"y", 3, "", [](const RunnerState& s) { return double(s.m_World.Blob(0).m_Y); }},
    {"vx", 3, "the player's velocity", [](const RunnerState& s) { return double(s.m_World.Blob(0).m_VX); }},
    {"vy", 3, "", [](const RunnerState& s) { return double(s.m_World.Blob(0).m_VY); }},
    {"time", 3, "seconds in the level", [](const RunnerState& s) { return double(s.m_World.m_LevelTime); }},
    {"wintimer", 3, "the goal or exit timer", [](const RunnerState& s) { return double(s.m_World.m_WinTimer); }},
    {"dilation", 4, "the time dilation", [](const RunnerState& s) { return double(s.m_World.m_TimeDilation); }},
    {"target", 4, "its target", [](const RunnerState& s) { return double(s.m_World.m_TargetTimeDilation); }},
    {"zoom", 4, "pixels per world unit", [](const RunnerState& s) { return double(s.m_View.m_Zoom); }},
    {"failures", 0, "levels lost or given up in this run of the zone",
     [](const RunnerState& s) { return double(s.m_World.m_Failures); }},
    {"variant", 0, "the random variant's seed, 0 for the level as designed",
     [](const RunnerState& s) { return double(s.m_World.m_VariantSeed); }},
    {"nextzone", 0, "the zone that follows this one, 0 for the main menu",
     [](const RunnerState& s) { return double(s.m_World.m_NextZone); }},
    {"watching", 0, "a level's best replay is showing (watchBestReplay ZONE LEVEL)",
     [](const RunnerState& s) { return double(s.m_Replays.IsWatching()); }},
};

RunnerState StateOf(CGame& game, int64_t frame)
{
    // With no script there is no card, and the fields "intro" and "waiting" then read 0.
    const ScriptSequence* script = game.TutorialScript();
    return RunnerState{game.World(), GetGameFlags(), script ? script->GetCurrent() : nullptr, game.View(),
                       game.Replays(), frame};
}

// Finds a field by its exact, case-sensitive name; null when there is none.
const Field* FindField(const std::string& name)
{
    for (const Field& f : kFields)
        if (name == f.m_Name)
            return &f;
    return nullptr;
}

// "  NAME" padded to `width`, then the help, its later lines indented as far.
std::string HelpEntry(const std::string& name, size_t width, const char* help)
{
    std::string text = "  " + name;
    // For a width of 20, "@frames N" has 9 characters and gets 11 blanks, so with the two in front
    // the help starts after 22 characters. A name too long for the column still gets one blank,
    // which keeps it apart from its help.
    text.append(name.size() + 1 < width ? width - name.size() : 1, ' ');
    for (const char* c = help; *c; ++c) {
        text += *c;
        // Later lines get width + 2 blanks, the 2 standing for the indent before the name, so they
        // line up with the first.
        if (*c == '\n')
            text.append(width + 2, ' ');
    }
    return text + "\n";
}

std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// Accepts the text only if strtod uses all of it and the result is finite: "1e3" is 1000, while
// "12x", "inf" and "nan" are refused. `value` may be overwritten even on failure, so a caller's
// default holds only if it doesn't call this at all.
bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

// A plain file name: nothing in it can lead out of the screenshot folder.
bool IsPlainName(const std::string& name)
{
    // Refusing a leading dot rules out "..", and the loop below lets no path separator through. A
    // name such as "a..b" passes, but is still a single file name.
    if (name.empty() || name.size() > 64 || name[0] == '.')
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
}

void QueueCommand(const std::string& text)
{
    // Without a command controller the text is dropped silently. The newline closes the command,
    // so lines queued one after the other stay apart in the buffer.
    if (CSmartPtr<CCommandController> controller = GetCommandController()) {
        CWideString line = CWideString::FromUtf8(text);
        line.AppendChar(L'\n');
        controller->AddText(line.CStr());
    }
}

} // namespace

// The text is built on the first call and kept in a static string, so the pointer returned stays
// valid for later callers.
const char* GetHeadlessHelp()
{
    static const std::string s_Help = CHeadlessRunner::HelpText();
    return s_Help.c_str();
}

// Options may come in any order, and those that take a value consume the next argument too. On an
// error it returns false with the message in `error`; `config` may by then hold the options read
// before it.
bool ParseHeadlessArgs(int argc, char** argv, HeadlessConfig& config, bool& help, std::string& error)
{
    help = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Help doesn't end the parsing: a bad option further on still makes the call fail, with
        // `help` already true.
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--frame-ms") {
            double ms = 0;
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], ms) || !(ms > 0.0) || ms > 1000.0) {
                error = "--frame-ms needs a frame time above 0 and at most 1000 milliseconds";
                return false;
            }
            config.m_FrameMs = ms;
            ++i;
        } else if (a == "--view") {
            int w = 0, h = 0;
            // Both numbers must be read, so "1280" alone gives one conversion and is refused. The
            // upper bound is checked again, more tightly, after the loop if --render was given.
            if (i + 1 >= argc || std::sscanf(argv[i + 1], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 100000 ||
                h > 100000) {
                error = "--view needs a size such as 1280x720";
                return false;
            }
            config.m_ViewWidth = w;
            config.m_ViewHeight = h;
            ++i;
        } else if (a == "--render") {
            config.m_Render = true;
        } else if (a == "--sound") {
            config.m_Sound = true;
        } else if (a == "--replay") {
            if (i + 1 >= argc || !argv[i + 1][0]) {
                error = "--replay needs a replay file";
                return false;
            }
            config.m_Replay = argv[++i];
        } else if (a == "--no-record") {
            config.m_Record = false;
        } else if (a == "--no-particles") {
            config.m_Particles = false;
        } else if (a == "--sound-trace") {
            if (i + 1 >= argc || !argv[i + 1][0]) {
                error = "--sound-trace needs a file";
                return false;
            }
            config.m_SoundTrace = argv[++i];
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            // A lone "-" doesn't come here. It is kept as the script's name, and so also counts as
            // the one script allowed.
            error = "unknown option " + a;
            return false;
        } else if (config.m_Script.empty()) {
            config.m_Script = a;
        } else {
            error = "only one script can be given";
            return false;
        }
    }
    // The checks that combine options wait until all arguments are read, since --render may come
    // before or after --view, and --replay before or after a script.
    if (config.m_Render &&
        (config.m_ViewWidth > HeadlessConfig::kMaxRenderSize || config.m_ViewHeight > HeadlessConfig::kMaxRenderSize)) {
        error = "--render draws into a window of at most 8192x8192";
        return false;
    }
    if (!config.m_Replay.empty() && !config.m_Script.empty()) {
        error = "a replay is played instead of a script: give one or the other";
        return false;
    }
    return true;
}

// `window` may be null, which means a run without rendering: RunFrame then skips the window's
// events and buffer swaps, @view tells the game the size directly and @screenshot is refused.
CHeadlessRunner::CHeadlessRunner(CGame& game, CManualGameClock& clock, const HeadlessConfig& config, std::FILE* out,
                                 CX11Window* window)
    : m_Game(game), m_Clock(clock), m_Config(config), m_Out(out), m_Window(window)
{
}

void CHeadlessRunner::Print(const std::string& text)
{
    std::fputs(text.c_str(), m_Out);
    std::fputc('\n', m_Out);
    // Flushing each line lets a program that feeds the script through a pipe read an answer before
    // it sends the next line.
    std::fflush(m_Out);
}

// Runs one frame, in a fixed order: wait (with sound only), steer, draw, advance the clock,
// update. Everything that takes game time passes through here, so m_Frame times the frame time is
// the time elapsed in the run.
void CHeadlessRunner::RunFrame()
{
    if (m_Config.m_Sound) {
        // The sound device plays in real time: a frame waits for its moment.
        if (m_Frame == 0)
            m_WallStart = std::chrono::steady_clock::now();
        // The moment is counted from the first frame, not from the last one, so late wake-ups
        // don't add up. At 12.5 ms, frame 80 is due 1000 ms after frame 0. A frame that is already
        // late doesn't wait.
        std::this_thread::sleep_until(m_WallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double, std::milli>(
                                                            static_cast<double>(m_Frame) * m_Config.m_FrameMs)));
    }
    // The hand works before the update, so that the commands it queues are in the buffer when this
    // frame runs.
    if (m_Steering)
        Steer();
    if (m_Window) {
        m_Window->PumpEvents();
        // The picture is swapped out only at the start of the next frame. Between frames the last
        // one drawn is thus still in the back buffer, where @screenshot can read it; after a swap
        // the content of that buffer can't be relied on.
        if (m_FrameDrawn)
            m_Window->SwapBuffers();
        m_FrameDrawn = true;
    }
    // Drawing comes before the update, so a frame shows the state that the previous update left.
    // It is called without a window too, which keeps the sequence of calls the same in both kinds
    // of run.
    m_Game.DrawFrame();
    // The clock counts whole microseconds: 12.5 ms becomes 12500.
    const auto us = static_cast<MicroTime>(std::llround(m_Config.m_FrameMs * 1000.0));
    // The clock must move before Update, so that whatever reads the time during the update sees
    // the new frame's time.
    m_Clock.Advance(us);
    m_Game.Update(static_cast<float>(m_Config.m_FrameMs));
    ++m_Frame;
    // The game can end the run by itself, for example through a queued command; from then on no
    // loop runs another frame.
    if (!IsAppRunning())
        m_Over = true;
}

// Runs up to `count` frames and stops early when the run ends. The result has the meaning that the
// directives pass on: true while the script may continue.
bool CHeadlessRunner::RunFrames(int64_t count)
{
    for (int64_t i = 0; i < count && !m_Over; ++i)
        RunFrame();
    return !m_Over;
}

// Returns false only when the run is over and the script must stop. An unreadable line still
// returns true. Command text is just queued here, so several such lines in a row all wait for the
// same next frame.
bool CHeadlessRunner::RunLine(const std::string& rawLine)
{
    if (m_Over)
        return false;
    std::string line = rawLine;
    // Takes off the line ending, including the carriage return of a script saved with Windows line
    // ends, which would otherwise become part of the command.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#')
        return true;
    // Leading blanks are dropped, so an indented "@print" is still a directive.
    line = line.substr(start);
    if (line[0] == '@')
        return RunDirective(line);
    QueueCommand(line);
    return true;
}

// The directives of a script, in the order the help lists them.
const CHeadlessRunner::Directive CHeadlessRunner::kDirectives[] = {
    {"@frames", "N", "run N frames", &CHeadlessRunner::RunFramesDirective},
    {"@seconds", "S", "run the frames of S seconds", &CHeadlessRunner::RunSeconds},
    {"@until", "COND [N]",
     "run frames until COND holds, at most N (default 10000); when it\n"
     "does not, the line \"until COND: not reached after N frames\" is printed",
     &CHeadlessRunner::RunUntil},
    {"@continue", "[N]",
     "while the card showing waits for the continue key, queue\n"
     "advanceScriptText and run a frame, at most N times (default 20)",
     &CHeadlessRunner::Continue},
    {"@skipcards", "[N]",
     "runs frames, pressing continue at each, until no card of the\n"
     "level's introduction shows (at least one, at most N frames,\n"
     "default 10000)",
     &CHeadlessRunner::SkipCards},
    {"@enter", "Z L",
     "enters level L of zone Z by number, leaving any level first, as the\n"
     "map's buttons do; also the test levels of zone 22",
     &CHeadlessRunner::EnterLevel},
    {"@view", "W H", "the view size in pixels (the window was resized; with --render the\nwindow is)",
     &CHeadlessRunner::SetView},
    {"@pointer", "X Y",
     "the pointer at view pixel (X, Y), y downward from the top: fireMass\n"
     "aims there through the camera, as a mouse click does",
     &CHeadlessRunner::MovePointer},
    {"@aim", "X Y", "the pointer at the view pixel that shows world point (X, Y) now", &CHeadlessRunner::AimAt},
    {"@steer", "X Y [SPEED]",
     "from now on, a steering hand brings the player to world point (X, Y)\n"
     "and keeps it there: before each frame it moves the pointer and queues\n"
     "\"fireMass 1\" / \"fireMass 0\", at most one shot each half second, aiming\n"
     "for a speed of at most SPEED world units a second (default 120);\n"
     "\"@steer off\": the hand lets go",
     &CHeadlessRunner::SteerTo},
    {"@press", "KEY",
     "a key or button goes down, through the key bindings (key names as in\n"
     "bindings.cfg: SPACE, g, MOUSE1 ...)",
     &CHeadlessRunner::PressKey},
    {"@release", "KEY", "the key or button goes up", &CHeadlessRunner::ReleaseKey},
    {"@click", "",
     "the left button pressed and released at the pointer, as the window\n"
     "reports it (the menus first, then the bindings)",
     &CHeadlessRunner::Click},
    {"@print", "", "one line of the game's state (below)", &CHeadlessRunner::PrintState},
    {"@stats", "Z", "the statistics of zone Z", &CHeadlessRunner::PrintStats},
    {"@achievements", "", "the eleven achievement flags", &CHeadlessRunner::PrintAchievements},
    {"@echo", "TEXT", "prints TEXT", &CHeadlessRunner::Echo},
    {"@screenshot", "NAME",
     "with --render: writes the last frame drawn as the picture\n"
     "Screenshots/NAME.tga in the user's directory and prints\n"
     "\"screenshot PATH\" (NAME: letters, digits, - _ and ., not first)",
     &CHeadlessRunner::Screenshot},
    {"@quit", "", "ends the run (as closing the window does)", &CHeadlessRunner::Quit},
};

// Builds the help from the same tables that run the script and print the state, so the help can't
// list a directive or field that doesn't exist.
std::string CHeadlessRunner::HelpText()
{
    std::string text = kHelpStart;
    for (const Directive& d : kDirectives) {
        std::string usage = d.m_Name;
        if (d.m_Arguments[0])
            usage = usage + " " + d.m_Arguments;
        text += HelpEntry(usage, 20, d.m_Help);
    }
    text += kHelpMiddle;
    // A field without help of its own shares the one before it.
    for (size_t k = 0; k < std::size(kFields); ++k) {
        // The help is fetched before the inner loop moves k on. For "x", that loop takes in "y",
        // whose help is empty, giving one entry named "x, y"; the outer loop then goes on after
        // "y".
        const char* help = kFields[k].m_Help;
        std::string names = kFields[k].m_Name;
        while (k + 1 < std::size(kFields) && !kFields[k + 1].m_Help[0])
            names = names + ", " + kFields[++k].m_Name;
        text += HelpEntry(names, 11, help);
    }
    return text + kHelpEnd;
}

bool CHeadlessRunner::RunDirective(const std::string& line)
{
    // RunLine passes only lines that start with "@", so there is at least one word and m_Words[0]
    // exists. The raw line is kept beside the words for @echo and the error messages.
    const DirectiveLine d{SplitWords(line), line};
    for (const Directive& directive : kDirectives)
        if (d.m_Words[0] == directive.m_Name)
            return (this->*directive.m_Run)(d);
    return Bad("unknown directive", d);
}

// Reports a directive that can't be carried out, with the whole line, on the script's own output.
// Its result can be returned directly by a directive.
bool CHeadlessRunner::Bad(const char* what, const DirectiveLine& d)
{
    Print(FormatLine("error: %s: %s", what, d.m_Line.c_str()));
    return true; // the script goes on
}

bool CHeadlessRunner::RunFramesDirective(const DirectiveLine& d)
{
    double n = 0;
    if (d.m_Words.size() != 2 || !ParseNumber(d.m_Words[1], n) || n < 0)
        return Bad("@frames needs a frame count", d);
    // A fraction is cut off: "@frames 2.7" runs 2 frames.
    return RunFrames(static_cast<int64_t>(n));
}

bool CHeadlessRunner::RunSeconds(const DirectiveLine& d)
{
    double seconds = 0;
    if (d.m_Words.size() != 2 || !ParseNumber(d.m_Words[1], seconds) || seconds < 0)
        return Bad("@seconds needs a time", d);
    // Rounds up to whole frames: at 12.5 ms, 1 second is 80 frames, and 0.01 seconds is 0.8, so 1
    // frame. Taking off 1e-9 keeps a division that lands a hair above a whole number, such as
    // 80.0000000001, from costing an extra frame.
    return RunFrames(static_cast<int64_t>(std::ceil(seconds * 1000.0 / m_Config.m_FrameMs - 1e-9)));
}

bool CHeadlessRunner::RunUntil(const DirectiveLine& d)
{
    const std::vector<std::string>& w = d.m_Words;
    double limit = 10000;
    if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && (!ParseNumber(w[2], limit) || limit < 0)))
        return Bad("@until needs a condition and at most a frame count", d);
    bool value = false;
    std::string error;
    // Evaluated once before any frame, so a condition that already holds runs none. It also finds
    // a bad field or number here, which is why the result of the call in the loop needn't be
    // checked: the text stays the same.
    if (!EvaluateCondition(w[1], value, error))
        return Bad(error.c_str(), d);
    int64_t n = 0;
    for (; !value && n < static_cast<int64_t>(limit) && !m_Over; ++n) {
        RunFrame();
        EvaluateCondition(w[1], value, error);
    }
    if (!value && !m_Over)
        Print(FormatLine("until %s: not reached after %lld frames", w[1].c_str(), static_cast<long long>(n)));
    return !m_Over;
}

bool CHeadlessRunner::Continue(const DirectiveLine& d)
{
    double limit = 20;
    if (d.m_Words.size() > 2 || (d.m_Words.size() == 2 && (!ParseNumber(d.m_Words[1], limit) || limit < 0)))
        return Bad("@continue takes at most a press count", d);
    double waiting = 0;
    for (int64_t n = 0; n < static_cast<int64_t>(limit) && !m_Over; ++n) {
        // The state is read before each press, so with no card waiting nothing is queued and no
        // frame is run. A command queued just before, such as changeLevel, hasn't taken effect at
        // that point; @skipcards is the one that runs a frame first.
        ReadField("waiting", waiting);
        if (waiting == 0.0)
            break;
        QueueCommand("advanceScriptText");
        RunFrame();
    }
    return !m_Over;
}

bool CHeadlessRunner::SkipCards(const DirectiveLine& d)
{
    double limit = 10000;
    if (d.m_Words.size() > 2 || (d.m_Words.size() == 2 && (!ParseNumber(d.m_Words[1], limit) || limit < 0)))
        return Bad("@skipcards takes at most a frame count", d);
    // The first frame runs what the script queued before (a changeLevel, say) in any case.
    double card = 1;
    int64_t n = 0;
    for (; n < static_cast<int64_t>(limit) && !m_Over && card != 0.0; ++n) {
        // Continue is pressed at every frame, whether or not the card is ready for it, unlike in
        // @continue.
        QueueCommand("advanceScriptText");
        RunFrame();
        ReadField("intro", card);
    }
    if (card != 0.0 && !m_Over)
        Print(FormatLine("skipcards: a card still shows after %lld frames", static_cast<long long>(n)));
    return !m_Over;
}

bool CHeadlessRunner::EnterLevel(const DirectiveLine& d)
{
    double a = 0, b = 0;
    // EnterZoneLevel is called only once both numbers are read, and directly, not through the
    // command buffer. A zone or level that the game refuses ends in the same error line.
    if (d.m_Words.size() != 3 || !ParseNumber(d.m_Words[1], a) || !ParseNumber(d.m_Words[2], b) ||
        !m_Game.EnterZoneLevel(static_cast<int>(a), static_cast<int>(b)))
        return Bad("@enter needs a zone (1 to 22) and a level", d);
    return true;
}

bool CHeadlessRunner::SetView(const DirectiveLine& d)
{
    double a = 0, b = 0;
    if (d.m_Words.size() != 3 || !ParseNumber(d.m_Words[1], a) || !ParseNumber(d.m_Words[2], b) || a <= 0 ||
        b <= 0 || a > 100000 || b > 100000)
        return Bad("@view needs a width and a height", d);
    if (m_Window) {
        if (a > HeadlessConfig::kMaxRenderSize || b > HeadlessConfig::kMaxRenderSize)
            return Bad("@view with --render needs a size of at most 8192 x 8192", d);
        // The window takes the size, and the game the view its device then has.
        m_Window->ResizeClient(static_cast<int>(a), static_cast<int>(b));
        return true;
    }
    m_Game.SetViewSize(static_cast<int>(a), static_cast<int>(b));
    return true;
}

bool CHeadlessRunner::MovePointer(const DirectiveLine& d)
{
    double a = 0, b = 0;
    if (d.m_Words.size() != 3 || !ParseNumber(d.m_Words[1], a) || !ParseNumber(d.m_Words[2], b) ||
        std::fabs(a) > 1e6 || std::fabs(b) > 1e6)
        return Bad("@pointer needs a pixel position", d);
    // The limit of a million pixels above keeps the conversion to int in range. Fractions are cut
    // off, so 10.7 becomes 10, whereas Aim rounds to the nearest pixel.
    m_Game.OnPointerMove(static_cast<int>(a), static_cast<int>(b));
    return true;
}

bool CHeadlessRunner::AimAt(const DirectiveLine& d)
{
    double a = 0, b = 0;
    if (d.m_Words.size() != 3 || !ParseNumber(d.m_Words[1], a) || !ParseNumber(d.m_Words[2], b))
        return Bad("@aim needs a world position", d);
    // The world point is turned into a pixel once, with the view as it is now. If the camera moves
    // later, the pointer stays at that pixel.
    Aim(static_cast<float>(a), static_cast<float>(b));
    return true;
}

bool CHeadlessRunner::SteerTo(const DirectiveLine& d)
{
    const std::vector<std::string>& w = d.m_Words;
    if (w.size() == 2 && w[1] == "off") {
        m_Steering = false;
        // If the last shot's "fireMass 1" has had no "fireMass 0" yet, it is sent here, since
        // Steer, which would have sent it, won't be called any more.
        if (m_ReleasePending)
            QueueCommand("fireMass 0");
        m_ReleasePending = false;
        return true;
    }
    double a = 0, b = 0, speed = 120;
    if (w.size() < 3 || w.size() > 4 || !ParseNumber(w[1], a) || !ParseNumber(w[2], b) ||
        (w.size() == 4 && (!ParseNumber(w[3], speed) || speed <= 0)))
        return Bad("@steer needs a world position and at most a speed, or off", d);
    // Only the goal is stored; shots come from Steer at the following frames. The time of the last
    // shot and a release still due are left alone, so changing the goal in the middle keeps the
    // half-second spacing.
    m_Steering = true;
    m_SteerX = static_cast<float>(a);
    m_SteerY = static_cast<float>(b);
    m_SteerSpeed = static_cast<float>(speed);
    return true;
}

bool CHeadlessRunner::PressKey(const DirectiveLine& d) { return KeyDirective(d, true); }

bool CHeadlessRunner::ReleaseKey(const DirectiveLine& d) { return KeyDirective(d, false); }

// Shared by @press and @release. The event is sent at once, and a key pressed stays down over the
// following frames until the script releases it.
bool CHeadlessRunner::KeyDirective(const DirectiveLine& d, bool pressed)
{
    if (d.m_Words.size() != 2)
        return Bad("a key name is needed", d);
    CWideString name = CWideString::FromUtf8(d.m_Words[1]);
    int code = KeyCodeFromName(name.CStr());
    if (code < 0)
        return Bad("unknown key", d);
    KeyEvent(code, pressed, false);
    return true;
}

bool CHeadlessRunner::Click(const DirectiveLine&)
{
    // The press goes to the bindings only if OnPointerDown doesn't take it; the release goes to
    // both in either case. No frame runs between the two.
    if (!m_Game.OnPointerDown())
        KeyEvent(kKeyMouse1, true, false);
    m_Game.OnPointerUp();
    KeyEvent(kKeyMouse1, false, false);
    return true;
}

bool CHeadlessRunner::PrintState(const DirectiveLine&)
{
    Print(DescribeState());
    return true;
}

bool CHeadlessRunner::PrintStats(const DirectiveLine& d)
{
    double a = 0;
    // The zone is checked before it is used as an index into m_Zones.
    if (d.m_Words.size() != 2 || !ParseNumber(d.m_Words[1], a) || !IsValidZone(static_cast<int>(a)))
        return Bad("@stats needs a zone number", d);
    const ZoneStats& z = m_Game.Stats().m_Zones[static_cast<int>(a)];
    std::string text = FormatLine("stats zone=%d locked=%d completed=%d mastered=%d levels=%d", static_cast<int>(a),
                              z.m_Locked, z.m_Completed, z.m_Mastered, static_cast<int>(z.m_Levels.size()));
    // A level tried 5 times and won twice, with number 3, adds " L3=5/2".
    for (const LevelStats& l : z.m_Levels)
        text += FormatLine(" L%d=%u/%u", l.levelNumber, l.attempts, l.wins);
    Print(text);
    return true;
}

bool CHeadlessRunner::PrintAchievements(const DirectiveLine&)
{
    std::string text = "achievements=";
    for (int i = 0; i < kAchievementCount; ++i)
        text += FormatLine("%s%d", i ? "," : "", m_Game.Stats().m_Achievements[i] ? 1 : 0);
    Print(text);
    return true;
}

bool CHeadlessRunner::Echo(const DirectiveLine& d)
{
    // Cuts the raw line after "@echo" and one separator, 6 characters, so blanks inside the text
    // are kept. With no text, an empty line is printed.
    Print(d.m_Line.size() > 6 ? d.m_Line.substr(6) : std::string());
    return true;
}

bool CHeadlessRunner::Screenshot(const DirectiveLine& d)
{
    if (d.m_Words.size() != 2 || !IsPlainName(d.m_Words[1]))
        return Bad("@screenshot needs a name of letters, digits, - _ and .", d);
    if (!m_Window)
        return Bad("@screenshot needs --render", d);
    if (!m_FrameDrawn)
        return Bad("@screenshot: no frame has been drawn yet", d);
    ScreenImage image;
    const std::string path = "Screenshots/" + d.m_Words[1] + ".tga";
    // The picture is written only if the capture succeeds; either failure gives the same error
    // line. The path printed is the one passed to the renderer, relative to the user's directory.
    if (!m_Game.Renderer().CaptureScreen(3, image) ||
        !m_Game.Renderer().WriteScreenshot(image, CWideString::FromUtf8(path)))
        return Bad("@screenshot could not write the picture", d);
    Print("screenshot " + path);
    return true;
}

bool CHeadlessRunner::Quit(const DirectiveLine&)
{
    // Tells the game first, then ends the run here, so no further frame is run and RunLine refuses
    // any later line.
    m_Game.OnWindowClosed();
    m_Over = true;
    return false;
}

// Reads one field from the state as it is now. For an unknown name it returns false and doesn't
// touch `value`.
bool CHeadlessRunner::ReadField(const std::string& name, double& value) const
{
    const Field* field = FindField(name);
    if (!field)
        return false;
    // StateOf needs a game that isn't const, hence the cast; the fields themselves see it through
    // const references.
    value = field->m_Read(StateOf(const_cast<CGame&>(m_Game), m_Frame));
    return true;
}

// Splits a condition at its operator and compares. On an error it returns false with a message and
// leaves `value` as it was.
bool CHeadlessRunner::EvaluateCondition(const std::string& condition, bool& value, std::string& error) const
{
    static const char* const kOps[] = {"<=", ">=", "==", "!=", "<", ">"};
    size_t at = std::string::npos;
    std::string op;
    for (const char* o : kOps) {
        size_t p = condition.find(o);
        // The leftmost operator wins, and at the same place the one listed first, because p must
        // be smaller to replace it. In "goals<=1", "<=" is found at 5, and "<", also at 5, doesn't
        // replace it; listing "<" first would leave "=1" as the number and fail.
        if (p != std::string::npos && (at == std::string::npos || p < at)) {
            at = p;
            op = o;
        }
    }
    std::string field = at == std::string::npos ? condition : condition.substr(0, at);
    double v = 0;
    if (!ReadField(field, v)) {
        error = "unknown field " + field;
        return false;
    }
    if (at == std::string::npos) {
        value = v != 0.0;
        return true;
    }
    double rhs = 0;
    if (!ParseNumber(condition.substr(at + op.size()), rhs)) {
        error = "a number is needed after " + op;
        return false;
    }
    if (op == "<") value = v < rhs;
    else if (op == "<=") value = v <= rhs;
    else if (op == ">") value = v > rhs;
    else if (op == ">=") value = v >= rhs;
    else if (op == "==") value = v == rhs;
    else value = v != rhs;
    return true;
}

std::string CHeadlessRunner::DescribeState() const
{
    // One state serves the whole line, so all the values belong to the same moment.
    const RunnerState state = StateOf(const_cast<CGame&>(m_Game), m_Frame);
    std::string text;
    for (const Field& f : kFields) {
        const double v = f.m_Read(state);
        if (!text.empty())
            text += ' ';
        if (f.m_Decimals == 0)
            text += FormatLine("%s=%lld", f.m_Name, static_cast<long long>(v));
        else
            text += FormatLine("%s=%.*f", f.m_Name, f.m_Decimals, v);
    }
    return text;
}

void CHeadlessRunner::Aim(float worldX, float worldY)
{
    float sx = 0, sy = 0;
    m_Game.View().WorldToScreen(worldX, worldY, sx, sy);
    // When the point has no finite place on the screen, the pointer stays where it was.
    if (!IsFinite(sx) || !IsFinite(sy))
        return;
    // Far-off points are clamped instead of refused as in @pointer, so that lround and the
    // conversion to int stay in range.
    sx = std::clamp(sx, -1e6f, 1e6f);
    sy = std::clamp(sy, -1e6f, 1e6f);
    m_Game.OnPointerMove(static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)));
}

// Decides before each frame whether the steering hand shoots. A shot takes two frames: "fireMass
// 1" in one and "fireMass 0" in the next, with m_ReleasePending carrying the debt between them.
void CHeadlessRunner::Steer()
{
    CDavodavuva& world = m_Game.World();
    const GameFlags& flags = GetGameFlags();
    const double nowMs = static_cast<double>(m_Frame) * m_Config.m_FrameMs;
    // The release comes before all the tests below, so the button goes up even if the player lost
    // control or the level ended in the frame between.
    if (m_ReleasePending) {
        QueueCommand("fireMass 0");
        m_ReleasePending = false;
    }
    // Only while the level runs under the player's control: a click during a card would move
    // the card on instead.
    double control = 0;
    ReadField("control", control);
    if (world.m_Zone == 0 || world.m_Finished || world.m_PlayerDead || control == 0.0 || flags.m_Paused)
        return;
    // Each shot at the ejection's base size: the size doubles for shots in quick succession.
    if (nowMs - m_LastShotMs < 500.0)
        return;
    const CBlob& p = world.Player();
    float ex = m_SteerX - p.m_X, ey = m_SteerY - p.m_Y;
    float dist = Length2D(ex, ey);
    // Wanted velocity: toward the point, slowing down on the way in.
    float speed = std::min(m_SteerSpeed, 0.6f * dist);
    // At the point itself the wanted velocity stays zero, which also avoids dividing by a distance
    // of 0.
    float wx = 0, wy = 0;
    if (dist > 0.0f) {
        wx = ex / dist * speed;
        wy = ey / dist * speed;
    }
    // The change needed from the present velocity. With the goal 100 units to the right, the
    // player at rest and a top speed of 120, the wanted speed is min(120, 60) = 60 and the change
    // is (60, 0). Full speed is asked for from 200 units away.
    float dvx = wx - p.m_VX, dvy = wy - p.m_VY;
    float dv = Length2D(dvx, dvy);
    // Small errors are left alone, as each shot costs the player mass: at speed 120 the threshold
    // is 14 units a second. Being at least 2, it also guarantees that the division by dv below
    // isn't by 0.
    if (dv < 0.1f * m_SteerSpeed + 2.0f)
        return;
    // The recoil pushes the player away from where it shoots: aim against the change wanted.
    float reach = 150.0f / m_Game.View().m_Zoom;
    // The aim point lies 150 pixels from the player at any zoom. In the example above, with a zoom
    // of 2, it is 75 units to the left, so the recoil pushes to the right. The pointer must be
    // placed before the shot is queued.
    Aim(p.m_X - dvx / dv * reach, p.m_Y - dvy / dv * reach);
    QueueCommand("fireMass 1");
    m_ReleasePending = true;
    m_LastShotMs = nowMs;
}

bool CHeadlessRunner::PlayReplay(CReplayPlayer& player)
{
    // Frames beyond the replay's own are the start-up's and the wait for an empty command
    // buffer: a few, never thousands.
    const int64_t limit = static_cast<int64_t>(player.Replay().m_FrameCount) + 1000;
    // For a replay of 4000 frames the limit is 5000. It bounds the run even if the player never
    // reports its end.
    for (int64_t n = 0; n < limit && !player.IsOver() && !m_Over; ++n)
        RunFrame();
    // Reached with the replay unfinished when the limit was hit or the game ended first. It is
    // stopped before the result is read and printed.
    if (!player.IsOver())
        player.Stop();
    Print(std::string(player.Matched() ? "replay match: " : "replay mismatch: ") + player.Describe());
    Print(DescribeState());
    // The result lets the caller tell a match from a mismatch, which the help gives as exit status
    // 3.
    return player.Matched();
}
