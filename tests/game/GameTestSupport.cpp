/*
 * Gives each test a private game and a sound stub that writes its requests down as text for the
 * test to search. The fixture resets the shared globals and settings, installs its own clock, then
 * builds world, game and command controller in that order. Its destructor detaches the globals and
 * takes the game down before the world it refers to. Tests then drive the game through command
 * lines and single frames.
 */
#include "GameTestSupport.h"

#include "console/ConsoleVar.h"
#include "core/Tokenizer.h"
#include "sim/SimGlobals.h"

#include <cmath>
#include <cstdio>

namespace tarvo_test {

namespace {

std::string Num(float v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
    return b;
}

// Settings the tests change, put back to their defaults around each test.
CConsoleVar* const kTouchedSettings[] = {
    &g_MouseOnlyVar,  &g_DrawOrbitVar, &g_MaxZoomSpeedVar,  &g_ZoomSmoothnessVar, &g_RampStartVar,
    &g_RampSpeedVar,  &g_ZoomRampSpeedVar, &g_MaxFramerateVar, &g_DrawHUDVar,   &g_RenderLODVar,
};

void ResetTouchedSettings()
{
    for (CConsoleVar* v : kTouchedSettings)
        v->SetString(v->GetDefault(), false);
}

} // namespace

void CRecordingSound::PlayEffect(int type, float gain, float pitch)
{
    m_Calls.push_back("effect " + std::to_string(type) + " " + Num(gain) + " " + Num(pitch));
}

void CRecordingSound::SelectSong(int song, float delay) { m_Calls.push_back("song " + std::to_string(song) + " " + Num(delay)); }

void CRecordingSound::SetLayerGain(int layer, float gain, float /*rate*/)
{
    m_Calls.push_back("layer " + std::to_string(layer) + " " + Num(gain));
}

void CRecordingSound::UpdateConsumeShort(float gain, float pitch, float /*rate*/, bool /*immediate*/)
{
    m_Calls.push_back("tone " + Num(gain) + " " + Num(pitch));
}

bool CRecordingSound::Has(const std::string& call) const
{
    for (const std::string& c : m_Calls)
        if (c == call)
            return true;
    return false;
}

int CRecordingSound::Count(const std::string& prefix) const
{
    int n = 0;
    // Searching backwards from position 0 can match only at the start. "effect 1" also counts
    // "effect 12 ...", so end a number with a space.
    for (const std::string& c : m_Calls)
        n += c.rfind(prefix, 0) == 0;
    return n;
}

CGameFixture::CGameFixture()
{
    ResetSimGlobals();
    ResetTouchedSettings();
    SetGameClock(&m_Clock);
    m_World = std::make_unique<CDavodavuva>();
    m_Stats.LoadStats(false);
    m_Game = std::make_unique<CGame>(*m_World, m_Stats);
    m_Game->SetSound(&m_Sound);
    m_Game->SetMenus(&m_Menus);
    m_Game->SetViewSize(1280, 720);
    m_Controller = new CCommandController;
    GetCommandController() = m_Controller;
    RegisterGameCommands(*m_Controller, *m_Game);
}

CGameFixture::~CGameFixture()
{
    GetCommandController() = CSmartPtr<CCommandController>();
    m_Game.reset();
    m_World.reset();
    // m_Clock is a member and dies after this body, so the global pointer to it must go first.
    SetGameClock(nullptr);
    DeleteGameFlags();
    ResetTouchedSettings();
    ResetSimGlobals();
}

void CGameFixture::Run(const std::wstring& line) { m_Controller->ExecuteLine(line.c_str()); }

void CGameFixture::Frame(float ms)
{
    m_Game->DrawFrame();
    // Milliseconds to whole microseconds: the default 12.5 becomes 12500. Drawing above still sees
    // the old time.
    m_Clock.Advance(static_cast<MicroTime>(std::llround(ms * 1000.0f)));
    m_Game->Update(ms);
}

void CGameFixture::FinishStartup()
{
    // Ends only because updates count m_StartupFrames down.
    while (Flags().m_StartupFrames > 0)
        Frame();
}

void CGameFixture::Enter(const wchar_t* zone, int level)
{
    Run(std::wstring(L"changeLevel ") + zone + L" " + std::to_wstring(level));
    Frame();
}

} // namespace tarvo_test
