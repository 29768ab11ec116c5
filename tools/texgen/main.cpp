// texgen: paints every picture of the game into a Textures folder.
//   texgen OUTPUT_DIR FONT_FILE [FILE ...]
// With file names, paints only those (for looking at one picture while working on it).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Pictures.h"
#include "Tga.h"

namespace {

bool Produce(const PictureRow& row, PaintContext context, const std::string& directory)
{
    if (!(row.m_Scale > 0.0f)) {
        std::fprintf(stderr, "texgen: %s is not in the game's texture table\n", row.m_File.c_str());
        return false;
    }
    context.m_Scale = row.m_Scale;
    CCanvas canvas(row.m_Width, row.m_Height);
    if (!row.m_Paint(canvas, context)) {
        std::fprintf(stderr, "texgen: could not paint %s\n", row.m_File.c_str());
        return false;
    }
    return WriteFileAtomically(directory + "/" + row.m_File, EncodeTga(row.m_Width, row.m_Height, canvas.Finish()));
}

unsigned WorkerCount()
{
    // The build passes its job count, so that the generator shares the machine fairly.
    if (const char* jobs = std::getenv("TARVO_JOBS")) {
        int n = std::atoi(jobs);
        if (n > 0)
            return static_cast<unsigned>(n);
    }
    return std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: texgen OUTPUT_DIR FONT_FILE [FILE ...]\n");
        return 2;
    }
    std::string directory = argv[1];
    PaintContext context{argv[2], 1.0f};
    std::vector<const PictureRow*> work;
    for (const PictureRow& row : GetPictures()) {
        bool wanted = argc == 3;
        for (int i = 3; i < argc; ++i)
            wanted = wanted || row.m_File == argv[i];
        if (wanted)
            work.push_back(&row);
    }
    if (work.empty()) {
        std::fprintf(stderr, "texgen: no such picture\n");
        return 2;
    }
    // Each picture depends only on its own painter, so the order of painting changes no byte.
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < std::min<size_t>(WorkerCount(), work.size()); ++i) {
        workers.emplace_back([&] {
            for (size_t k = next++; k < work.size(); k = next++)
                if (!Produce(*work[k], context, directory))
                    ok = false;
        });
    }
    for (std::thread& t : workers)
        t.join();
    return ok ? 0 : 1;
}
