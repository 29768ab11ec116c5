/*
 * Turns pixels into the bytes of a TGA file and puts finished bytes on disk. The two steps are
 * separate, so an encoding is complete in memory before a file is opened.
 */
#include "Tga.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::vector<uint8_t> EncodeTga(int width, int height, const std::vector<uint8_t>& rgbaBottomUp)
{
    constexpr uint8_t kTrueColour = 2;
    constexpr uint8_t kDepth = 32;
    constexpr uint8_t kAlphaBits = 8;
    std::vector<uint8_t> out(18, 0);
    out[2] = kTrueColour;
    // Sizes are stored low byte first in 16 bits: 512 becomes 0, 2.
    out[12] = static_cast<uint8_t>(width & 0xFF);
    out[13] = static_cast<uint8_t>((width >> 8) & 0xFF);
    out[14] = static_cast<uint8_t>(height & 0xFF);
    out[15] = static_cast<uint8_t>((height >> 8) & 0xFF);
    out[16] = kDepth;
    out[17] = kAlphaBits;
    out.reserve(out.size() + rgbaBottomUp.size());
    // Testing i + 3 drops an incomplete last pixel and cannot wrap round on an empty buffer.
    for (size_t i = 0; i + 3 < rgbaBottomUp.size(); i += 4) {
        out.push_back(rgbaBottomUp[i + 2]);
        out.push_back(rgbaBottomUp[i + 1]);
        out.push_back(rgbaBottomUp[i + 0]);
        out.push_back(rgbaBottomUp[i + 3]);
    }
    return out;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string temporary = path + ".part";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "texgen: cannot write %s: %s\n", temporary.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the expression so that it runs even after a short write; it can
    // also report a failed flush.
    ok = (std::fclose(f) == 0) && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        std::fprintf(stderr, "texgen: failed writing %s: %s\n", path.c_str(), std::strerror(errno));
        std::remove(temporary.c_str());
    }
    return ok;
}
