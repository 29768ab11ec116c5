#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Clock.h"
#include "core/WideString.h"

// What the game flow needs of the parts that draw, sound, show menus and announce
// achievements. Each is an interface whose every operation does nothing (or answers "nothing
// there"), so the game runs whole without a window, a sound card or a menu: the headless runner
// and the unit tests use the defaults, the windowed game installs the real parts.

class CDavodavuva;
class CGameView;
class CWorldParticles;

// A captured frame: width x height pixels of `m_Components` bytes (1 grey, 3 RGB, 4 RGBA),
// rows bottom-up.
struct ScreenImage {
    int m_Width = 0;
    int m_Height = 0;
    int m_Components = 0;
    std::vector<uint8_t> m_Pixels;
};

// The one renderer. It draws what the game's view model (CGameView) says: the game has already
// eased the zoom, placed the view rectangle and applied the level introduction for the frame.
class IGameRenderer {
public:
    virtual ~IGameRenderer() = default;
    // False for the stand-in: commands that need a real renderer (screenshot) do nothing.
    virtual bool IsPresent() const { return false; }
    // Set up for the current window (every new window), and the resources that live for the run.
    virtual bool Init() { return true; }
    virtual void SetWorld(CDavodavuva* /*world*/) {}
    // The world's particles: the renderer draws their systems and lends them the hazes' looks.
    virtual void SetParticles(CWorldParticles* /*particles*/) {}
    virtual void LoadResources() {}
    virtual void ReloadTextures() {}
    virtual void ReleaseTextures() {}
    // The render device can draw this frame.
    virtual bool CanRender() const { return false; }
    virtual void Render(const CGameView& /*view*/) {}
    virtual void ReleaseDeviceResources() {}
    virtual void Update(float /*dt*/) {}
    // A level (or the menu's world) has just been built: clocks, stars and orbits start over.
    virtual void ResetForLevel() {}
    virtual void ToggleStats() {}
    virtual void ApplyDetailLevel(int /*lod*/) {}
    // The size of the view in pixels; false when there is no device to ask.
    virtual bool GetViewSize(int& /*width*/, int& /*height*/) const { return false; }
    // Rows of the view hidden at its top (the pointer's y is measured below them).
    virtual int GetVerticalPad() const { return 0; }
    virtual bool CaptureScreen(int /*components*/, ScreenImage& /*image*/) { return false; }
    virtual bool WriteScreenshot(const ScreenImage& /*image*/, const CWideString& /*path*/) { return false; }
};

// The main menu (the map of zones) and the game menu over a level.
class IGameMenus {
public:
    virtual ~IGameMenus() = default;
    virtual void Build() {}
    // A new window: every control set is laid out again.
    virtual void RebuildForWindow() {}
    virtual void Update(float /*dt*/) {}
    virtual void RebuildMainMenu() {}
    virtual void RefreshMainMenu() {}
    virtual void HideMainMenu() {}
    virtual void SetMainMenuRootHidden(bool /*hidden*/) {}
    virtual void OnSplashStarted() {}
    virtual bool IsMainMenuBusy() const { return false; }
    // How far the map of zones has faded in, 0 to 1 (1 where nothing is drawn).
    virtual float GetMainMenuAlpha() const { return 1.0f; }
    // Shows the game menu page of a mode (0: none).
    virtual void ShowMode(int /*mode*/) {}
    virtual void CloseMenus() {}
    virtual void ApplyDetailLevel(int /*lod*/) {}
    // Pointer input; true when a press was consumed.
    virtual bool OnMainMenuPointerDown(bool /*buttonAlreadyDown*/) { return false; }
    virtual bool OnGameMenuPointerDown() { return false; }
    virtual void OnPointerMove(int /*x*/, int /*y*/) {}
    virtual void OnPointerUp() {}
};

// The sound system: music with its layers, the effects of world events, the three loops.
class IGameSound {
public:
    virtual ~IGameSound() = default;
    // True when a device opened and sound runs.
    virtual bool Start() { return false; }
    virtual void Shutdown() {}
    virtual void UpdateMusic(float /*step*/, float /*timeScale*/) {}
    virtual void SelectSong(int /*song*/, float /*delay*/) {}
    virtual bool IsLoadingSong() const { return false; }
    virtual int GetLayerCount() const { return 0; }
    virtual void SetLayerGain(int /*layer*/, float /*gain*/, float /*rate*/) {}
    virtual void SetMusicPaused(bool /*paused*/) {}
    virtual void PlayEffect(int /*type*/, float /*gain*/, float /*pitch*/) {}
    virtual void UpdateConsumePart(float /*gain*/, float /*pitch*/, float /*rate*/, bool /*immediate*/) {}
    virtual void UpdateConsumedPart(float /*gain*/, float /*pitch*/, float /*rate*/, bool /*immediate*/) {}
    virtual void UpdateConsumeShort(float /*gain*/, float /*pitch*/, float /*rate*/, bool /*immediate*/) {}
    virtual void SetLoopsPaused(bool /*paused*/) {}
    // The volume settings' master gains, 0 to 1.
    virtual void SetMusicGain(float /*gain*/) {}
    virtual void SetEffectsGain(float /*gain*/) {}
    // What the heads-up display shows of the music: the title, and seconds since it started.
    virtual void GetSongTitle(CWideString& out) const { out.Clear(); }
    virtual float GetSongTime() const { return 0.0f; }
};

// The achievements: what is earned lives in the statistics; announcing it is the notifier's.
class IAchievements {
public:
    virtual ~IAchievements() = default;
    // After the language and the textures are loaded.
    virtual void Register() {}
    virtual void Unlock(int /*index*/) {}
    virtual bool IsEarned(int /*index*/) const { return false; }
    virtual void UpdateNotifications(float /*dt*/) {}
    // A press on a showing notification opens the achievements screen; true when consumed.
    virtual bool OnNotificationPress() { return false; }
    virtual void OnNotificationHover(bool /*pointerInView*/) {}
};

// The score table of the run.
class IGameScores {
public:
    virtual ~IGameScores() = default;
    virtual void RecordScore(const CWideString& /*key*/, float /*ejectedFraction*/, float /*activeTime*/) {}
};

// The start-up splash over the menu world.
class IGameSplash {
public:
    virtual ~IGameSplash() = default;
    virtual void Advance(float dt) = 0;
    virtual bool IsFinished() const = 0;
    // 0..1: how far the menu world has faded in; the world runs at half of it.
    virtual float GetWorldLevel() const = 0;
    virtual void Skip() = 0;
};

class IGameSplashFactory {
public:
    virtual ~IGameSplashFactory() = default;
    // Null: no splash is shown.
    virtual std::unique_ptr<IGameSplash> CreateSplash() { return nullptr; }
};

// Every clock the game reads. The windowed game uses the monotonic clock; the headless runner
// moves a clock of its own by the fixed frame time, so that runs repeat exactly.
class IGameClock {
public:
    virtual ~IGameClock() = default;
    virtual MicroTime NowMicroseconds() = 0;
};

class CSystemGameClock : public IGameClock {
public:
    MicroTime NowMicroseconds() override { return ::NowMicroseconds(); }
};

class CManualGameClock : public IGameClock {
public:
    explicit CManualGameClock(MicroTime start = 0) : m_Now(start) {}
    MicroTime NowMicroseconds() override { return m_Now; }
    void Advance(MicroTime microseconds) { m_Now += microseconds; }
    void Set(MicroTime now) { m_Now = now; }

private:
    MicroTime m_Now;
};
