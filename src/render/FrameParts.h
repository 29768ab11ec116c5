#pragma once
#include "core/WideString.h"

class IBlobRenderer;

// What the renderer's frame needs of the parts above it (the splash, the menus, the
// achievement notifications, the music player). Every operation does nothing or answers
// "nothing there", so that a frame draws with none of them; the program installs the real ones.
class IFrameParts {
public:
    virtual ~IFrameParts() = default;

    // The music player is loading a track: the level introduction waits for it.
    virtual bool IsLoadingMusic() const { return false; }
    // The track playing, for the soundtrack credit: its display name and the seconds it has
    // played. False when no track is current.
    virtual bool GetCurrentTrack(CWideString& /*name*/, float& /*playedSeconds*/) const { return false; }
    // The game is still loading its sounds.
    virtual bool IsLoadingSounds() const { return false; }

    // The start-up splash over the menu world.
    virtual bool HasSplash() const { return false; }
    virtual void DrawSplash(IBlobRenderer& /*renderer*/) {}
    virtual bool IsSplashInFinalFade() const { return false; }
    // 0..1: how far the splash has come.
    virtual float GetSplashLevel() const { return 0.0f; }

    // The main menu (the map of zones) over the menu world.
    virtual bool IsMainMenuUp() const { return false; }
    // The game logo's opacity on the main menu's current page.
    virtual float GetMainMenuLogoOpacity() const { return 0.0f; }
    virtual void DrawMainMenu(IBlobRenderer& /*renderer*/) {}

    // Over everything, in this order: the in-game control set and, while the game's menu flag
    // is set, the game menu's set; then the achievement notifications.
    virtual void DrawControlSets(IBlobRenderer& /*renderer*/) {}
    virtual void DrawNotifications(IBlobRenderer& /*renderer*/) {}
};
