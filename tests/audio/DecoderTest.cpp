// Decoding real Ogg Vorbis files whole and as an endless stream, and what a broken or missing
// file does.
#include <cstring>
#include <gtest/gtest.h>
#include <vorbis/codec.h>

#include "AudioTestSupport.h"
#include "audio/SoundBuffer.h"
#include "core/File.h"
#include "support/TestSupport.h"

using namespace tarvo_test;

namespace {

class DecoderTest : public ::testing::Test {
protected:
    // The body runs after m_Home is built, so the installation folder is already known here.
    // SoundPath needs this folder: tests write a file by its full path and then decode it by the
    // relative "Sounds/" name.
    DecoderTest() { MakeDirectory(CWideString::FromUtf8(m_Home.InstallDir() + "Sounds")); }
    std::string SoundPath(const std::string& name) const { return m_Home.InstallDir() + "Sounds/" + name; }

    CTempHome m_Home;
    CScopedLogCapture m_Log;
};

// Takes every two bytes as one 16-bit sample in the machine's byte order, so 16384 becomes 0.5 and
// -32768 becomes -1. Channels stay interleaved, and an odd last byte is dropped by the division.
std::vector<float> ToFloats(const std::vector<uint8_t>& pcm)
{
    std::vector<float> out(pcm.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int16_t v;
        // Copying the two bytes avoids reading an int16_t through a byte pointer, which would
        // break the aliasing rules.
        std::memcpy(&v, &pcm[2 * i], 2);
        out[i] = v / 32768.0f;
    }
    return out;
}

// Searches on from one character after each hit, so overlapping matches count too.
int Count(const std::wstring& text, const std::wstring& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(DecoderTest, AWholeMonoFileDecodesToItsSamples)
{
    ASSERT_TRUE(WriteOgg(SoundPath("tone.ogg"), MakeTone(1, 44100, 0.5, 440.0, 0.5)));
    CSoundBuffer sound;
    ASSERT_TRUE(DecodeWholeFile(sound, L"Sounds/tone.ogg"));
    EXPECT_EQ(sound.m_Channels, 1);
    EXPECT_EQ(sound.m_Rate, 44100);
    // Half a second at 44100 Hz is 22050 frames of two bytes each, so a lost or added frame
    // changes the size.
    EXPECT_EQ(sound.m_Data.size(), 2u * 22050u);
    const std::vector<float> mono = ToFloats(sound.m_Data);
    // The window keeps clear of both ends of the tone, and the tolerance leaves room for Vorbis
    // being lossy.
    EXPECT_NEAR(ToneAmplitude(mono, 2000, 20000, 440.0, 44100), 0.5, 0.02);
}

TEST_F(DecoderTest, AStreamShorterThanAChunkRepeatsTheFileBackToBack)
{
    // Noise has no period, so a shift at a wrap can't go unnoticed as it could with a tone. 0.1 s
    // in stereo is 4410 frames of 4 bytes, 17640 bytes, which has to be less than a chunk for the
    // wrap to fall inside one.
    ASSERT_TRUE(WriteOgg(SoundPath("short.ogg"), MakeNoise(2, 44100, 0.1, 0.3, 7)));
    CSoundBuffer whole;
    ASSERT_TRUE(DecodeWholeFile(whole, L"Sounds/short.ogg"));
    ASSERT_LT(whole.m_Data.size(), static_cast<size_t>(kChunkBytes));
    CStreamingSoundBuffer stream(L"Sounds/short.ogg");
    std::vector<uint8_t> stream1, stream2;
    ASSERT_GE(stream.ReadChunk(stream1), kChunkBytes);
    ASSERT_GE(stream.ReadChunk(stream2), kChunkBytes);
    // A chunk may run past kChunkBytes, but by less than kDecodeBytes.
    EXPECT_LT(stream1.size(), static_cast<size_t>(kChunkBytes + kDecodeBytes));
    EXPECT_EQ(stream.GetChannels(), 2);
    // Two chunks in a row are the file over and over, with nothing lost or added at the wraps.
    std::vector<uint8_t> joined = stream1;
    joined.insert(joined.end(), stream2.begin(), stream2.end());
    // Steps through the joined bytes one file length at a time; the last piece may be cut short,
    // hence the minimum.
    for (size_t at = 0; at < joined.size(); at += whole.m_Data.size()) {
        const size_t n = std::min(whole.m_Data.size(), joined.size() - at);
        ASSERT_EQ(std::memcmp(joined.data() + at, whole.m_Data.data(), n), 0) << "at byte " << at;
    }
    // Two chunks rarely end on a file boundary, so the same first chunk after Rewind shows that
    // the position inside the file is reset too.
    stream.Rewind();
    std::vector<uint8_t> again;
    stream.ReadChunk(again);
    EXPECT_EQ(again, stream1);
}

TEST_F(DecoderTest, AMissingStreamIsLoggedOnceWithItsRepeatCount)
{
    {
        // The inner block matters: while the stream lives the log holds the message once, and the
        // repeat count is looked for after the stream is destroyed. 50 reads make one line and 49
        // repeats.
        CStreamingSoundBuffer stream(L"Sounds/nothere.ogg");
        std::vector<uint8_t> chunk;
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(stream.ReadChunk(chunk), 0);
        EXPECT_FALSE(stream.HasDecoder());
        EXPECT_EQ(Count(m_Log.Text(), L"can't load sound Sounds/nothere.ogg"), 1);
    }
    EXPECT_TRUE(m_Log.Contains(L"can't load sound Sounds/nothere.ogg (repeated 49 more times)"));
    CSoundBuffer whole;
    EXPECT_FALSE(DecodeWholeFile(whole, L"Sounds/nothere.ogg"));
    EXPECT_TRUE(whole.m_Data.empty());
}

TEST_F(DecoderTest, AFileThatIsNotVorbisFailsOnceAndIsNotOpenedAgain)
{
    WriteFileBytes(SoundPath("noise.ogg"), std::string(5000, 'x'));
    CSoundBuffer whole;
    EXPECT_FALSE(DecodeWholeFile(whole, L"Sounds/noise.ogg"));
    EXPECT_TRUE(m_Log.Contains(L"Error opening ogg Sounds/noise.ogg"));
    {
        CStreamingSoundBuffer stream(L"Sounds/noise.ogg");
        std::vector<uint8_t> chunk;
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(stream.ReadChunk(chunk), 0);
    }
    // Of the 20 reads, one accounts for the loading error. The other 19 give the ov_read line once
    // and then a count of 18.
    EXPECT_EQ(Count(m_Log.Text(), L"Error loading Sounds/noise.ogg -- Bitstream does not contain any Vorbis data."), 1);
    EXPECT_EQ(Count(m_Log.Text(), L"ov_read returned OV_EINVAL for Sounds/noise.ogg!"), 2); // the line, then its count
    EXPECT_TRUE(m_Log.Contains(L"(repeated 18 more times)"));
}

// A decoder that never gives a sample.
class CStuckSource : public IDecodeSource {
public:
    explicit CStuckSource(long result) : m_Result(result) {}
    // Leaves the buffer alone and gives the same result for good, so a reading loop without a
    // limit of its own would hang the test.
    long Read(char* /*buffer*/, int /*bytes*/) override
    {
        ++m_Reads;
        return m_Result;
    }
    void Rewind() override { ++m_Rewinds; }
    long m_Result;
    int m_Reads = 0;
    int m_Rewinds = 0;
};

TEST_F(DecoderTest, ARunOfEmptyDecoderResultsEndsTheChunk)
{
    struct Case {
        long m_Result;
        int m_MaxReads;
    };
    // A hole may be read past, but only kMaxEmptyReads times in a row. 0 is the end of the file,
    // which allows one rewind and a second read. A bad link ends the chunk at the first read.
    for (const Case c : {Case{OV_HOLE, kMaxEmptyReads + 1}, Case{0, 2}, Case{OV_EBADLINK, 1}}) {
        SCOPED_TRACE(c.m_Result);
        CStuckSource source(c.m_Result);
        CRepeatedLog log;
        // Starts with ten bytes in it, so the check for an empty chunk also shows that old
        // contents are cleared.
        std::vector<uint8_t> chunk(10, 1);
        EXPECT_EQ(ReadLoopingChunk(source, chunk, L"Sounds/stuck.ogg", log), 0);
        EXPECT_TRUE(chunk.empty());
        EXPECT_LE(source.m_Reads, c.m_MaxReads);
        EXPECT_LE(source.m_Rewinds, 1);
    }
}

TEST_F(DecoderTest, AFileOfThreeChannelsDecodesWithItsChannelCount)
{
    ASSERT_TRUE(WriteOgg(SoundPath("three.ogg"), MakeTone(3, 44100, 0.2, 300.0, 0.3)));
    CSoundBuffer sound;
    ASSERT_TRUE(DecodeWholeFile(sound, L"Sounds/three.ogg"));
    EXPECT_EQ(sound.m_Channels, 3); // the upload refuses it (see the device tests)
}

} // namespace
