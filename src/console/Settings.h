/*
 * Declares the settings that Settings.cpp defines, so that other code can reach them by naming the
 * object directly, with no look-up by name. The order of the lines here has no effect on
 * registration, which follows the definitions alone. Constructors of globals in other source files
 * must not use these objects, because C++ does not fix the order of construction between source
 * files.
 */
#pragma once
#include "console/ConsoleVar.h"

// Every setting of the game, one process-wide object each. The owners of the change callbacks
// (window, renderer, sound, menus) attach them with SetCallback when they start.

extern CConsoleVar g_AchievementNotifyTimeVar;
extern CConsoleVar g_AchievementFadeTimeVar;
extern CConsoleVar g_AchievementAnimateNotifyVar;
// Read by InitLocalization, so it has to be set before that call to have a say in the language.
extern CConsoleVar g_LangVar;
extern CConsoleVar g_SoundLengthsVar;
extern CConsoleVar g_ConsoleSizeVar;
extern CConsoleVar g_ConsoleNotifyTimeVar;
extern CConsoleVar g_ConsoleNotifyDrawVar;
extern CConsoleVar g_DrawFeedingGlowVar;
extern CConsoleVar g_DrawSparklesVar;
extern CConsoleVar g_SparkleFullSizeVar;
extern CConsoleVar g_SparkleNoneSizeVar;
// Stands among unsaved settings here, yet it is defined with the saved ones: look at the flags in
// the definition, not at the place of the line, to learn whether a setting is written out.
extern CConsoleVar g_FullscreenVar;
extern CConsoleVar g_RenderLODVar;
extern CConsoleVar g_RampStartVar;
extern CConsoleVar g_RampSpeedVar;
extern CConsoleVar g_ZoomRampSpeedVar;
extern CConsoleVar g_FancyStarsVar;
extern CConsoleVar g_LevelVignetteRadVar;
extern CConsoleVar g_LevelVignetteVar;
extern CConsoleVar g_OrbitSamplesVar;
extern CConsoleVar g_DrawSizeGoalVar;
extern CConsoleVar g_DrawBlobsVar;
extern CConsoleVar g_DrawLevelGeometryVar;
extern CConsoleVar g_DrawStarsVar;
extern CConsoleVar g_DrawParticlesVar;
extern CConsoleVar g_DrawScoreVar;
extern CConsoleVar g_DrawVignetteVar;
extern CConsoleVar g_VignetteXRadVar;
extern CConsoleVar g_VignetteYRadVar;
extern CConsoleVar g_GrainLayersVar;
extern CConsoleVar g_GrainAlphaVar;
extern CConsoleVar g_GrainWrapVar;
extern CConsoleVar g_DropShadowAlphaVar;
extern CConsoleVar g_ZoomSmoothnessVar;
extern CConsoleVar g_MaxZoomSpeedVar;
extern CConsoleVar g_TooltipTimeVar;
extern CConsoleVar g_MenuNoiseOfsVar;
extern CConsoleVar g_MenuNoiseGainVar;
extern CConsoleVar g_MenuRolloverLockVar;
extern CConsoleVar g_MenuNoiseEnabledVar;
extern CConsoleVar g_MenuFloatFontsVar;
extern CConsoleVar g_DrawSplatsVar;
extern CConsoleVar g_MenuUnlockAnimTimeVar;
extern CConsoleVar g_MenuRoundRolloversVar;
extern CConsoleVar g_MenuExpandingRolloversVar;
extern CConsoleVar g_SplatAlphaVar;
extern CConsoleVar g_SplatRadVar;
extern CConsoleVar g_PromptFullscreenOnStartupVar;
extern CConsoleVar g_PromptAllowUpdatesOnStartupVar;
extern CConsoleVar g_AllowAutoUpdatesVar;
extern CConsoleVar g_DisplayDepthVar;
extern CConsoleVar g_MaxFramerateVar;
extern CConsoleVar g_UseCloudVar;
extern CConsoleVar g_SsMusicGainVar;
extern CConsoleVar g_SsEffectsGainVar;
extern CConsoleVar g_DrawHUDVar;
extern CConsoleVar g_DrawOrbitVar;
extern CConsoleVar g_VsyncVar;
extern CConsoleVar g_MouseOnlyVar;
extern CConsoleVar g_ScoreClustersVar;
extern CConsoleVar g_ScoreGraphSizeVar;
extern CConsoleVar g_ScoreSqrtVar;
extern CConsoleVar g_ScoreDrawClustersVar;
extern CConsoleVar g_ScoreDrawPointsVar;
extern CConsoleVar g_ScoreDrawAllPlayersVar;
extern CConsoleVar g_ScoreCurveAlphaVar;
extern CConsoleVar g_SoundDeviceVar;
// The only setting marked read-only, so code that needs another value must set it before
// StartupLockSettings.
extern CConsoleVar g_StreamMusicVar;

// The number of settings registered here.
int GetSettingCount();
