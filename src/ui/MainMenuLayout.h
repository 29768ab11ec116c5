#pragma once

// The map of zones as data: where each zone's button sits, what it runs and shows, and the
// sizes of the four tiers of the branches.

enum class EZoneTier : int { kIntro, kTier1, kTier2, kTier3, kTier4, kOptions };

struct ZoneTierInfo {
    float m_ButtonSize; // in layout units U
    float m_LevelSize;  // in layout units U; 0 for none
    float m_Spacing;    // how far the level buttons spread
    float m_GrowFactor; // 0.4: 1.4 times as large at full hover
};

inline constexpr ZoneTierInfo kZoneTiers[] = {
    {0.12f, 0.04f, 1.0f, 0.15f},           // intro
    {0.102f, 0.04f * 0.95f, 0.85f, 0.4f},  // 1
    {0.088f, 0.04f * 0.91f, 0.85f, 0.5f},  // 2
    {0.078f, 0.04f * 0.85f, 0.75f, 0.53f}, // 3
    {0.069f, 0.04f * 0.8f, 0.7f, 0.6f},    // 4
    {0.078f, 0.0f, 0.0f, 0.0f},            // options
};

inline constexpr const ZoneTierInfo& TierInfo(EZoneTier tier) { return kZoneTiers[static_cast<int>(tier)]; }

// The zone's statistics say how many levels the player has reached.
inline constexpr int kReached = -1;

struct ZoneButtonLayout {
    int m_Zone;
    const wchar_t* m_Command; // stored exactly, trailing blanks included
    const wchar_t* m_Caption;
    const wchar_t* m_Subscript; // null for none
    const wchar_t* m_NameKey;
    EZoneTier m_Tier;
    float m_X, m_Y; // home centre: (0.5 W + U X, 0.42 H + U Y)
    int m_Levels;
};

inline constexpr int kZoneButtonCount = 22;
inline constexpr ZoneButtonLayout kZoneButtons[kZoneButtonCount] = {
    {0, L"changeLevel pauseMenu", L"M", nullptr, L"ZoneName_OptionsAndCredits", EZoneTier::kOptions, 0, 0, 0},
    {1, L"changeLevel intro   ", L"IO", L"0", L"ZoneName_TwoIntroLevels", EZoneTier::kIntro, 0, 0, 2},
    {2, L"changeLevel ambient1", L"AO", L"1", L"ZoneName_AmbientWelcome", EZoneTier::kTier1, 0.1483f, -0.0706f, 2},
    {3, L"changeLevel ambient2", L"AO", L"2", L"ZoneName_AmbientTour", EZoneTier::kTier2, 0.2746f, -0.1308f, 4},
    {4, L"changeLevel ambient3a", L"AA", L"3", L"ZoneName_DeepAmbient", EZoneTier::kTier3, 0.4109f, -0.1546f, 3},
    {5, L"changeLevel ambient3b", L"AB", L"3", L"ZoneName_AmbientImpasse", EZoneTier::kTier3, 0.3440f, -0.0306f, 3},
    {6, L"changeLevel ambient3c", L"AC", L"3", L"ZoneName_AntiMatter", EZoneTier::kTier3, 0.2894f, -0.2456f, 3},
    {7, L"changeLevel ambient4a", L"AA", L"4", L"ZoneName_AmbientForever", EZoneTier::kTier4, 0.5225f, -0.1740f,
     kReached},
    {8, L"changeLevel ambient4b", L"AB", L"4", L"ZoneName_AmbientImpasseForever", EZoneTier::kTier4, 0.4625f, 0.0101f,
     kReached},
    {9, L"changeLevel ambient4c", L"AC", L"4", L"ZoneName_AntiMatterForever", EZoneTier::kTier4, 0.3781f, -0.3224f,
     kReached},
    {10, L"changeLevel force1  ", L"FO", L"1", L"ZoneName_ForceReception", EZoneTier::kTier1, -0.1483f, -0.0706f, 2},
    {11, L"changeLevel force2", L"FO", L"2", L"ZoneName_ForceAscension", EZoneTier::kTier2, -0.2746f, -0.1308f, 3},
    {12, L"changeLevel force3a", L"FA", L"3", L"ZoneName_ZenAttractors", EZoneTier::kTier3, -0.4109f, -0.1545f, 3},
    {13, L"changeLevel force3b", L"FB", L"3", L"ZoneName_WarpedChaos", EZoneTier::kTier3, -0.3440f, -0.0306f, 3},
    {14, L"changeLevel force3c", L"FC", L"3", L"ZoneName_Epicycles", EZoneTier::kTier3, -0.2894f, -0.2456f, 3},
    {15, L"changeLevel force4a", L"FA", L"4", L"ZoneName_AttractorsForever", EZoneTier::kTier4, -0.5225f, -0.1740f,
     kReached},
    {16, L"changeLevel force4b", L"FB", L"4", L"ZoneName_WarpedChaosForever", EZoneTier::kTier4, -0.4625f, 0.0101f,
     kReached},
    {17, L"changeLevel force4c", L"FC", L"4", L"ZoneName_EpicyclesForever", EZoneTier::kTier4, -0.3781f, -0.3224f,
     kReached},
    {18, L"changeLevel smart1  ", L"SO", L"1", L"ZoneName_ArtificialLife", EZoneTier::kTier1, 0, 0.1417f, 2},
    {19, L"changeLevel smart2", L"SO", L"2", L"ZoneName_SurvivalOfTheFittest", EZoneTier::kTier2, 0, 0.2625f, 3},
    {20, L"changeLevel smart3", L"SO", L"3", L"ZoneName_DeadlyEcosystems", EZoneTier::kTier3, 0, 0.3780f, 3},
    {21, L"changeLevel smart4", L"SO", L"4", L"ZoneName_DeadlyEcosystemsForever", EZoneTier::kTier4, 0, 0.4725f,
     kReached},
};

// The options button's centre, as fractions of the view.
inline constexpr float kOptionsButtonX = 0.913f;
inline constexpr float kOptionsButtonY = 0.878f;

// An endless zone may have been played to hundreds of levels: its map shows the buttons of the
// latest this many, so the arc below the zone stays a row of buttons one can aim at.
inline constexpr int kMaxShownLevelButtons = 12;

constexpr bool ZoneButtonsFollowTheZones()
{
    for (int i = 0; i < kZoneButtonCount; ++i)
        if (kZoneButtons[i].m_Zone != i)
            return false;
    return true;
}
static_assert(ZoneButtonsFollowTheZones(), "kZoneButtons lists zones 0 to 21 in order");
