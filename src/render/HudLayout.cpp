/*
 * Turns world state and a few settings into plain numbers and text lines for drawing, and changes
 * nothing in the world. The two gauge functions, the credit's opacity and the goal line stand
 * alone and keep no state between calls. The end-of-level texts go through one chooser, which
 * picks at most one of three builders; that builder appends its lines to a shared vector in
 * drawing order.
 */
#include "render/HudLayout.h"

#include "console/Localization.h"
#include "core/Math.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>

namespace {

// How far toward the limit: a limit at or below normal speed counts as reached.
float Share(float amount, float range)
{
    // A range of zero or less counts as full, which also avoids the division: a limit of 1 gives a
    // range of 0.
    const float s = range > 0.0f ? amount / range : 1.0f;
    return IsFinite(s) ? std::clamp(s, 0.0f, 1.0f) : 1.0f;
}

float Root4Share(float mass, float total)
{
    // The total must be positive, which ComputeSizeGoal checks first. The fourth root spreads out
    // small shares: 1/16 lands at 0.5 and 0.0001 at 0.1. A negative or NaN share gives 0.
    const float share = mass / total;
    return share > 0.0f ? std::pow(std::min(share, 1.0f), 0.25f) : 0.0f;
}

} // namespace

TimeWarpGauge ComputeTimeWarpGauge(float d, float maxSlowdown, float maxDilation)
{
    TimeWarpGauge gauge;
    // The test is negated so that a NaN, which fails both comparisons, also hides the gauge.
    if (!(d < 0.999f || d > 1.001f))
        return gauge; // normal time, or not a number
    gauge.m_Show = true;
    float lo = 0.5f, hi = 0.5f, s = 0.0f;
    if (d < 0.999f) {
        // Slowing is measured by the reciprocal: d = 0.5 with a limit of 4 gives (2 - 1) / 3, a
        // third of the way, so the centre is about 0.368 and the value 0.333. A dilation of zero
        // or less counts as fully slowed.
        s = d > 0.0f ? Share(1.0f / d - 1.0f, maxSlowdown - 1.0f) : 1.0f;
        gauge.m_Centre = 0.5f - 0.397f * s;
        lo = 0.103f;
        gauge.m_Value = (1.0f - s) / 2.0f;
    } else {
        s = Share(d - 1.0f, maxDilation - 1.0f);
        gauge.m_Centre = 0.5f + 0.397f * s;
        hi = 0.897f;
        gauge.m_Value = (1.0f + s) / 2.0f;
    }
    // The band reaches 0.05 to each side but stays on its own side of normal time and within the
    // furthest centre. Fully slowed, the centre is 0.103 and the band runs from 0.103 to 0.153.
    gauge.m_Low = std::clamp(gauge.m_Centre - 0.05f, lo, hi);
    gauge.m_High = std::clamp(gauge.m_Centre + 0.05f, lo, hi);
    return gauge;
}

SizeGoalPositions ComputeSizeGoal(float total, float player, float displayed, float target)
{
    SizeGoalPositions out;
    // Negated so that a NaN total is refused along with zero and negative ones; past this point
    // the divisions are by a positive, finite number.
    if (!(total > 0.0f) || !IsFinite(total))
        return out;
    out.m_Show = true;
    out.m_Player = Root4Share(player, total);
    out.m_Before = Root4Share(displayed, total);
    out.m_Goal = Root4Share(target, total);
    return out;
}

float SoundtrackCreditAlpha(float hud, float played, bool hudForcedHidden)
{
    float t = 0.0f;
    if (!hudForcedHidden)
        t = played > 16.0f ? std::clamp((20.0f - played) * 0.25f, 0.0f, 1.0f) : 1.0f;
    // The stronger of the two fades wins, scaled to at most 0.6 for inputs up to 1. At 18 seconds
    // with the HUD faded out, t is 0.5 and the result 0.3.
    return std::max(hud, t) * 0.6f;
}

CWideString GoalLineText(const CDavodavuva& world)
{
    if (world.m_LevelName.IsEmpty())
        return CWideString();
    const CWideString name = Localize(world.m_LevelName.CStr());
    if (world.m_GoalObjectsAtStart <= 0)
        return name;
    wchar_t counted[64];
    // The count shown is of objects done, not left: 10 at the start with 3 left reads " [7 / 10]".
    std::swprintf(counted, 64, L" [%d / %d]", world.m_GoalObjectsAtStart - world.m_GoalObjectsLeft,
                  world.m_GoalObjectsAtStart);
    return name + counted;
}

namespace {

// The HUD's fonts.
constexpr int kSmall = 2, kMedium = 4, kLarge = 6, kTitle = 7;

const wchar_t* Touch(bool touch, const wchar_t* touchKey, const wchar_t* key) { return touch ? touchKey : key; }

HudText Line(const wchar_t* key, int font, float y, float r, float g, float b, float a, float highlight)
{
    return HudText{key, font, y, {r, g, b, a}, highlight};
}

void AddHopeless(std::vector<HudText>& out, const CDavodavuva& world, float hud)
{
    // The message fades in while m_HopelessTime climbs to 1, and never exceeds the HUD's own fade.
    const float k = hud * std::min(world.m_HopelessTime, 1.0f);
    if (!(k > 0.02f))
        return;
    out.push_back(Line(L"DoesntLookGoodE", kLarge, 0.85f, 0.6f, 0.8f, 1.0f, k, 1.0f));
    out.push_back(Line(Touch(world.m_MultiTouch, L"GiveUpAndTryAgainTouch", L"PressGToGiveUpAndTryAgain"), kSmall,
                       0.9f, 0.8f, 0.9f, 1.0f, 0.6f * k, k));
}

void AddWon(std::vector<HudText>& out, const CDavodavuva& world, float a)
{
    const bool touch = world.m_MultiTouch;
    // The height of the next free line. With a milestone and a tip, the lines stand at 0.73, 0.81
    // and 0.91; with neither, the prompt itself takes 0.73.
    float next = 0.73f;
    if (world.m_GoalFlags & kGoalExit) {
        out.push_back(Line(L"GreatExclaimation", kTitle, 0.25f, 0.6f, 0.8f, 1.0f, a, a));
    } else {
        if (world.m_WonByMajority)
            out.push_back(Line(L"GoodEnoughExclaimation", kLarge, 0.6f, 0.6f, 0.8f, 1.0f, a, a));
        out.push_back(Line(world.m_LastLevelOfZone ? L"ZoneComplete" : L"LevelComplete", kTitle, 0.65f, 0.6f, 0.8f,
                           1.0f, a, a));
        if (world.m_LastLevelOfZone && world.m_ZonePairMilestone) {
            out.push_back(Line(L"NewLevelsUnlocked", kMedium, 0.73f, 0.3f, 1.0f, 0.3f, a, a));
            next = 0.81f;
        }
    }
    if (!world.m_WinTip.IsEmpty()) {
        // The line keeps a pointer into the world's string, so the returned texts must be used
        // before that string changes or goes away.
        out.push_back(Line(world.m_WinTip.CStr(), kMedium, next, 0.3f, 1.0f, 0.3f, a, a));
        next += 0.1f;
    }
    const wchar_t* prompt = Touch(touch, L"DoubleTouchToProceedE", L"PressSpaceToProceedE");
    if (world.m_LastLevelOfZone)
        prompt = world.m_NextZone != 0
                     ? Touch(touch, L"DoubleTouchToContinueToTheNextZoneE", L"PressSpaceToContinueToTheNextZoneE")
                     : Touch(touch, L"DoubleTouchToContinueE", L"PressSpaceToContinueE");
    out.push_back(Line(prompt, kLarge, next, 0.8f, 0.9f, 1.0f, 0.6f * a, a));
}

void AddLost(std::vector<HudText>& out, const CDavodavuva& world, bool drawOrbit)
{
    const bool touch = world.m_MultiTouch;
    if (world.m_Zone != 1 && !touch)
        out.push_back(Line(L"RandomLevelTip", kSmall, 0.025f, 0.3f, 1.0f, 0.3f, 0.6f, 0.8f));
    out.push_back(Line(L"LifeformTerminated", kTitle, 0.65f, 1.0f, 0.0f, 0.0f, 0.8f, 1.0f));
    float promptY = 0.7f;
    // Without a tip the prompt moves up into its place at 0.7.
    if (!world.m_DeathTip.IsEmpty() && !(world.m_HideDeathTipWithOrbits && drawOrbit)) {
        out.push_back(Line(world.m_DeathTip.CStr(), kMedium, 0.7f, 0.3f, 0.5f, 1.0f, 1.0f, 1.0f));
        promptY = 0.75f;
    }
    out.push_back(Line(Touch(touch, L"DoubleTouchToRetryE", L"PressSpaceToRetryE"), kLarge, promptY, 0.8f, 0.9f, 1.0f,
                       0.6f, 1.0f));
}

} // namespace

std::vector<HudText> EndOfLevelTexts(const CDavodavuva& world, float hud, bool drawHud, bool drawOrbit)
{
    std::vector<HudText> out;
    // With the HUD switched off the end messages follow the world's own message fade.
    const float a = drawHud ? hud : world.m_EndFadeAlpha;
    // The order decides: a hopeless level that is not finished comes before won and lost. Its
    // message takes `hud` directly, not the end fade chosen above.
    if (!world.m_Finished && world.m_HopelessTime > 0.0f)
        AddHopeless(out, world, hud);
    else if (world.m_Won) {
        if (a > 0.0f)
            AddWon(out, world, a);
    } else if (world.m_PlayerDead)
        AddLost(out, world, drawOrbit);
    return out;
}
