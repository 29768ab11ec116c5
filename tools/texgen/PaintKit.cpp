/*
 * Measures distance to a line segment, sums the light of scattered glints at a texel, and hands
 * out colours by size class. Glints fetches its list from GlintField on each call: the first call
 * with a given set of arguments builds the list from the seed, later ones read it from a
 * mutex-guarded cache.
 */
#include "PaintKit.h"

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "Noise.h"

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    // Clamping keeps the nearest point on the segment: from (0, 0) to (2, 0), a point at (3, 0)
    // gives 6 / 4 = 1.5, held to 1, so the distance is 1. A segment of zero length counts as its
    // start point.
    float t = len2 > 0 ? Clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0.0f;
    float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

namespace {

struct Glint {
    float x, y, size, brightness, angle;
};

// The returned reference is used after the lock is released. That holds because entries are never
// erased or changed, and a std::map doesn't move its elements when others are added.
const std::vector<Glint>& GlintField(uint32_t seed, int count, float inner, float outer, float size)
{
    static std::mutex lock;
    static std::map<std::tuple<uint32_t, int, float, float, float>, std::vector<Glint>> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto key = std::make_tuple(seed, count, inner, outer, size);
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    std::vector<Glint> field;
    for (int i = 0; i < count; ++i) {
        // Five hash indices per glint, k to k + 4, so glint 2 takes 10 to 14. A sixth random value
        // needs a wider stride, or neighbours would share numbers.
        uint32_t k = static_cast<uint32_t>(i) * 5U;
        // Uniform over the annulus's area.
        float r = std::sqrt(Mix(inner * inner, outer * outer, HashFloat(seed, k)));
        float a = HashFloat(seed, k + 1) * kTwoPi;
        field.push_back(Glint{r * std::cos(a), r * std::sin(a), size * Mix(0.5f, 1.0f, HashFloat(seed, k + 2)),
                              Mix(0.35f, 1.0f, HashFloat(seed, k + 3)), HashFloat(seed, k + 4) * kPi});
    }
    return cache.emplace(key, std::move(field)).first->second;
}

} // namespace

float Glints(const Texel& t, uint32_t seed, int count, float inner, float outer, float size, bool starry)
{
    const std::vector<Glint>& field = GlintField(seed, count, inner, outer, size);
    float sum = 0;
    for (const Glint& g : field) {
        float dx = t.x - g.x, dy = t.y - g.y;
        // Rays reach zero at 2.2 sizes, so the cut is invisible there; a round core is down to
        // exp(-6), about 0.0025, at one size.
        float reach = g.size * (starry ? 2.2f : 1.0f);
        if (std::fabs(dx) > reach || std::fabs(dy) > reach)
            continue;
        float d = std::sqrt(dx * dx + dy * dy) / g.size;
        float core = std::exp(-d * d * 6.0f);
        if (starry) {
            // Four thin rays, fading along their length.
            float c = std::cos(g.angle), s = std::sin(g.angle);
            float along = (dx * c + dy * s) / g.size, across = (-dx * s + dy * c) / g.size;
            float rays = std::exp(-across * across * 120.0f) * Falloff(std::fabs(along), 0.0f, 2.2f) +
                         std::exp(-along * along * 120.0f) * Falloff(std::fabs(across), 0.0f, 2.2f);
            core += rays * 0.6f;
        }
        sum += core * g.brightness;
    }
    return sum;
}

const SizePalette& PaletteFor(ESizeClass size)
{
    // Smaller than the player: violet-blue. Bigger: red, keeping some green and blue so that
    // antimatter (drawn without red) still shows. In between: magenta.
    static const SizePalette smaller{{0.66f, 0.56f, 1.0f}, {0.46f, 0.28f, 1.0f}, {0.88f, 0.84f, 1.0f}, {0.58f, 0.42f, 1.0f}};
    static const SizePalette bigger{{1.0f, 0.44f, 0.4f}, {0.94f, 0.14f, 0.2f}, {1.0f, 0.8f, 0.7f}, {1.0f, 0.28f, 0.22f}};
    static const SizePalette between{{1.0f, 0.54f, 0.96f}, {0.92f, 0.22f, 0.82f}, {1.0f, 0.82f, 0.97f}, {1.0f, 0.32f, 0.88f}};
    switch (size) {
    case ESizeClass::kSmaller: return smaller;
    case ESizeClass::kBigger: return bigger;
    default: return between;
    }
}
