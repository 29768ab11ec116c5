#pragma once
#include <cstdint>

// The vocabulary of the renderer's lower face: the codes pass through the interface unchanged,
// and the GL implementation maps each to the GL value of the same name.

enum RenderPrimitive : int {
    PRIM_POINTS = 0,
    PRIM_LINE_STRIP = 1,
    PRIM_LINES = 2,
    PRIM_TRIANGLE_STRIP = 3,
    PRIM_TRIANGLE_FAN = 4,
    PRIM_TRIANGLES = 5,
};

enum BlendFactor : int {
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SRC_COLOR = 2,
    BLEND_ONE_MINUS_SRC_COLOR = 3,
    BLEND_DST_COLOR = 4,
    BLEND_ONE_MINUS_DST_COLOR = 5,
    BLEND_SRC_ALPHA = 6,
    BLEND_ONE_MINUS_SRC_ALPHA = 7,
    BLEND_DST_ALPHA = 8,
    BLEND_ONE_MINUS_DST_ALPHA = 9,
    BLEND_SRC_ALPHA_SATURATE = 10,
};

enum ArrayFormat : int {
    ARRAY_T2F_C4UB_V3F = 0,
    ARRAY_C4UB_V2F = 1,
    ARRAY_V2F = 2,
};

enum DataType : int {
    TYPE_BYTE = 0,
    TYPE_UNSIGNED_BYTE = 1,
    TYPE_SHORT = 2,
    TYPE_UNSIGNED_SHORT = 3,
    TYPE_INT = 4,
    TYPE_UNSIGNED_INT = 5,
    TYPE_FLOAT = 6,
    TYPE_DOUBLE = 7,
};

enum MatrixStack : int {
    MATRIX_MODELVIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_TEXTURE = 2,
};

// Alpha blending and additive blending, the two pairs nearly everything is drawn with.
struct BlendPair {
    BlendFactor m_Src;
    BlendFactor m_Dst;
};
inline constexpr BlendPair kAlphaBlend{BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA};
inline constexpr BlendPair kAdditiveBlend{BLEND_SRC_ALPHA, BLEND_ONE};
// Multiplies what is drawn by the source's alpha (the vignettes).
inline constexpr BlendPair kMultiplyByAlphaBlend{BLEND_ZERO, BLEND_SRC_ALPHA};

// One vertex of the batcher's arrays, laid out as ARRAY_T2F_C4UB_V3F: texture coordinates,
// colour bytes red, green, blue, alpha in memory order, position.
struct BatchVertex {
    float u, v;
    uint32_t color; // red in the lowest byte
    float x, y, z;
};
static_assert(sizeof(BatchVertex) == 24, "the interleaved T2F_C4UB_V3F layout is 24 bytes");

// One vertex of an unbatched coloured line, laid out as ARRAY_C4UB_V2F: colour bytes red,
// green, blue, alpha, then the position.
struct LineVertex {
    uint8_t r, g, b, a;
    float x, y;
};
static_assert(sizeof(LineVertex) == 12, "the interleaved C4UB_V2F layout is 12 bytes");

// The deep indigo behind every world: red 9, green 3.5, blue 33 out of 255.
inline constexpr float kBackgroundColor[4] = {0.035294f, 0.013725f, 0.129412f, 1.0f};

// A colour component as a byte: clamped to 0..1 first (NaN counts as 0), then truncated.
inline uint8_t ColorByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<uint8_t>(value * 255.0f);
}

inline uint32_t PackColor(float r, float g, float b, float a)
{
    return static_cast<uint32_t>(ColorByte(r)) | static_cast<uint32_t>(ColorByte(g)) << 8 |
           static_cast<uint32_t>(ColorByte(b)) << 16 | static_cast<uint32_t>(ColorByte(a)) << 24;
}

inline void UnpackColor(uint32_t color, float rgba[4])
{
    for (int i = 0; i < 4; ++i)
        rgba[i] = static_cast<float>((color >> (8 * i)) & 0xFFu) / 255.0f;
}
