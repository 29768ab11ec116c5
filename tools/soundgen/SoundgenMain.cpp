// Makes every sound of the game: effects, loops and songs, synthesised from our own scores and
// instruments and written as Ogg Vorbis into the game folder's Sounds/.
//
//   tarvo-soundgen OUTPUT_DIR [FILE...]   every file, or only the sets that make the named ones
//   tarvo-soundgen --list                 the names of the files, one a line
//   --threads N                           at most N threads (default: the usable processors)

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Catalogue.h"
#include "OggWriter.h"
#include "ScoreErrors.h"
#include "WorkQueue.h"

namespace {

// Enough threads to keep the processors busy; more would only hold more songs in memory.
constexpr int kMostThreads = 8;
// Songs are encoded at a lower quality than effects; main chooses by the kind of the set.
constexpr float kEffectQuality = 0.6f;
constexpr float kSongQuality = 0.4f;

struct SOptions {
    std::string m_Output;
    std::vector<std::string> m_Only;
    // Zero or less means that main picks the number itself.
    int m_Threads = 0;
    bool m_List = false;
};

// The first plain argument is the output folder and later ones are file names, with options
// allowed between them. A --threads with no value after it fails its own test, falls to the dash
// test and is refused. Text that is not a number becomes 0 through atoi, which selects the
// default.
bool ReadOptions(int argc, char** argv, SOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--list") {
            options.m_List = true;
        } else if (a == "--threads" && i + 1 < argc) {
            options.m_Threads = std::atoi(argv[++i]);
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else if (options.m_Output.empty()) {
            options.m_Output = a;
        } else {
            options.m_Only.push_back(a);
        }
    }
    return options.m_List || !options.m_Output.empty();
}

// One matching name is enough to select the set, so its other files are made again as well. With
// no names given, all sets are wanted.
bool Wanted(const SSoundSet& set, const std::vector<std::string>& only)
{
    if (only.empty())
        return true;
    for (const std::string& file : set.m_Files)
        for (const std::string& name : only)
            if (file == name)
                return true;
    return false;
}

// A fixed serial number for each file's stream, from its name.
uint32_t StreamSerial(const std::string& name)
{
    // This is the 32-bit FNV-1a hash, which relies on unsigned overflow wrapping round. The cast
    // keeps bytes above 127 the same whether char is signed or not, and the final mask keeps the
    // serial from being negative as a signed 32-bit number.
    uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h & 0x7fffffffu;
}

// Makes one level only: if the parent is absent, mkdir fails. A path that exists but is not a
// folder gives false.
bool MakeDirectory(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    return mkdir(path.c_str(), 0755) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [FILE...] [--threads N] | --list\n", argv[0]);
        return 2;
    }
    if (options.m_List) {
        for (const SSoundSet& set : SoundSets())
            for (const std::string& file : set.m_Files)
                std::printf("%s\n", file.c_str());
        return 0;
    }
    if (!MakeDirectory(options.m_Output)) {
        std::fprintf(stderr, "soundgen: cannot make the folder %s\n", options.m_Output.c_str());
        return 1;
    }

    auto began = std::chrono::steady_clock::now();
    std::atomic<bool> failed{false};
    std::atomic<int> written{0};
    CWorkQueue queue;
    for (const SSoundSet& set : SoundSets()) {
        if (!Wanted(set, options.m_Only))
            continue;
        // The job keeps references and runs later, inside Run. The sets, the queue and these
        // locals must therefore outlive it, and Run must not return while jobs remain.
        queue.Push(
            [&set, &queue, &options, &failed, &written] {
                std::vector<CSignal> signals = set.m_Render();
                std::string problem;
                // A set that fails is dropped whole, before any of its files is written, while
                // other sets go on. The message names the set by its first file, so no set may
                // have an empty list.
                if (!CheckSet(set, signals, problem)) {
                    std::fprintf(stderr, "soundgen: %s: %s\n", set.m_Files[0].c_str(), problem.c_str());
                    failed = true;
                    return;
                }
                // Levelling sees the signals of the set together, so it must come before the loop
                // moves them out one by one.
                LevelSet(set, signals);
                float quality = set.m_Kind == ESoundKind::kSong ? kSongQuality : kEffectQuality;
                for (size_t i = 0; i < signals.size(); ++i) {
                    // The samples must outlive this job and its vector. The shared pointer keeps
                    // them until the writing job is gone, and copying that job does not copy the
                    // samples.
                    auto signal = std::make_shared<CSignal>(std::move(signals[i]));
                    const std::string& name = set.m_Files[i];
                    queue.Push(
                        [signal, name, quality, &options, &failed, &written] {
                            std::string error;
                            std::string path = options.m_Output + "/" + name;
                            if (WriteOggVorbis(*signal, quality, StreamSerial(name), path, error)) {
                                ++written;
                            } else {
                                std::fprintf(stderr, "soundgen: %s: %s\n", path.c_str(), error.c_str());
                                failed = true;
                            }
                        },
                        true);
                }
            },
            false);
    }
    // The limit of kMostThreads applies only to the default; a number given by the user is taken
    // as it is.
    int threads = options.m_Threads > 0 ? options.m_Threads : std::min(UsableProcessors(), kMostThreads);
    queue.Run(threads);

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Scores are parsed while the jobs run, so their errors can be asked for only now. The result
    // is then a failure even if files were written.
    if (failed || HadScoreErrors()) {
        std::fprintf(stderr, "soundgen: failed\n");
        return 1;
    }
    std::printf("soundgen: %d files in %.1f s on %d threads\n", written.load(), seconds, threads);
    return 0;
}
