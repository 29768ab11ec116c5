// The replay reader, as a damaged disk or an edited download could leave a file. The first byte
// chooses what the rest is: a whole file as it stands; a file whose magic, version, length and
// checksum are made right, so that the fuzzer reaches the contents; or a frame stream alone.
// Whatever the bytes, nothing crashes, and a file that reads writes and reads again the same.

#include "FuzzSupport.h"

#include "replay/ReplayFormat.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kPrefix = 14; // magic, version, length

std::vector<uint8_t> MadeRight(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> file(kPrefix);
    std::memcpy(file.data(), kReplayMagic, sizeof kReplayMagic);
    file[8] = static_cast<uint8_t>(kReplayFormatVersion);
    file.insert(file.end(), data, data + size);
    file.resize(file.size() + 4);
    SealReplay(file);
    return file;
}

void ReadFile(const std::vector<uint8_t>& file)
{
    ReplayData data;
    std::string message;
    if (DecodeReplayOfAnyBuild(file.data(), file.size(), data, message) != EReplayRead::kOk)
        return;
    const std::vector<uint8_t> again = EncodeReplay(data);
    ReplayData reread;
    if (DecodeReplayOfAnyBuild(again.data(), again.size(), reread, message) != EReplayRead::kOk ||
        EncodeReplay(reread) != again)
        ::tarvo_fuzz::PropertyFailed("a replay that reads writes and reads again the same");
}

void ReadFrames(const uint8_t* data, size_t size)
{
    CFrameDecoder decoder(data, size, FrameStreamState());
    FrameRecord frame;
    for (size_t n = 0; n <= size * 128 && decoder.Next(frame); ++n) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvo_fuzz::DropLogLines();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0: ReadFile(std::vector<uint8_t>(data + 1, data + size)); break;
    case 1: ReadFile(MadeRight(data + 1, size - 1)); break;
    case 2: ReadFrames(data + 1, size - 1); break;
    }
    return 0;
}
