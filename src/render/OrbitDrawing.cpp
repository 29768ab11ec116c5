// The predicted orbits: faint lines along the player's future path, coloured by how it ends.
#include "render/BlobRenderer.h"

#include "console/Settings.h"
#include "game/GameView.h"
#include "render/OrbitPredictor.h"
#include "sim/World.h"

#include <algorithm>
#include <vector>

namespace {

// The display fades in and out by this much a frame.
constexpr float kOrbitFadeStep = 0.05f;

LineVertex MakeVertex(const float rgba[4], const float* point)
{
    return LineVertex{ColorByte(rgba[0]), ColorByte(rgba[1]), ColorByte(rgba[2]), ColorByte(rgba[3]), point[0], point[1]};
}

} // namespace

void IBlobRenderer::ResetOrbits()
{
    if (m_World)
        m_Orbits->Reset(*m_World);
}

// Passes on the opacity that DrawOrbits last set; below 0.01 the predictor drops its traces
// instead of working.
bool IBlobRenderer::PredictOrbitStep() { return m_World && m_Orbits->Step(*m_World, m_OrbitAlpha); }

void IBlobRenderer::DrawOrbits()
{
    // Updated before the early returns, so the fade moves on even when there is nothing to draw.
    // From 0 to 1 takes 20 frames.
    m_OrbitAlpha = std::clamp(m_OrbitAlpha + (g_DrawOrbitVar.GetBool() ? kOrbitFadeStep : -kOrbitFadeStep), 0.0f, 1.0f);
    const COrbitPredictor& orbits = *m_Orbits;
    if (!m_World || m_OrbitAlpha < 0.01f || orbits.TraceCount() == 0)
        return;
    const CBlob& player = m_World->Blob(0);
    const float fade = WorldFade();
    // At least 1, because the point count is divided by it below.
    const int samples = std::max(1, g_OrbitSamplesVar.GetInt());

    SetBlend(BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
    EnableLineSmooth();
    SetLineWidth(3.0f);
    DisableTexturing();
    std::vector<LineVertex> strip;
    strip.reserve(COrbitPredictor::kMaxPoints);
    const auto drawStrip = [&] {
        // A strip needs two points to make a line; slots whose state has no branch below leave it
        // empty and end here.
        if (strip.size() < 2)
            return;
        const int first = InterleavedArrays(ARRAY_C4UB_V2F, 0, strip.data());
        DrawArrays(PRIM_LINE_STRIP, first, static_cast<int>(strip.size()));
    };
    // The oldest trace first, the newest last and brightest.
    for (int i = 21; i <= 40; ++i) {
        // At i = 21 this is Slot() itself, and each later i goes one place further round the ring.
        // The same i sets the brightness.
        const int slot = (i + orbits.Slot() - 21) % COrbitPredictor::kTraces;
        const EOrbitTrace state = orbits.State(slot);
        const int count = orbits.PointCount(slot);
        strip.clear();
        if (state == EOrbitTrace::RanOn || state == EOrbitTrace::IntoBigger || state == EOrbitTrace::IntoSmaller) {
            const float o = static_cast<float>(i) / 40.0f * 0.2f;
            // From where the player is now, fading out along its length.
            int start = 0;
            // The first point within the player's radius of its centre becomes the start, which
            // cuts off the part already travelled. If none is that near, the whole trace is drawn.
            for (int p = 0; p < count; ++p) {
                const float* q = orbits.Point(slot, p);
                const float dx = q[0] - player.m_X, dy = q[1] - player.m_Y;
                if (dx * dx + dy * dy < player.m_Radius * player.m_Radius) {
                    start = p;
                    break;
                }
            }
            // Thins long traces: 1000 points with 100 samples draw every tenth, while a trace
            // shorter than the sample count draws every point.
            const int step = std::max(1, count / samples);
            int m = COrbitPredictor::kMaxPoints - start;
            for (int p = start; p < count; p += step, m -= step) {
                // m equals kMaxPoints - p, so the weight falls steadily along the path. For the
                // last trace o is 0.2, and m = 1000 gives w = 0.2.
                const float w = static_cast<float>(m) * o * 0.001f;
                float rgba[4] = {kBackgroundColor[0], kBackgroundColor[1], kBackgroundColor[2], 0.0f};
                if (state == EOrbitTrace::IntoBigger)
                    rgba[0] += 2.0f * w;
                else if (state == EOrbitTrace::IntoSmaller)
                    rgba[2] += 2.0f * w;
                else
                    rgba[0] += w, rgba[1] += w, rgba[2] += w;
                rgba[3] = m_OrbitAlpha * fade * w;
                strip.push_back(MakeVertex(rgba, orbits.Point(slot, p)));
            }
        } else if (state == EOrbitTrace::Ellipse) {
            // Constant along the ellipse, since a closed path has no far end to fade towards; it
            // reaches 0.15 for the last trace.
            const float k = static_cast<float>(i) * 0.15f / 40.0f;
            const float rgba[4] = {kBackgroundColor[0] + k, kBackgroundColor[1] + k, kBackgroundColor[2] + k,
                                   k * fade * m_OrbitAlpha};
            for (int p = 0; p < count; ++p)
                strip.push_back(MakeVertex(rgba, orbits.Point(slot, p)));
        }
        drawStrip();
    }
    // Puts texturing and line smoothing back; the blend mode and line width stay as set here.
    EnableTexturing();
    DisableLineSmooth();
}
