// The level introduction's cards and the hint card, typed on over the world, with the
// demonstration creature under the card's text. The game has already applied what a card does
// to the level (the world's opacity, the speed of time, control and zoom) for this frame,
// drawn or not; this only draws.
#include "render/BlobRenderer.h"

#include "console/Settings.h"
#include "game/GameFlags.h"
#include "game/GameView.h"
#include "game/ScriptSequence.h"
#include "particles/ParticleSystemBase.h"
#include "particles/WorldParticles.h"
#include "render/Font.h"
#include "render/Resources.h"
#include "sim/Blob.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

#include <algorithm>
#include <cmath>

namespace {

// A line's style 0..5 picks one of the fonts 2..7.
constexpr int kFirstCardFont = 2;
constexpr int kLastStyle = 5;
constexpr int kHintFont = 6;

const ScriptSequence* Sequence(IWorldScript* script) { return dynamic_cast<const ScriptSequence*>(script); }

void DrawCardLine(IBlobRenderer& renderer, const ScriptLine& line, int fontIndex, float a)
{
    CTTFont& font = GetResources().GetFont(fontIndex);
    renderer.SetScreenColor4(0.8f * a, 0.9f * a, a, 0.8f * a);
    font.SetFontColor(1.0f, 1.0f, 1.0f, a);
    renderer.DrawText(font, kAlignCenter, line.m_X, line.m_Y, line.m_Text.CStr(), line.VisibleCharacters());
}

} // namespace

void IBlobRenderer::DrawIntroScreen()
{
    if (!m_World || !m_View || m_World->m_Zone == 0 || GetGameFlags().m_Paused)
        return;
    CDavodavuva& world = *m_World;
    if (world.m_Finished || world.m_Hopeless)
        return;

    const ScriptSequence* hints = Sequence(world.HintScript());
    if (hints && world.m_HintScriptTime < world.m_LevelTime) {
        const ScriptElement* hint = hints->GetCurrent();
        if (hint && !hint->m_Lines.empty())
            DrawCardLine(*this, *hint->m_Lines.front(), kHintFont, hint->m_Alpha);
    }

    const ScriptSequence* cards = Sequence(&world.TutorialScript());
    const ScriptElement* card = cards ? cards->GetCurrent() : nullptr;
    if (!card) {
        DropDemoParticles();
        return;
    }
    for (const auto& line : card->m_Lines) {
        const int style = std::clamp(line->m_Style, 0, kLastStyle);
        DrawCardLine(*this, *line, kFirstCardFont + style, card->m_Alpha);
    }
    DrawDemoCreature(*card);
}

void IBlobRenderer::DrawDemoCreature(const ScriptElement& card)
{
    CBlob* blob = card.m_Picture.get();
    if (blob != m_DemoBlob)
        DropDemoParticles(); // a cloud follows only the creature it was made for
    if (!blob)
        return;
    const float a = card.m_Alpha;
    // Its intermediate look for a target, its bigger-than-player look otherwise.
    DrawBlob(*blob, false, blob->m_IsTarget ? 0.9f : 2.0f, a);
    FlushWorld();

    if (!blob->m_HasBrain || !blob->m_Brain)
        return;
    if (!(a > 0.0f)) {
        DropDemoParticles();
        return;
    }
    if (!m_DemoParticles && m_Particles) {
        m_DemoParticles = m_Particles->MakeCreatureSystem(*blob, blob->m_Brain->m_Type, m_DemoRandom);
        m_DemoBlob = blob;
    }
    if (!m_DemoParticles || !m_DemoParticles->m_Alive)
        return;
    const float fps = GetGameFlags().m_SmoothedFps;
    if (fps > 0.001f)
        m_DemoParticles->Update(1.0f / fps, 1.0f);
    if (g_DrawParticlesVar.GetBool())
        if (CParticleSystemRenderer* renderer = m_DemoParticles->GetRenderer())
            renderer->Draw(*m_DemoParticles, a);
}

void IBlobRenderer::DropDemoParticles()
{
    m_DemoParticles.reset();
    m_DemoBlob = nullptr;
}
