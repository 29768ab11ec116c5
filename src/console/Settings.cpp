/*
 * Defines the game's settings as global objects, constructed during static initialisation. Each
 * takes its name, its default as text, its flags, an optional description and then two pairs of a
 * switch and a number: the lower and the upper bound, where false means no bound and the number
 * beside it is a filler 0. Objects in one source file are constructed from top to bottom, so
 * moving a line changes the registry's order and with it the written file. A new setting also
 * needs its extern line in the header and a new total in GetSettingCount.
 */
#include "console/Settings.h"

// All settings live in this one file so that their registration order is fixed: the registry
// lists the newest first, and "Config.cfg" is written in registry order.

// Not saved.
CConsoleVar g_AchievementNotifyTimeVar(L"achievementNotifyTime", L"8.0", 0, nullptr, true, 0.0f, false, 0.0f);
// A lower bound of 0.001 instead of 0 keeps zero out of the range, so a value within it can be
// divided by.
CConsoleVar g_AchievementFadeTimeVar(L"achievementFadeTime", L"1.0", 0, nullptr, true, 0.001f, false, 0.0f);
CConsoleVar g_AchievementAnimateNotifyVar(L"achievementAnimateNotify", L"1", 0, nullptr, true, 0.0f, true, 1.0f);
// Empty by default, and InitLocalization takes it only when it is longer than one character, so
// LANG decides unless a configuration file has set it by then. The language is read there once: a
// later change shows only after InitLocalization and LoadLocalization run again.
CConsoleVar g_LangVar(L"lang", L"", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_SoundLengthsVar(L"soundLengths", L"2.0", 0, nullptr, true, 0.0f, false, 0.0f);
// This and the next two are the ones with a description; the other settings pass null for it.
CConsoleVar g_ConsoleSizeVar(L"consoleSize", L"0.5", 0, L"Controls the size of the console, in screen percentage", true, 0.1f, true, 1.0f);
// Neither switch is on, so the two zeros are not limits: no bound is given here for a negative or
// a huge number.
CConsoleVar g_ConsoleNotifyTimeVar(L"consoleNotifyTime", L"5.0", 0, L"Number of seconds before notify lines begin fading", false, 0.0f, false, 0.0f);
CConsoleVar g_ConsoleNotifyDrawVar(L"consoleNotifyDraw", L"0", 0, L"Flag indicating whether notify lines are drawn", false, 0.0f, false, 0.0f);
CConsoleVar g_DrawFeedingGlowVar(L"drawFeedingGlow", L"1", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_DrawSparklesVar(L"drawSparkles", L"1", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_SparkleFullSizeVar(L"sparkleFullSize", L"21", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_SparkleNoneSizeVar(L"sparkleNoneSize", L"16", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_RampStartVar(L"rampStart", L"0.15", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_RampSpeedVar(L"rampSpeed", L"1.0", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_ZoomRampSpeedVar(L"zoomRampSpeed", L"1.0", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_FancyStarsVar(L"fancyStars", L"1", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_LevelVignetteRadVar(L"levelVignetteRad", L"1.7", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_LevelVignetteVar(L"levelVignette", L"1", 0, nullptr, false, 0.0f, false, 0.0f);
// Bounded on both sides, 2 to 1000, with the default of 200 well inside. When changing a default,
// keep it within its own bounds.
CConsoleVar g_OrbitSamplesVar(L"orbitSamples", L"200", 0, nullptr, true, 2.0f, true, 1000.0f);
CConsoleVar g_DrawSizeGoalVar(L"drawSizeGoal", L"1", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_DrawBlobsVar(L"drawBlobs", L"1", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_DrawLevelGeometryVar(L"drawLevelGeometry", L"1", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_DrawStarsVar(L"drawStars", L"1", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_DrawParticlesVar(L"drawParticles", L"1", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_DrawScoreVar(L"drawScore", L"0", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_DrawVignetteVar(L"drawVignette", L"1", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_VignetteXRadVar(L"vignetteXRad", L"0.8", 0, nullptr, true, 0.5f, false, 0.0f);
CConsoleVar g_VignetteYRadVar(L"vignetteYRad", L"0.8", 0, nullptr, true, 0.5f, false, 0.0f);
CConsoleVar g_GrainLayersVar(L"grainLayers", L"0", 0, nullptr, true, 0.0f, true, 2.0f);
CConsoleVar g_GrainAlphaVar(L"grainAlpha", L"0.3", 0, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_GrainWrapVar(L"grainWrap", L"300", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_DropShadowAlphaVar(L"dropShadowAlpha", L"1.0", 0, nullptr, true, 0.0f, true, 1.0f);
// The upper bound stops just short of 1, so 1 itself lies outside the range.
CConsoleVar g_ZoomSmoothnessVar(L"zoomSmoothness", L"0.9f", 0, nullptr, true, 0.0f, true, 0.999f);
CConsoleVar g_MaxZoomSpeedVar(L"maxZoomSpeed", L"0.25f", 0, nullptr, true, 0.01f, false, 0.0f);
CConsoleVar g_TooltipTimeVar(L"tooltipTime", L"0.75f", 0, nullptr, true, 0.0f, false, 0.0f);
CConsoleVar g_MenuNoiseOfsVar(L"menuNoiseOfs", L"0.0", 0, nullptr, true, 0.0f, false, 0.0f);
CConsoleVar g_MenuNoiseGainVar(L"menuNoiseGain", L"20.0", 0, nullptr, true, 0.0f, false, 0.0f);
CConsoleVar g_MenuRolloverLockVar(L"menuRolloverLock", L"1", 0, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_MenuNoiseEnabledVar(L"menuNoiseEnabled", L"1", 0, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_MenuFloatFontsVar(L"menuFloatFonts", L"1", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_DrawSplatsVar(L"drawSplats", L"1", 0, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_MenuUnlockAnimTimeVar(L"menuUnlockAnimTime", L"5", 0, nullptr, true, 0.001f, false, 0.0f);
CConsoleVar g_MenuRoundRolloversVar(L"menuRoundRollovers", L"0", 0, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_MenuExpandingRolloversVar(L"menuExpandingRollovers", L"0", 0, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_SplatAlphaVar(L"splatAlpha", L"0.7", 0, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_SplatRadVar(L"splatRad", L"300", 0, nullptr, true, 0.0f, false, 0.0f);
CConsoleVar g_UseCloudVar(L"useCloud", L"0", 0, nullptr, false, 0.0f, false, 0.0f);
// At least 1, so a count of zero lies outside the range; no upper bound is set.
CConsoleVar g_ScoreClustersVar(L"scoreClusters", L"3", 0, nullptr, true, 1.0f, false, 0.0f);
CConsoleVar g_ScoreGraphSizeVar(L"scoreGraphSize", L"300", 0, nullptr, true, 100.0f, false, 0.0f);
CConsoleVar g_ScoreSqrtVar(L"scoreSqrt", L"0", 0, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_ScoreDrawClustersVar(L"scoreDrawClusters", L"0", 0, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_ScoreDrawPointsVar(L"scoreDrawPoints", L"1", 0, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_ScoreDrawAllPlayersVar(L"scoreDrawAllPlayers", L"1", 0, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_ScoreCurveAlphaVar(L"scoreCurveAlpha", L"0.1", 0, nullptr, true, 0.0f, true, 1.0f);

// Saved in "Config.cfg". Registered last and in reverse, so that the file lists them as
// renderLOD, fullscreen, ..., streamMusic, soundDevice.
CConsoleVar g_SoundDeviceVar(L"soundDevice", L"-1", kConsoleVarArchive, nullptr, true, -1.0f, false, 0.0f);
// Read-only as well as saved: a value from the configuration files still gets in, because
// StartupLockSettings runs after them, and from then on it is fixed until ShutdownConsole unlocks
// the list.
CConsoleVar g_StreamMusicVar(L"streamMusic", L"1", kConsoleVarArchive | kConsoleVarReadOnly, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_SsMusicGainVar(L"ss_MusicGain", L"1.0", kConsoleVarArchive, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_SsEffectsGainVar(L"ss_EffectsGain", L"1.0", kConsoleVarArchive, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_DrawHUDVar(L"drawHUD", L"1", kConsoleVarArchive, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_DrawOrbitVar(L"drawOrbit", L"0", kConsoleVarArchive, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_VsyncVar(L"vsync", L"0", kConsoleVarArchive, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_MouseOnlyVar(L"mouseOnly", L"0", kConsoleVarArchive, nullptr, true, 0.0f, true, 1.0f);
CConsoleVar g_PromptFullscreenOnStartupVar(L"promptFullscreenOnStartup", L"1", kConsoleVarArchive, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_PromptAllowUpdatesOnStartupVar(L"promptAllowUpdatesOnStartup", L"1", kConsoleVarArchive, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_AllowAutoUpdatesVar(L"allowAutoUpdates", L"1", kConsoleVarArchive, nullptr, false, 0.0f, false, 0.0f);
CConsoleVar g_DisplayDepthVar(L"displayDepth", L"32", kConsoleVarArchive, nullptr, false, 0.0f, false, 0.0f);
// Zero is outside the range of 30 to 1000, so it cannot stand for "no limit".
CConsoleVar g_MaxFramerateVar(L"maxFramerate", L"80", kConsoleVarArchive, nullptr, true, 30.0f, true, 1000.0f);
CConsoleVar g_FullscreenVar(L"fullscreen", L"0", kConsoleVarArchive, nullptr, false, 0.0f, false, 0.0f);
// Last to be constructed, so it heads the registry and the saved file; a setting added below it
// would take that place.
CConsoleVar g_RenderLODVar(L"renderLOD", L"0", kConsoleVarArchive, nullptr, true, 0.0f, true, 2.0f);

// Kept by hand: 54 settings without flags and 15 saved ones make 69. It has to change with every
// definition added or removed above.
int GetSettingCount() { return 69; }
