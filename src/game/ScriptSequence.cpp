/*
 * Plays timed text cards one after the other. ScriptSequence::Update picks the current card and
 * hands it the time step; the card types its lines, moves its own clock and derives its alpha, the
 * world's visibility, the time factor, the zoom and the player's control from where that clock
 * stands. AdvanceText changes only typed counts and m_KeyPressed, which the card acts on in its
 * next Update.
 */
#include "game/ScriptSequence.h"

#include "console/Localization.h"
#include "sim/Blob.h"

#include <algorithm>
#include <cmath>

ScriptLine::ScriptLine(const wchar_t* key) : m_Text(Localize(key)) {}

bool ScriptLine::TypeOn(float dt)
{
    if (m_Typed >= 0) {
        m_Typed += 30.0f * dt;
        // Past the end there is nothing more to type; keeping the count bounded also keeps the
        // characters drawn within the text.
        m_Typed = std::min(m_Typed, static_cast<float>(m_Text.Length()) + 2.0f);
    }
    return IsTyped();
}

bool ScriptLine::IsTyped() const { return m_Typed < 0 || m_Typed > static_cast<float>(m_Text.Length()) + 1.0f; }

int ScriptLine::VisibleCharacters() const
{
    if (m_Typed < 0)
        return m_Text.Length();
    // Rounds to the nearest character, so the first one shows at a count of 0.5. The count may run
    // 2 past the text, hence the limit.
    return std::min(static_cast<int>(std::lround(m_Typed)), m_Text.Length());
}

ScriptElement::ScriptElement() = default;
ScriptElement::~ScriptElement() = default;

// Takes ownership of the line, which must come from new.
void ScriptElement::AddLine(ScriptLine* line) { m_Lines.emplace_back(line); }

void ScriptElement::Update(float dt)
{
    const float f = m_FadeInTime, h = m_HoldTime, o = m_FadeOutTime;
    float& t = m_Time;
    if (t > f) {
        // Stops at the first unfinished line, so lines type in list order and a later one waits
        // for those before it.
        for (auto& line : m_Lines)
            if (!line->TypeOn(dt))
                break;
        // Jumps to the end of the hold; with the default times that is 2.5 s, and the fade-out
        // starts in this same update. The max keeps a fade-out already running from being set
        // back.
        if (m_KeyPressed)
            t = std::max(t, f + h);
        else if (m_WaitForKey)
            return; // held until the continue key: the clock stands still
    }
    if (m_WaitForZoomOut) {
        if (m_ZoomedOut) {
            t = std::max(t, f + h);
        } else if (t > f + h) {
            // The hold ran out without the zoom-out, so the card plays again from its fade-in and
            // types its lines anew. Lines with a negative count stay whole.
            t = 0;
            for (auto& line : m_Lines)
                if (line->m_Typed > 0)
                    line->m_Typed = 0;
        }
    }
    t += dt;

    // Smoothstep: 0.25 gives about 0.16 and 0.5 gives 0.5. The slope is 0 at both ends, so the
    // zoom starts and stops gently while the other values move linearly.
    auto smooth = [](float u) { return 3 * u * u - 2 * u * u * u; };
    if (t <= f) {
        // A fade-in of 0 never gets here with t > 0; t == 0 with f == 0 counts as faded in.
        float u = f > 0 ? t / f : 1.0f;
        float s = smooth(u);
        m_Alpha = u;
        m_InControl = m_InControlFadeIn;
        m_WorldAlpha = m_WorldAlphaStart + (m_WorldAlphaHold - m_WorldAlphaStart) * u;
        m_TimeFactor = m_TimeFactorStart + (m_TimeFactorHold - m_TimeFactorStart) * u;
        m_CameraZoom = (1 - s) * m_CameraZoomStart + s * m_CameraZoomHold;
    } else if (t <= f + h) {
        m_Alpha = 1;
        m_InControl = m_InControlHold;
        m_WorldAlpha = m_WorldAlphaHold;
        m_TimeFactor = m_TimeFactorHold;
        m_CameraZoom = m_CameraZoomHold;
    } else if (t <= f + h + o) {
        float u = o > 0 ? (t - f - h) / o : 1.0f;
        float s = smooth(u);
        m_Alpha = 1 - u;
        m_InControl = m_InControlFadeOut;
        m_WorldAlpha = m_WorldAlphaHold + (m_WorldAlphaEnd - m_WorldAlphaHold) * u;
        m_TimeFactor = m_TimeFactorHold + (m_TimeFactorEnd - m_TimeFactorHold) * u;
        m_CameraZoom = (1 - s) * m_CameraZoomHold + s * m_CameraZoomEnd;
    } else {
        m_Alpha = 0;
        m_AllowZoom = true;
        m_InControl = m_InControlFadeOut;
        m_WorldAlpha = m_WorldAlphaEnd;
        m_TimeFactor = m_TimeFactorEnd;
        m_CameraZoom = m_CameraZoomEnd;
    }
}

void ScriptElement::ClampZoom(float low, float high)
{
    // A key still at 0 would be raised to a positive low, and FillUnsetZoom would no longer find
    // it unset, so filling has to come first.
    for (float* z : {&m_CameraZoom, &m_CameraZoomStart, &m_CameraZoomHold, &m_CameraZoomEnd})
        *z = std::min(std::max(*z, low), high);
}

ScriptSequence::~ScriptSequence() = default;

void ScriptSequence::Clear()
{
    m_Elements.clear();
    m_Current = 0;
}

void ScriptSequence::AddElement(ScriptElement* element) { m_Elements.emplace_back(element); }

void ScriptSequence::Restart()
{
    m_Current = 0;
    for (auto& e : m_Elements) {
        e->m_Time = 0;
        for (auto& line : e->m_Lines)
            line->m_Typed = 0;
    }
}

ScriptElement* ScriptSequence::GetCurrent() const
{
    return m_Current < m_Elements.size() ? m_Elements[m_Current].get() : nullptr;
}

void ScriptSequence::Update(float dt)
{
    ScriptElement* e = GetCurrent();
    // The same strict limit as the last branch of ScriptElement::Update, so a card has set its end
    // values before the sequence moves on. Past the last card GetCurrent gives null, and m_Current
    // stops at the element count.
    if (e && e->m_Time > e->m_FadeInTime + e->m_HoldTime + e->m_FadeOutTime)
        ++m_Current;
    if ((e = GetCurrent()))
        e->Update(dt);
}

void ScriptSequence::AdvanceText()
{
    ScriptElement* e = GetCurrent();
    if (!e || !e->m_KeyAdvances)
        return;
    for (auto& line : e->m_Lines)
        if (!line->IsTyped()) {
            // A time long enough to finish the text at once; TypeOn caps the count. Each press
            // completes one line.
            line->TypeOn(100000.0f);
            return;
        }
    // A press during the fade-in is remembered, since the card reads this flag only once the
    // fade-in is over.
    e->m_KeyPressed = true;
}

void ScriptSequence::FillUnsetZoom(float z)
{
    for (auto& e : m_Elements)
        for (float* k : {&e->m_CameraZoom, &e->m_CameraZoomStart, &e->m_CameraZoomHold, &e->m_CameraZoomEnd})
            if (*k == 0)
                *k = z;
}
