/*
 * Picks the upload layout for an image and expands 16-bit pixels to four bytes. m_Converted stays
 * empty for other formats, and GetData then returns the image's own pixels, so the image must
 * outlive this object.
 */
#include "render/TextureUpload.h"

#include "render/Image.h"

namespace {

// Copying the top bits into the low ones stretches the range to 0 to 255: 31 becomes 255 and 16
// becomes 132.
uint8_t Expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
// 15 * 17 is 255, so full stays full; 8 becomes 136.
uint8_t Expand4(unsigned v) { return static_cast<uint8_t>(v * 17u); }

// The 16-bit pixels are little-endian words: A RRRRR GGGGG BBBBB, or AAAA RRRR GGGG BBBB.
void ExpandSixteenBit(const CImage& image, std::vector<uint8_t>& out)
{
    const bool oneBitAlpha = image.GetFormat() == PF_ARGB1555;
    const size_t count = image.GetByteSize() / 2;
    const uint8_t* p = image.GetPixels();
    out.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const unsigned w = static_cast<unsigned>(p[2 * i] | p[2 * i + 1] << 8);
        uint8_t* q = &out[4 * i];
        if (oneBitAlpha) {
            q[0] = Expand5((w >> 10) & 31u);
            q[1] = Expand5((w >> 5) & 31u);
            q[2] = Expand5(w & 31u);
            // The single alpha bit is the word's top bit: 0xFC00 gives 255, 0, 0, 255.
            q[3] = (w & 0x8000u) ? 255 : 0;
        } else {
            q[0] = Expand4((w >> 8) & 15u);
            q[1] = Expand4((w >> 4) & 15u);
            q[2] = Expand4(w & 15u);
            q[3] = Expand4(w >> 12);
        }
    }
}

} // namespace

CUploadPixels::CUploadPixels(const CImage& image)
    : m_Width(image.GetWidth()), m_Height(image.GetHeight()), m_Source(image.GetPixels())
{
    switch (image.GetFormat()) {
    case PF_RGB888:
        m_Layout = kUploadRGB;
        break;
    case PF_RGBA8888:
        m_Layout = kUploadRGBA;
        break;
    case PF_A8:
        m_Layout = kUploadAlpha;
        break;
    case PF_L8:
        m_Layout = kUploadLuminance;
        break;
    case PF_LA88:
        m_Layout = kUploadLuminanceAlpha;
        break;
    default: // PF_ARGB1555, PF_ARGB4444
        m_Layout = kUploadRGBA;
        ExpandSixteenBit(image, m_Converted);
        break;
    }
}
