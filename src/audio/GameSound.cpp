#include "audio/GameSound.h"

#include "console/Settings.h"

CGameSound::CGameSound() : m_System(m_Backend) {}

CGameSound::~CGameSound() { m_System.Shutdown(); }

void CGameSound::ApplyVolumeSettings()
{
    // The volume settings are the one place the player's choice lives; the sound system
    // follows them every frame, whoever changed them.
    m_System.SetMusicGain(g_SsMusicGainVar.GetFloat());
    m_System.SetEffectsGain(g_SsEffectsGainVar.GetFloat());
}

bool CGameSound::Start()
{
    if (!m_System.Init())
        return false;
    ApplyVolumeSettings();
    m_System.LoadPostSplashSounds();
    return true;
}

void CGameSound::Shutdown() { m_System.Shutdown(); }

void CGameSound::UpdateMusic(float step, float timeScale)
{
    ApplyVolumeSettings();
    m_System.UpdateMusic(step, timeScale);
}
