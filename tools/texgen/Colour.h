#pragma once
#include <algorithm>
#include <cmath>

// Colours of the generator: floats, premultiplied by their alpha, so that layers composite with
// plain sums and a picture can be filtered without dark fringes.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
// 0 below e0, 1 above e1, a smooth cubic between (e0 > e1 gives the falling form).
inline float SmoothStep(float e0, float e1, float x)
{
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
inline float Square(float v) { return v * v; }

// A straight (not premultiplied) colour with an opacity.
inline Rgba Straight(float r, float g, float b, float a) { return Rgba{r * a, g * a, b * a, a}; }
inline Rgba Scaled(const Rgba& c, float k) { return Rgba{c.r * k, c.g * k, c.b * k, c.a * k}; }
inline Rgba MixRgba(const Rgba& x, const Rgba& y, float t)
{
    return Rgba{Mix(x.r, y.r, t), Mix(x.g, y.g, t), Mix(x.b, y.b, t), Mix(x.a, y.a, t)};
}

// Porter-Duff "over": src on top of dst.
inline Rgba Over(const Rgba& dst, const Rgba& src)
{
    float k = 1.0f - src.a;
    return Rgba{src.r + dst.r * k, src.g + dst.g * k, src.b + dst.b * k, src.a + dst.a * k};
}

// Light added inside what is already there: brightens the colour without changing coverage
// beyond what the light itself brings. Keeps the result displayable (each channel <= alpha).
inline Rgba AddLight(const Rgba& dst, const Rgba& light)
{
    Rgba out{dst.r + light.r, dst.g + light.g, dst.b + light.b, std::max(dst.a, light.a)};
    float top = std::max({out.r, out.g, out.b});
    if (top > out.a)
        out.a = std::min(1.0f, top);
    out.r = std::min(out.r, out.a);
    out.g = std::min(out.g, out.a);
    out.b = std::min(out.b, out.a);
    return out;
}

// A straight colour triple, for palettes.
struct Rgb {
    float r = 0, g = 0, b = 0;
};
inline Rgb MixRgb(const Rgb& x, const Rgb& y, float t)
{
    return Rgb{Mix(x.r, y.r, t), Mix(x.g, y.g, t), Mix(x.b, y.b, t)};
}
inline Rgba WithAlpha(const Rgb& c, float a) { return Straight(c.r, c.g, c.b, Clamp01(a)); }
