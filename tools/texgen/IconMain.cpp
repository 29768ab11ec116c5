// tarvo-icons: paints the game's desktop icon at every size the desktop asks for, as PNG files
// laid out as the icon theme expects them.
//   tarvo-icons OUTPUT_DIR      writes OUTPUT_DIR/<N>x<N>/apps/tarvo.png for each size
#include <cstdio>
#include <filesystem>
#include <string>

#include "IconSizes.h"
#include "Painters.h"
#include "Png.h"
#include "Tga.h"

namespace {

std::vector<uint8_t> TopRowFirst(const std::vector<uint8_t>& bottomUp, int width, int height)
{
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> out(bottomUp.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + stride * static_cast<size_t>(height - 1 - y), stride, out.data() + stride * static_cast<size_t>(y));
    return out;
}

bool PaintIcon(int size, const std::string& directory)
{
    CCanvas canvas(size, size);
    if (!PaintGameIcon(canvas))
        return false;
    std::vector<uint8_t> png = EncodePng(size, size, TopRowFirst(canvas.Finish(), size, size));
    if (png.empty()) {
        std::fprintf(stderr, "tarvo-icons: could not compress the %d-pixel icon\n", size);
        return false;
    }
    const std::string folder = directory + "/" + IconFolder(size);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error && WriteFileAtomically(folder + "/" + kIconFileName, png);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvo-icons OUTPUT_DIR\n");
        return 2;
    }
    bool ok = true;
    for (int size : kIconSizes)
        ok = PaintIcon(size, argv[1]) && ok;
    return ok ? 0 : 1;
}
