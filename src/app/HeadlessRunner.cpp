#include "app/HeadlessRunner.h"

#include "app/Entry.h"
#include "app/GameAdapter.h"
#include "app/TextFormat.h"
#include "app/GameDisplay.h"
#include "app/WindowInput.h"
#include "app/X11Window.h"
#include "audio/GameSound.h"
#include "console/Command.h"
#include "console/KeyBindings.h"
#include "core/AppControl.h"
#include "core/Log.h"
#include "core/Math.h"
#include "game/Game.h"
#include "game/ScriptSequence.h"
#include "progress/GameStats.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char kHelp[] =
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
    "                   size on the X display (DISPLAY; Xvfb will do), so that @screenshot can\n"
    "                   write what the frame shows; the run is the same as without it\n"
    "  --sound          play the sound through OpenAL's default device (or the one its\n"
    "                   configuration names); frames are then also paced to the wall clock,\n"
    "                   so the sound plays at its own speed\n"
    "  --sound-trace F  with --sound: write a line to file F for each effect played:\n"
    "                   \"effect TYPE SAMPLE GAIN PITCH RESULT FRAME\", FRAME being the sound\n"
    "                   device's frame count at that moment (-1 when it cannot tell)\n"
    "  --help           this text\n"
    "\n"
    "Script lines:\n"
    "  Any ordinary line is command text, queued for the next frame, exactly as a key binding\n"
    "  or a menu button would queue it (for example: changeLevel intro 1, fireMass 1,\n"
    "  timeDilation -2, advanceScriptText). Empty lines and lines starting with # are skipped.\n"
    "  Lines starting with @ are directives:\n"
    "  @frames N           run N frames\n"
    "  @seconds S          run the frames of S seconds\n"
    "  @until COND [N]     run frames until COND holds, at most N (default 10000); when it\n"
    "                      does not, the line \"until COND: not reached after N frames\" is printed\n"
    "  @continue [N]       while the card showing waits for the continue key, queue\n"
    "                      advanceScriptText and run a frame, at most N times (default 20)\n"
    "  @skipcards [N]      runs frames, pressing continue at each, until no card of the\n"
    "                      level's introduction shows (at least one, at most N frames,\n"
    "                      default 10000)\n"
    "  @view W H           the view size in pixels (the window was resized)\n"
    "  @enter Z L          enters level L of zone Z by number, leaving any level first, as the\n"
    "                      map's buttons do; also the test levels of zone 22\n"
    "  @pointer X Y        the pointer at view pixel (X, Y), y downward from the top: fireMass\n"
    "                      aims there through the camera, as a mouse click does\n"
    "  @aim X Y            the pointer at the view pixel that shows world point (X, Y) now\n"
    "  @steer X Y [SPEED]  from now on, a steering hand brings the player to world point (X, Y)\n"
    "                      and keeps it there: before each frame it moves the pointer and queues\n"
    "                      \"fireMass 1\" / \"fireMass 0\", at most one shot each half second, aiming\n"
    "                      for a speed of at most SPEED world units a second (default 120)\n"
    "  @steer off          the hand lets go\n"
    "  @press KEY          a key or button goes down (key names as in bindings.cfg: SPACE, g,\n"
    "  @release KEY        MOUSE1 ...), through the key bindings\n"
    "  @click              the left button pressed and released at the pointer, as the window\n"
    "                      reports it (the menus first, then the bindings)\n"
    "  @print              one line of the game's state (below)\n"
    "  @stats Z            the statistics of zone Z\n"
    "  @achievements       the eleven achievement flags\n"
    "  @echo TEXT          prints TEXT\n"
    "  @screenshot NAME    with --render: writes the last frame drawn as the picture\n"
    "                      Screenshots/NAME.tga in the user's directory and prints\n"
    "                      \"screenshot PATH\" (NAME: letters, digits, - _ and ., not first)\n"
    "  @quit               ends the run (as closing the window does)\n"
    "\n"
    "A directive that cannot be read prints a line starting with \"error: \" and is skipped.\n"
    "At the end of the script the run ends as if the window had been closed: the statistics\n"
    "are saved, then the settings.\n"
    "\n"
    "Conditions: a field alone (true when not 0) or FIELD OP NUMBER with OP one of\n"
    "< <= > >= == != and no blanks, for example: won, dead, goals<=1, time>5.\n"
    "\n"
    "Output: only what the script prints goes to standard output (the log goes to standard\n"
    "error and to Tarvo.log). @print writes one line of blank-separated NAME=VALUE pairs:\n"
    "  frame zone level attempt won dead finished hopeless control running paused menu intro\n"
    "  waiting goals blobs mass x y vx vy time wintimer dilation target zoom failures variant\n"
    "  nextzone\n"
    "  control:  the player can act now (the game and the card showing let it, and the\n"
    "            simulation moves)\n"
    "  running:  the simulation moves\n"
    "  intro:    a card of the level introduction is showing\n"
    "  waiting:  that card holds until advanceScriptText\n"
    "  goals:    goal objects left\n"
    "  mass, x, y, vx, vy: the player's\n"
    "  time:     seconds in the level; wintimer: the goal or exit timer\n"
    "  dilation, target: the time dilation and its target; zoom: pixels per world unit\n"
    "  variant:  the random variant's seed, 0 for the level as designed\n"
    "Every field of @print can also be a condition of @until.\n"
    "@stats Z writes: stats zone=Z locked= completed= mastered= levels=N followed by\n"
    "  L<level>=<attempts>/<wins> for each level record.\n"
    "\n"
    "Exit status: 0; 1 when --render finds no display to draw on; 2 for a bad command line or an\n"
    "unreadable script.\n";

std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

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
    if (name.empty() || name.size() > 64 || name[0] == '.')
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
}

// The drawing mode's window reports to the game only what keeps the run the script's: its size
// and the loss of the display. Keys and the pointer come from the script alone.
class CRunnerWindowInput : public IWindowInput {
public:
    explicit CRunnerWindowInput(CGame& game) : m_Game(game) {}
    void OnWindowResized() override { m_Game.OnWindowResized(); }
    void OnDisplayLost() override { m_Game.SaveBeforeLostDisplay(); }

private:
    CGame& m_Game;
};

void QueueCommand(const std::string& text)
{
    if (CSmartPtr<CCommandController> controller = GetCommandController()) {
        CWideString line = CWideString::FromUtf8(text);
        line.AppendChar(L'\n');
        controller->AddText(line.CStr());
    }
}

} // namespace

const char* GetHeadlessHelp() { return kHelp; }

bool ParseHeadlessArgs(int argc, char** argv, HeadlessConfig& config, bool& help, std::string& error)
{
    help = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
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
        } else if (a == "--render") {
            config.m_Render = true;
        } else if (a == "--view") {
            int w = 0, h = 0;
            if (i + 1 >= argc || std::sscanf(argv[i + 1], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 100000 ||
                h > 100000) {
                error = "--view needs a size such as 1280x720";
                return false;
            }
            config.m_ViewWidth = w;
            config.m_ViewHeight = h;
            ++i;
        } else if (a == "--sound") {
            config.m_Sound = true;
        } else if (a == "--sound-trace") {
            if (i + 1 >= argc || !argv[i + 1][0]) {
                error = "--sound-trace needs a file";
                return false;
            }
            config.m_SoundTrace = argv[++i];
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            error = "unknown option " + a;
            return false;
        } else if (config.m_Script.empty()) {
            config.m_Script = a;
        } else {
            error = "only one script can be given";
            return false;
        }
    }
    return true;
}

CHeadlessRunner::CHeadlessRunner(CGame& game, CManualGameClock& clock, const HeadlessConfig& config, std::FILE* out,
                                 IAppWindow* window)
    : m_Game(game), m_Clock(clock), m_Config(config), m_Out(out), m_Window(window)
{
}

void CHeadlessRunner::Print(const std::string& text)
{
    std::fputs(text.c_str(), m_Out);
    std::fputc('\n', m_Out);
    std::fflush(m_Out);
}

void CHeadlessRunner::RunFrame()
{
    if (m_Config.m_Sound) {
        // The sound device plays in real time: a frame waits for its moment.
        if (m_Frame == 0)
            m_WallStart = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(m_WallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double, std::milli>(
                                                            static_cast<double>(m_Frame) * m_Config.m_FrameMs)));
    }
    if (m_Steering)
        Steer();
    if (m_Window) {
        m_Window->PumpEvents();
        if (m_FrameDrawn)
            m_Window->SwapBuffers();
        m_FrameDrawn = true;
    }
    m_Game.DrawFrame();
    const auto us = static_cast<MicroTime>(std::llround(m_Config.m_FrameMs * 1000.0));
    m_Clock.Advance(us);
    m_Game.Update(static_cast<float>(m_Config.m_FrameMs));
    ++m_Frame;
    if (!IsAppRunning())
        m_Over = true;
}

bool CHeadlessRunner::RunFrames(int64_t count)
{
    for (int64_t i = 0; i < count && !m_Over; ++i)
        RunFrame();
    return !m_Over;
}

bool CHeadlessRunner::RunLine(const std::string& rawLine)
{
    if (m_Over)
        return false;
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#')
        return true;
    line = line.substr(start);
    if (line[0] == '@')
        return RunDirective(line);
    QueueCommand(line);
    return true;
}

bool CHeadlessRunner::RunDirective(const std::string& line)
{
    std::vector<std::string> w = SplitWords(line);
    const std::string& d = w[0];
    double a = 0, b = 0;
    auto bad = [&](const char* what) {
        Print(FormatLine("error: %s: %s", what, line.c_str()));
        return true;
    };

    if (d == "@frames") {
        if (w.size() != 2 || !ParseNumber(w[1], a) || a < 0)
            return bad("@frames needs a frame count");
        return RunFrames(static_cast<int64_t>(a));
    }
    if (d == "@seconds") {
        if (w.size() != 2 || !ParseNumber(w[1], a) || a < 0)
            return bad("@seconds needs a time");
        return RunFrames(static_cast<int64_t>(std::ceil(a * 1000.0 / m_Config.m_FrameMs - 1e-9)));
    }
    if (d == "@until") {
        double limit = 10000;
        if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && (!ParseNumber(w[2], limit) || limit < 0)))
            return bad("@until needs a condition and at most a frame count");
        bool value = false;
        std::string error;
        if (!EvaluateCondition(w[1], value, error))
            return bad(error.c_str());
        int64_t n = 0;
        for (; !value && n < static_cast<int64_t>(limit) && !m_Over; ++n) {
            RunFrame();
            EvaluateCondition(w[1], value, error);
        }
        if (!value && !m_Over)
            Print(FormatLine("until %s: not reached after %lld frames", w[1].c_str(), static_cast<long long>(n)));
        return !m_Over;
    }
    if (d == "@continue") {
        double limit = 20;
        if (w.size() > 2 || (w.size() == 2 && (!ParseNumber(w[1], limit) || limit < 0)))
            return bad("@continue takes at most a press count");
        double waiting = 0;
        for (int64_t n = 0; n < static_cast<int64_t>(limit) && !m_Over; ++n) {
            ReadField("waiting", waiting);
            if (waiting == 0.0)
                break;
            QueueCommand("advanceScriptText");
            RunFrame();
        }
        return !m_Over;
    }
    if (d == "@skipcards") {
        double limit = 10000;
        if (w.size() > 2 || (w.size() == 2 && (!ParseNumber(w[1], limit) || limit < 0)))
            return bad("@skipcards takes at most a frame count");
        // The first frame runs what the script queued before (a changeLevel, say) in any case.
        double card = 1;
        int64_t n = 0;
        for (; n < static_cast<int64_t>(limit) && !m_Over && card != 0.0; ++n) {
            QueueCommand("advanceScriptText");
            RunFrame();
            ReadField("intro", card);
        }
        if (card != 0.0 && !m_Over)
            Print(FormatLine("skipcards: a card still shows after %lld frames", static_cast<long long>(n)));
        return !m_Over;
    }
    if (d == "@view") {
        if (w.size() != 3 || !ParseNumber(w[1], a) || !ParseNumber(w[2], b) || a <= 0 || b <= 0 || a > 100000 ||
            b > 100000)
            return bad("@view needs a width and a height");
        m_Game.SetViewSize(static_cast<int>(a), static_cast<int>(b));
        return true;
    }
    if (d == "@enter") {
        if (w.size() != 3 || !ParseNumber(w[1], a) || !ParseNumber(w[2], b) ||
            !m_Game.EnterZoneLevel(static_cast<int>(a), static_cast<int>(b)))
            return bad("@enter needs a zone (1 to 22) and a level");
        return true;
    }
    if (d == "@pointer") {
        if (w.size() != 3 || !ParseNumber(w[1], a) || !ParseNumber(w[2], b) || std::fabs(a) > 1e6 ||
            std::fabs(b) > 1e6)
            return bad("@pointer needs a pixel position");
        m_Game.OnPointerMove(static_cast<int>(a), static_cast<int>(b));
        return true;
    }
    if (d == "@aim") {
        if (w.size() != 3 || !ParseNumber(w[1], a) || !ParseNumber(w[2], b))
            return bad("@aim needs a world position");
        Aim(static_cast<float>(a), static_cast<float>(b));
        return true;
    }
    if (d == "@steer") {
        if (w.size() == 2 && w[1] == "off") {
            m_Steering = false;
            if (m_ReleasePending)
                QueueCommand("fireMass 0");
            m_ReleasePending = false;
            return true;
        }
        double speed = 120;
        if (w.size() < 3 || w.size() > 4 || !ParseNumber(w[1], a) || !ParseNumber(w[2], b) ||
            (w.size() == 4 && (!ParseNumber(w[3], speed) || speed <= 0)))
            return bad("@steer needs a world position and at most a speed, or off");
        m_Steering = true;
        m_SteerX = static_cast<float>(a);
        m_SteerY = static_cast<float>(b);
        m_SteerSpeed = static_cast<float>(speed);
        return true;
    }
    if (d == "@press" || d == "@release") {
        if (w.size() != 2)
            return bad("a key name is needed");
        CWideString name = CWideString::FromUtf8(w[1]);
        int code = KeyCodeFromName(name.CStr());
        if (code < 0)
            return bad("unknown key");
        KeyEvent(code, d == "@press", false);
        return true;
    }
    if (d == "@click") {
        if (!m_Game.OnPointerDown())
            KeyEvent(kKeyMouse1, true, false);
        m_Game.OnPointerUp();
        KeyEvent(kKeyMouse1, false, false);
        return true;
    }
    if (d == "@print") {
        Print(DescribeState());
        return true;
    }
    if (d == "@stats") {
        if (w.size() != 2 || !ParseNumber(w[1], a) || !IsValidZone(static_cast<int>(a)))
            return bad("@stats needs a zone number");
        const ZoneStats& z = m_Game.Stats().m_Zones[static_cast<int>(a)];
        std::string text = FormatLine("stats zone=%d locked=%d completed=%d mastered=%d levels=%d", static_cast<int>(a),
                                  z.m_Locked, z.m_Completed, z.m_Mastered, static_cast<int>(z.m_Levels.size()));
        for (const LevelStats& l : z.m_Levels)
            text += FormatLine(" L%d=%u/%u", l.levelNumber, l.attempts, l.wins);
        Print(text);
        return true;
    }
    if (d == "@achievements") {
        std::string text = "achievements=";
        for (int i = 0; i < kAchievementCount; ++i)
            text += FormatLine("%s%d", i ? "," : "", m_Game.Stats().m_Achievements[i] ? 1 : 0);
        Print(text);
        return true;
    }
    if (d == "@echo") {
        Print(line.size() > 6 ? line.substr(6) : std::string());
        return true;
    }
    if (d == "@screenshot") {
        if (w.size() != 2 || !IsPlainName(w[1]))
            return bad("@screenshot needs a name of letters, digits, - _ and .");
        if (!m_Window)
            return bad("@screenshot needs --render");
        if (!m_FrameDrawn)
            return bad("@screenshot: no frame has been drawn yet");
        if (!WriteScreenshot(w[1]))
            return bad("@screenshot could not write the picture");
        return true;
    }
    if (d == "@quit") {
        m_Game.OnWindowClosed();
        m_Over = true;
        return false;
    }
    return bad("unknown directive");
}

bool CHeadlessRunner::ReadField(const std::string& name, double& v) const
{
    const CDavodavuva& world = const_cast<CGame&>(m_Game).World();
    const GameFlags& flags = GetGameFlags();
    const CBlob& p = world.Blob(0);
    ScriptSequence* script = m_Game.TutorialScript();
    if (name == "frame") v = static_cast<double>(m_Frame);
    else if (name == "zone") v = world.m_Zone;
    else if (name == "level") v = world.m_Level;
    else if (name == "attempt") v = world.m_Attempt;
    else if (name == "won") v = world.m_Won;
    else if (name == "dead") v = world.m_PlayerDead;
    else if (name == "finished") v = world.m_Finished;
    else if (name == "hopeless") v = world.m_Hopeless;
    else if (name == "control") {
        // What a command would find: the game gives control, the card showing (if any) lets
        // the player act, and the simulation moves.
        ScriptElement* card = script ? script->GetCurrent() : nullptr;
        v = flags.m_PlayerInControl && world.m_SimSpeed > 0.0f && (!card || card->m_InControl);
    }
    else if (name == "running") v = world.m_SimSpeed > 0.0f;
    else if (name == "paused") v = flags.m_Paused;
    else if (name == "menu") v = flags.m_MenuMode;
    else if (name == "intro") v = script && script->GetCurrent();
    else if (name == "waiting") {
        // The card showing holds until the continue key.
        ScriptElement* card = script ? script->GetCurrent() : nullptr;
        v = card && card->m_WaitForKey && card->m_KeyAdvances && !card->m_KeyPressed && card->m_Time > card->m_FadeInTime;
    }
    else if (name == "goals") v = world.m_GoalObjectsLeft;
    else if (name == "blobs") v = world.m_BlobCount;
    else if (name == "mass") v = p.m_Mass;
    else if (name == "x") v = p.m_X;
    else if (name == "y") v = p.m_Y;
    else if (name == "vx") v = p.m_VX;
    else if (name == "vy") v = p.m_VY;
    else if (name == "time") v = world.m_LevelTime;
    else if (name == "wintimer") v = world.m_WinTimer;
    else if (name == "dilation") v = world.m_TimeDilation;
    else if (name == "target") v = world.m_TargetTimeDilation;
    else if (name == "zoom") v = m_Game.View().m_Zoom;
    else if (name == "failures") v = world.m_Failures;
    else if (name == "variant") v = world.m_VariantSeed;
    else if (name == "nextzone") v = world.m_NextZone;
    else return false;
    return true;
}

bool CHeadlessRunner::EvaluateCondition(const std::string& condition, bool& value, std::string& error) const
{
    static const char* const kOps[] = {"<=", ">=", "==", "!=", "<", ">"};
    size_t at = std::string::npos;
    std::string op;
    for (const char* o : kOps) {
        size_t p = condition.find(o);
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
    auto f = [this](const char* name) {
        double v = 0;
        ReadField(name, v);
        return v;
    };
    return FormatLine("frame=%lld zone=%d level=%d attempt=%d won=%d dead=%d finished=%d hopeless=%d control=%d "
                  "running=%d paused=%d menu=%d intro=%d waiting=%d goals=%d blobs=%d mass=%.3f x=%.3f y=%.3f vx=%.3f "
                  "vy=%.3f time=%.3f wintimer=%.3f dilation=%.4f target=%.4f zoom=%.4f failures=%d variant=%d nextzone=%d",
                  static_cast<long long>(m_Frame), static_cast<int>(f("zone")), static_cast<int>(f("level")),
                  static_cast<int>(f("attempt")), static_cast<int>(f("won")), static_cast<int>(f("dead")),
                  static_cast<int>(f("finished")), static_cast<int>(f("hopeless")), static_cast<int>(f("control")),
                  static_cast<int>(f("running")), static_cast<int>(f("paused")), static_cast<int>(f("menu")),
                  static_cast<int>(f("intro")), static_cast<int>(f("waiting")), static_cast<int>(f("goals")), static_cast<int>(f("blobs")), f("mass"),
                  f("x"), f("y"), f("vx"), f("vy"), f("time"), f("wintimer"), f("dilation"), f("target"), f("zoom"),
                  static_cast<int>(f("failures")), static_cast<int>(f("variant")), static_cast<int>(f("nextzone")));
}

bool CHeadlessRunner::WriteScreenshot(const std::string& name)
{
    ScreenImage image;
    if (!m_Game.Renderer().CaptureScreen(3, image))
        return false;
    const std::string path = "Screenshots/" + name + ".tga";
    if (!m_Game.Renderer().WriteScreenshot(image, CWideString::FromUtf8(path)))
        return false;
    Print("screenshot " + path);
    return true;
}

void CHeadlessRunner::Aim(float worldX, float worldY)
{
    float sx = 0, sy = 0;
    m_Game.View().WorldToScreen(worldX, worldY, sx, sy);
    if (!IsFinite(sx) || !IsFinite(sy))
        return;
    sx = std::clamp(sx, -1e6f, 1e6f);
    sy = std::clamp(sy, -1e6f, 1e6f);
    m_Game.OnPointerMove(static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)));
}

void CHeadlessRunner::Steer()
{
    CDavodavuva& world = m_Game.World();
    const GameFlags& flags = GetGameFlags();
    const double nowMs = static_cast<double>(m_Frame) * m_Config.m_FrameMs;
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
    float wx = 0, wy = 0;
    if (dist > 0.0f) {
        wx = ex / dist * speed;
        wy = ey / dist * speed;
    }
    float dvx = wx - p.m_VX, dvy = wy - p.m_VY;
    float dv = Length2D(dvx, dvy);
    if (dv < 0.1f * m_SteerSpeed + 2.0f)
        return;
    // The recoil pushes the player away from where it shoots: aim against the change wanted.
    float reach = 150.0f / m_Game.View().m_Zoom;
    Aim(p.m_X - dvx / dv * reach, p.m_Y - dvy / dv * reach);
    QueueCommand("fireMass 1");
    m_ReleasePending = true;
    m_LastShotMs = nowMs;
}

namespace {

// The script, line by line as it arrives, then the end of the run as closing the window ends it.
int RunScript(CGame& game, CAppGameAdapter& adapter, CManualGameClock& clock, const HeadlessConfig& config,
              std::FILE* script, std::FILE* report, IAppWindow* window)
{
    game.SetViewSize(config.m_ViewWidth, config.m_ViewHeight);
    adapter.Initialize(config.m_Sound, false);

    CHeadlessRunner runner(game, clock, config, report, window);
    std::string line;
    char chunk[4096];
    bool running = true;
    while (running && std::fgets(chunk, sizeof chunk, script)) {
        line += chunk;
        if (line.empty() || line.back() != '\n') {
            if (!std::feof(script))
                continue; // a longer line: read on
        }
        running = runner.RunLine(line);
        line.clear();
    }
    if (running && !line.empty())
        runner.RunLine(line);
    if (IsAppRunning())
        game.OnWindowClosed();
    SetAppRunning(false);
    adapter.Teardown(true);
    return 0;
}

} // namespace

int RunHeadless(int argc, char** argv)
{
    HeadlessConfig config;
    bool help = false;
    std::string error;
    if (!ParseHeadlessArgs(argc, argv, config, help, error)) {
        std::fprintf(stderr, "tarvo-headless: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (!config.m_SoundTrace.empty() && !config.m_Sound) {
        std::fprintf(stderr, "tarvo-headless: --sound-trace needs --sound (see --help)\n");
        return 2;
    }
    std::FILE* script = stdin;
    if (!config.m_Script.empty() && config.m_Script != "-") {
        script = std::fopen(config.m_Script.c_str(), "rb");
        if (!script) {
            std::fprintf(stderr, "tarvo-headless: cannot read %s\n", config.m_Script.c_str());
            return 2;
        }
    }

    // What the script prints is the only thing on standard output: keep the real stream for
    // it and send whatever else the game writes there (the simulation's "zero mass!!!!") to
    // standard error.
    std::fflush(stdout);
    std::FILE* report = nullptr;
    int reportFd = dup(STDOUT_FILENO);
    if (reportFd >= 0 && (report = fdopen(reportFd, "w")) != nullptr) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
    } else {
        if (reportFd >= 0)
            close(reportFd);
        report = stdout;
    }

    // Start at a moment that is not the clock's zero, as a real clock never reads 0.
    CManualGameClock clock(3600LL * 1000 * 1000);
    SetGameClock(&clock);
    int status = 0;
    std::FILE* trace = nullptr;
    {
        // The sound outlives the game that plays through it.
        std::unique_ptr<CGameSound> sound;
        if (config.m_Sound)
            sound = std::make_unique<CGameSound>();
        if (!config.m_SoundTrace.empty()) {
            trace = std::fopen(config.m_SoundTrace.c_str(), "w");
            if (!trace)
                std::fprintf(stderr, "tarvo-headless: cannot write %s\n", config.m_SoundTrace.c_str());
        }
        if (sound && trace) {
            SoundSystem& system = sound->System();
            system.SetEffectObserver([trace, &system](int type, int sample, float gain, float pitch, int result) {
                std::fprintf(trace, "effect %d %d %.5f %.5f %d %lld\n", type, sample, static_cast<double>(gain),
                             static_cast<double>(pitch), result, static_cast<long long>(system.Backend().GetDeviceFrame()));
            });
        }
        CGame game(GetWorld(), GetGameStats());
        // The drawing mode draws with the windowed game's renderer; without it the game has none.
        std::unique_ptr<CGameDisplay> display;
        if (config.m_Render)
            display = std::make_unique<CGameDisplay>(game);
        if (sound)
            game.SetSound(sound.get());
        CAppGameAdapter adapter(game);
        char windowOption[] = "window", soundOption[] = "nosound", splashOption[] = "nosplash";
        char* startArgs[] = {argv[0], windowOption, splashOption, soundOption, nullptr};
        StartApp(config.m_Sound ? 3 : 4, startArgs, adapter);
        SetAppRunning(true);
        CRunnerWindowInput windowInput(game);
        std::unique_ptr<CX11Window> window;
        if (config.m_Render) {
            window = std::make_unique<CX11Window>(windowInput);
            window->SetRequestedSize(config.m_ViewWidth, config.m_ViewHeight);
            if (!window->Create(CWideString(L"Tarvo"), false, 0, nullptr)) {
                LogError(L"--render needs an X display to draw on; exiting.");
                window->Destroy();
                SetAppRunning(false);
                adapter.Teardown(true);
                status = 1;
            }
        }
        if (status == 0)
            status = RunScript(game, adapter, clock, config, script, report, window.get());
        if (window)
            window->Destroy();
        if (sound)
            sound->System().SetEffectObserver(nullptr);
    }
    if (trace)
        std::fclose(trace);
    if (script != stdin)
        std::fclose(script);
    if (report != stdout)
        std::fclose(report);
    DestroyLog();
    SetGameClock(nullptr);
    return status;
}
