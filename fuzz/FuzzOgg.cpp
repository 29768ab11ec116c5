// Sound files, as the player's folder (which overrides the shipped Sounds/) could hold them: a
// file is decoded whole, as the effects are, and streamed in looping chunks, as the music is.
// Any bytes give sound or nothing, and the two readers agree on the first chunk.
#include "FuzzSupport.h"

#include "audio/SoundBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

const CWideString kName(L"Sounds/fuzz.ogg");
constexpr int kChunksStreamed = 3;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarvo_fuzz::UseScratchDirectories("");
    tarvo_fuzz::DropLogLines();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tarvo_fuzz::WriteScratchFile("user/Sounds/fuzz.ogg", data, size);
    CSoundBuffer whole;
    const bool decoded = DecodeWholeFile(whole, kName);
    TARVO_FUZZ_CHECK(decoded == !whole.m_Data.empty());
    if (decoded) {
        TARVO_FUZZ_CHECK(whole.m_Channels > 0);
        TARVO_FUZZ_CHECK(whole.m_Data.size() % (2 * static_cast<size_t>(whole.m_Channels)) == 0);
    }

    CStreamingSoundBuffer stream(kName);
    std::vector<uint8_t> chunk;
    for (int i = 0; i < kChunksStreamed; ++i) {
        const int n = stream.ReadChunk(chunk);
        TARVO_FUZZ_CHECK(n == static_cast<int>(chunk.size()) || n == 0);
        if (i == 0 && n > 0 && decoded) {
            const size_t common = std::min(chunk.size(), whole.m_Data.size());
            TARVO_FUZZ_CHECK(std::memcmp(chunk.data(), whole.m_Data.data(), common) == 0);
        }
        if (n == 0)
            break;
    }
    return 0;
}
