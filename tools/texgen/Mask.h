#pragma once
#include <cstddef>
#include <vector>

// A coverage picture (one float per texel, the bottom row first): lettering and shapes that are
// blurred into glows before they are coloured.
class CMask {
public:
    CMask(int width, int height);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    float& At(int x, int y) { return m_Values[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x)]; }
    float At(int x, int y) const { return m_Values[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x)]; }

    // Bilinear look-up at picture coordinates u, v in [0, 1]; 0 outside.
    float Sample(float u, float v) const;
    // A Gaussian blur with the given standard deviation in texels.
    CMask Blurred(float sigma) const;

private:
    int m_Width, m_Height;
    std::vector<float> m_Values;
};
