#pragma once
#include <cstdint>
#include <vector>

#include "audio/RepeatedLog.h"
#include "core/WideString.h"

struct OggVorbis_File;

// Decoded sound: interleaved signed 16-bit little-endian samples. Empty data means nothing was
// decoded.
struct CSoundBuffer {
    int m_Channels = 0;
    int m_Rate = 0;
    std::vector<uint8_t> m_Data;
};

// Bytes asked of the decoder per call, and the size a streamed chunk grows to at least.
constexpr int kDecodeBytes = 32768;
constexpr int kChunkBytes = 65536;
// Decoder results in a row that give no samples before a chunk gives up: a broken file cannot
// keep a refill spinning.
constexpr int kMaxEmptyReads = 8;

// Decodes a whole Ogg Vorbis file found under the user's or the installation directory
// (relative path, e.g. "Sounds/WallBounce.ogg"). False when nothing could be read.
bool DecodeWholeFile(CSoundBuffer& out, const CWideString& path);

// The decoder as a chunk reader sees it: read some bytes (a count, 0 at the end, or a negative
// decoder error) and go back to the start.
class IDecodeSource {
public:
    virtual ~IDecodeSource() = default;
    virtual long Read(char* buffer, int bytes) = 0;
    virtual void Rewind() = 0;
};

// Fills out with the next chunk of an endless stream: at the end of the file it rewinds and
// reads on within the same chunk. Returns the byte count, 0 when nothing could be read.
// Failures are reported through log, naming path.
int ReadLoopingChunk(IDecodeSource& source, std::vector<uint8_t>& out, const CWideString& path, CRepeatedLog& log);

// A file decoded piece by piece for a streaming queue, looping forever. The file is opened at
// the first read; a file that is missing is looked for again at every read.
class CStreamingSoundBuffer {
public:
    explicit CStreamingSoundBuffer(const CWideString& path);
    ~CStreamingSoundBuffer();
    CStreamingSoundBuffer(const CStreamingSoundBuffer&) = delete;
    CStreamingSoundBuffer& operator=(const CStreamingSoundBuffer&) = delete;

    // Replaces out with the next chunk; its size in bytes, 0 when nothing could be read.
    int ReadChunk(std::vector<uint8_t>& out);
    // Back to the start of the file (nothing when it was never opened).
    void Rewind();

    int GetChannels() const { return m_Channels; }
    int GetRate() const { return m_Rate; }
    const CWideString& GetPath() const { return m_Path; }
    bool HasDecoder() const { return m_File != nullptr; }

private:
    bool Open();

    int m_Channels = 0;
    int m_Rate = 0;
    CWideString m_Path;
    OggVorbis_File* m_File = nullptr;
    bool m_OpenFailed = false;
    CRepeatedLog m_Log;
};
