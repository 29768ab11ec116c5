#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/WideString.h"
#include "sim/WorldHooks.h"

class CBlob;

// One line of a card's text, typed on at 30 characters a second.
struct ScriptLine {
    explicit ScriptLine(const wchar_t* key);

    // Adds the typing of dt seconds (unless the line shows whole); true once it is all typed.
    bool TypeOn(float dt);
    bool IsTyped() const;
    // Characters to draw now, never more than the text holds.
    int VisibleCharacters() const;

    CWideString m_Text;
    int32_t m_Style = 4;
    float m_X = 0.5f;
    float m_Y = 0.43f;
    float m_Typed = 0; // negative: shown whole at once
};

// A timed card: fade-in, hold, fade-out. While it plays it drives how visible the world is, how
// fast the simulation runs, the camera zoom and whether the player is in control.
class ScriptElement {
public:
    ScriptElement();
    virtual ~ScriptElement();
    ScriptElement(const ScriptElement&) = delete;
    ScriptElement& operator=(const ScriptElement&) = delete;

    void AddLine(ScriptLine* line);
    void Update(float dt);
    void ClampZoom(float low, float high);

    std::vector<std::unique_ptr<ScriptLine>> m_Lines;
    std::unique_ptr<CBlob> m_Picture;
    float m_Time = 0;
    float m_FadeInTime = 0.5f;
    float m_HoldTime = 2.0f;
    float m_FadeOutTime = 0.7f;
    float m_Alpha = 0;
    bool m_InControl = false;
    bool m_InControlFadeIn = false;
    bool m_InControlHold = false;
    bool m_InControlFadeOut = false;
    bool m_WaitForKey = false;
    bool m_KeyAdvances = true;
    bool m_KeyPressed = false;
    bool m_WaitForZoomOut = false;
    bool m_ZoomedOut = false;
    float m_WorldAlpha = 0, m_WorldAlphaStart = 0, m_WorldAlphaHold = 0, m_WorldAlphaEnd = 0;
    float m_TimeFactor = 0, m_TimeFactorStart = 0, m_TimeFactorHold = 0, m_TimeFactorEnd = 0;
    bool m_DrivesZoom = false;
    bool m_AllowZoom = true;
    float m_CameraZoom = 0, m_CameraZoomStart = 0, m_CameraZoomHold = 0, m_CameraZoomEnd = 0;
};

// Cards played one after the other: the level introduction, the tutorial, the hints.
class ScriptSequence : public IWorldScript {
public:
    ScriptSequence() = default;
    ~ScriptSequence() override;

    void Clear();
    void AddElement(ScriptElement* element);
    void Restart() override;
    ScriptElement* GetCurrent() const;
    void Update(float dt) override;
    // The continue key: finishes the line being typed, or releases the hold once all are typed.
    void AdvanceText();
    // Every zoom key still 0 (unset) becomes z.
    void FillUnsetZoom(float z);

    std::vector<std::unique_ptr<ScriptElement>> m_Elements;
    uint32_t m_Current = 0;
};
