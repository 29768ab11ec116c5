// The replay file: frames and files read back as written, compactly, and every file that cannot
// be played is refused with its reason.

#include "ReplayTestData.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace replay_test;

namespace {

using Bytes = std::vector<uint8_t>;

// Compares the bytes, not the values: == would take -0.0f for 0.0f and would find a NaN different
// from itself.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Reads a file as the build of TestBuild() would and drops the decoded data, for tests that need
// only the result and the reason. The message is handed over whatever the result.
EReplayRead Decode(const Bytes& file, std::string* message = nullptr)
{
    ReplayData data;
    std::string text;
    const EReplayRead result = DecodeReplay(file.data(), file.size(), TestBuild(), data, text);
    if (message)
        *message = text;
    return result;
}

TEST(ReplayFrames, EveryKindOfFrameComesBackAsItWas)
{
    const ReplayData replay = RichReplay();
    // The same list that RichReplay() encoded: both calls begin from the same StreamStart(), so
    // the frames match one by one.
    const std::vector<FrameRecord> written = EveryKindOfFrame(replay.StreamStart());
    const std::vector<FrameRecord> read = DecodeAll(replay);
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        const FrameRecord &a = written[i], &b = read[i];
        EXPECT_EQ(b.m_Timing.m_Microseconds, a.m_Timing.m_Microseconds);
        EXPECT_TRUE(SameBits(b.m_Timing.m_Milliseconds, a.m_Timing.m_Milliseconds));
        EXPECT_EQ(b.m_HasPointer, a.m_HasPointer);
        if (a.m_HasPointer) {
            EXPECT_EQ(b.m_PointerX, a.m_PointerX);
            EXPECT_EQ(b.m_PointerY, a.m_PointerY);
        }
        EXPECT_EQ(b.m_Text, a.m_Text);
        EXPECT_EQ(b.m_ViewSize, a.m_ViewSize);
        EXPECT_EQ(b.m_Focus, a.m_Focus);
        EXPECT_EQ(b.m_SongLoading, a.m_SongLoading);
        EXPECT_EQ(b.m_Checkpoint, a.m_Checkpoint);
    }
}

// What a minute of play costs: frames that only let time pass nearly nothing, a windowed
// game's jittering frame times a byte each, a shot a pointer move and a line of text.
TEST(ReplayFrames, AFrameCostsAByteOrLess)
{
    // All cases run 4800 frames of about 12500 microseconds, which is 60 seconds. An idle runner
    // may use 4800 / 128 + 1 = 38 bytes, so unchanged frames have to share bytes. A shot every 80
    // frames makes 60 shots, each allowed 16 bytes on top of the byte per frame, 5760 in total.
    struct Case {
        const char* what;
        int jitter; // microseconds up and down, frame by frame
        int shotEvery;
        size_t atMost;
    } cases[] = {
        {"a runner's minute, nothing done", 0, 0, 4800 / 128 + 1},
        {"a window's minute, nothing done", 3, 0, 4800},
        {"a window's minute, a shot a second", 3, 80, 4800 + 60 * 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameStreamState start;
        // Equal to the frames of the case without jitter, so there even the first frame brings no
        // change of timing.
        start.m_Timing = FrameTiming{12500, MillisecondsOf(12500)};
        CFrameEncoder encoder(start);
        for (int i = 0; i < 4800; ++i) {
            FrameRecord f;
            // A jitter of 3 alternates 12497 and 12503, so after the first frame each one differs
            // from the one before by 6 microseconds.
            f.m_Timing.m_Microseconds = static_cast<uint32_t>(12500 + (i % 2 ? c.jitter : -c.jitter));
            f.m_Timing.m_Milliseconds = MillisecondsOf(f.m_Timing.m_Microseconds);
            if (c.shotEvery && i % c.shotEvery == 0) {
                f.m_HasPointer = true;
                f.m_PointerX = 600 + i % 97;
                f.m_PointerY = 300 - i % 89;
                f.m_Text = "fireMass 1\n";
            }
            encoder.Add(f);
        }
        encoder.Flush();
        EXPECT_LE(encoder.Bytes().size(), c.atMost);
    }
}

TEST(ReplayFile, AFileReadsBackAsItWasWritten)
{
    const Bytes file = EncodeReplay(RichReplay());
    ReplayData read;
    std::string message;
    ASSERT_EQ(DecodeReplay(file.data(), file.size(), TestBuild(), read, message), EReplayRead::kOk) << message;
    EXPECT_EQ(EncodeReplay(read), file); // every field, bit for bit
    // Writing again cannot reveal a field that the encoder leaves out, so a few are compared
    // directly.
    EXPECT_EQ(read.m_Start.m_Settings, RichReplay().m_Start.m_Settings);
    EXPECT_EQ(read.m_Start.m_PendingText, "advanceScriptText\n");
    EXPECT_TRUE(read.m_End == RichReplay().m_End);
}

TEST(ReplayFile, FilesThatCannotBePlayedAreRefusedWithTheirReason)
{
    const Bytes good = EncodeReplay(RichReplay());
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        EReplayRead expected;
        const char* says;
    } cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, EReplayRead::kNotAReplay, "not a Tarvo replay"},
        {"a text file", [](Bytes& b) { b.assign({'l', 'o', 'c', ' ', 'a', ' ', 'b', '\n', 0, 0, 0, 0, 0, 0, 0}); },
         EReplayRead::kNotAReplay, "not a Tarvo replay"},
        {"a later format", [](Bytes& b) { b[8] = 2; }, EReplayRead::kOtherFormat, "format 2"},
        {"cut after its length", [](Bytes& b) { b.resize(14); }, EReplayRead::kTruncated, "cut short (14 of"},
        {"cut before its checksum", [](Bytes& b) { b.resize(b.size() - 4); }, EReplayRead::kTruncated, "cut short"},
        {"longer than it says", [](Bytes& b) { b.push_back(0); }, EReplayRead::kDamaged, "length"},
        {"a byte of a frame changed", [](Bytes& b) { b[b.size() / 2] ^= 0x20; }, EReplayRead::kDamaged, "checksum"},
        {"its checksum changed", [](Bytes& b) { b.back() ^= 1; }, EReplayRead::kDamaged, "checksum"},
        {"another build's sources",
         [](Bytes& b) {
             // Offset 19: 14 bytes come before the contents, then three for the version and two
             // for build number 7043.
             b[14 + 3 + 2] ^= 1; // the source stamp's first byte, after the version and the build number
             // Without a new checksum the file would be refused as damaged before its build is
             // compared.
             SealReplay(b);
         },
         EReplayRead::kOtherBuild, "only the same build plays it back"},
        {"a frame count the frames do not make",
         [](Bytes& b) {
             ReplayData r = RichReplay();
             // Encoding gives the file a valid length and checksum, so only the count, one more
             // than the frames hold, can be at fault.
             r.m_FrameCount += 1;
             b = EncodeReplay(r);
         },
         EReplayRead::kDamaged, "contents"},
        {"no frames at all",
         [](Bytes& b) {
             ReplayData r = RichReplay();
             // Count and frames agree here, yet a replay without frames is still refused.
             r.m_FrameCount = 0;
             r.m_Frames.clear();
             b = EncodeReplay(r);
         },
         EReplayRead::kDamaged, "contents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = good;
        c.damage(file);
        std::string message;
        EXPECT_EQ(Decode(file, &message), c.expected);
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

TEST(ReplayFile, AnotherBuildIsNamedBesideThisOne)
{
    ReplayData other = RichReplay();
    // Version and build number stay equal to TestBuild(), so only the source stamp tells the two
    // apart. The message has to name the file's build and the reading one, with the stamp's
    // leading zero kept.
    other.m_Build.m_SourceStamp = 0xfeedfacecafebeefull;
    const Bytes file = EncodeReplay(other);
    std::string message;
    ASSERT_EQ(Decode(file, &message), EReplayRead::kOtherBuild);
    EXPECT_NE(message.find("1.6.1 (build 7043, sources feedfacecafebeef)"), std::string::npos) << message;
    EXPECT_NE(message.find("this is Tarvo 1.6.1 (build 7043, sources 0123456789abcdef)"), std::string::npos)
        << message;
}

TEST(ReplayFile, EveryCutIsRefused)
{
    const Bytes good = EncodeReplay(RichReplay());
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        const EReplayRead result = Decode(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)));
        // The first 8 bytes identify a replay, so 7 bytes cannot be recognised, while from 8 on
        // the file is known as a replay that was cut, even where the format number at offset 8 is
        // missing.
        EXPECT_EQ(result, n < 8 ? EReplayRead::kNotAReplay : EReplayRead::kTruncated);
    }
}

} // namespace
