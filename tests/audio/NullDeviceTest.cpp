// The back end on OpenAL Soft's null device: sources, pools and streaming queues as OpenAL
// itself reports them.
#include <AL/al.h>
#include <AL/alc.h>
#include <filesystem>
#include <gtest/gtest.h>

#include "DeviceTestSupport.h"
#include "audio/GameSound.h"
#include "audio/OpenALBackend.h"
#include "audio/OpenALDevice.h"
#include "audio/OpenALState.h"
#include "audio/SoundSystem.h"
#include "audio/TrackOpenAL.h"

using namespace tarvo_test;

namespace {

// OpenAL writes nothing to v when the query fails, so a bad source name reads as 0. That can never
// pass for AL_PLAYING, but it looks the same as an empty queue.
ALint SourceInt(ALuint source, ALenum what)
{
    ALint v = 0;
    alGetSourcei(source, what, &v);
    return v;
}

ALfloat SourceFloat(ALuint source, ALenum what)
{
    ALfloat v = 0;
    alGetSourcef(source, what, &v);
    return v;
}

// The search resumes one character after each match, not after its end, so overlapping matches
// count too: "aa" is found twice in "aaa".
int Count(const std::wstring& text, const std::wstring& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Asks OpenAL for the state of each pool source instead of trusting the back end's own
// bookkeeping. The comparison adds 1 for a playing source and 0 for one that is stopped, paused or
// not yet used.
int PlayingEffectSources()
{
    int n = 0;
    const OpenALState& al = GetOpenAL();
    for (int i = 0; i < al.m_EffectSourceCount; ++i)
        n += SourceInt(al.m_EffectSources[static_cast<size_t>(i)], AL_SOURCE_STATE) == AL_PLAYING;
    return n;
}

class NullDeviceTest : public CDeviceTest {
protected:
    // Runs after the test body's tracks and sound systems are gone, also when an ASSERT left the
    // body early, so no open device leaks into the next test. After a test that shut the sound
    // down itself, it is a second shutdown.
    ~NullDeviceTest() override { ShutdownOpenAL(); }

    // A streaming track on the process's device, as the songs make them.
    std::unique_ptr<CTrackOpenAL> Stream(const char* name)
    {
        // The 1.0f is the track's own volume, which multiplies its gain, and true makes it stream
        // from a slot. The looped track further down passes false.
        return std::make_unique<CTrackOpenAL>(CWideString::FromUtf8(name), 1.0f, true);
    }
    // Wraps the one track in a list of length 1, since streams are updated as a group. Each pass
    // is one update, and a queue grows by one buffer per update, so times sets how far it can
    // fill.
    void Update(CTrackOpenAL& track, int times = 1)
    {
        ISoundTrack* t = &track;
        for (int i = 0; i < times; ++i)
            UpdateStreamsTogether(TrackList(&t, 1));
    }
    // Valid only while the track holds a slot: without one GetStreamSlot() is -1, which the cast
    // turns into a huge index. After a Stop the tests therefore read m_Slots[0] directly.
    StreamSlot& Slot(const CTrackOpenAL& track) { return GetOpenAL().m_Slots[static_cast<size_t>(track.GetStreamSlot())]; }
};

TEST_F(NullDeviceTest, ThePoolGetsWhatTheTracksLeaveAndDropsEffectsWhenAllAreBusy)
{
    TARVO_USE_DEVICE("null", "sources = 32\n");
    // Three seconds is long enough that no bounce ends by itself while the test fills the pool,
    // which would free a source and spoil the counts.
    ASSERT_TRUE(WriteOgg(SoundPath("WallBounce.ogg"), MakeTone(1, 44100, 3.0, 800.0, 0.5)));
    COpenALBackend backend;
    SoundSystem sound(backend);
    std::vector<int> results;
    // The last argument is the outcome of each PlayEffect call; the list collects these in call
    // order for the checks at the end.
    sound.SetEffectObserver([&](int, int, float, float, int result) { results.push_back(result); });
    ASSERT_TRUE(sound.Init());
    EXPECT_EQ(GetOpenAL().m_MaxSources, 32);
    EXPECT_EQ(sound.LoadPostSplashSounds(), 0);
    // 6 streaming slots, the 6 layers of the song always decoded whole, 3 loop tracks.
    EXPECT_EQ(GetOpenAL().m_EffectSourceCount, 32 - 6 - 6 - 3);

    sound.SelectSong(2, 0.0f); // a bounce at its usual tuning: gain / 0.85
    sound.PlayEffect(1, 0.0f, 1.0f);
    EXPECT_EQ(PlayingEffectSources(), 0); // gain 0 plays nothing and is no failure
    // 1.7 / 0.85 would be a gain of 2.0, yet the source is given 1.0. The later calls at 0.5 stay
    // below the cap, at about 0.59.
    sound.PlayEffect(1, 1.7f, 1.0f);
    EXPECT_EQ(PlayingEffectSources(), 1);
    EXPECT_FLOAT_EQ(SourceFloat(GetOpenAL().m_EffectSources[0], AL_GAIN), 1.0f); // capped
    // Starts at 1 because one bounce is already playing: 16 more make 17, which is the whole pool
    // of 32 - 15 sources.
    for (int i = 1; i < 17; ++i)
        sound.PlayEffect(1, 0.5f, 1.0f);
    EXPECT_EQ(PlayingEffectSources(), 17);
    sound.PlayEffect(1, 0.5f, 1.0f);
    // One call at gain 0, one capped, 16 that fill the pool and one refused make 19, so the
    // observer hears of calls that started no sound as well.
    ASSERT_EQ(results.size(), 19u);
    EXPECT_EQ(results.front(), 0);
    EXPECT_EQ(results.back(), kPlayBufferAllBusy);
    EXPECT_EQ(PlayingEffectSources(), 17); // the others play on
    sound.Shutdown();
}

// The same track goes through load, play and stop twice. The second round shows that Stop leaves
// both the track and the slot fit for use, with no buffers or counts carried over.
TEST_F(NullDeviceTest, AStreamGrowsItsQueueOneBufferAnUpdateAndStopDetachesItAll)
{
    TARVO_USE_DEVICE("null");
    ASSERT_TRUE(WriteOgg(SoundPath("music01.ogg"), MakeNoise(2, 44100, 2.0, 0.2, 11)));
    ASSERT_TRUE(InitOpenAL(-1, true));
    auto track = Stream("music01.ogg");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        track->Load();
        ASSERT_EQ(track->GetStreamSlot(), 0);
        EXPECT_FALSE(Slot(*track).m_Free);
        ASSERT_EQ(track->Play(0.5f), 0);
        // Read before Stop, because the track gives up its slot there. The source belongs to the
        // slot and outlives the track's use of it, so its queue can still be queried afterwards.
        const ALuint source = track->GetSource();
        EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
        EXPECT_EQ(Slot(*track).m_Queued, 1); // it starts with its first chunk queued
        // One buffer from Play plus one for each of the five updates gives 6.
        Update(*track, 5);
        EXPECT_EQ(Slot(*track).m_Queued, 6);
        // More updates than the queue has room for: it must stop at kStreamBuffersPerSlot, and the
        // slot's own count must agree with OpenAL's.
        Update(*track, 30);
        EXPECT_EQ(Slot(*track).m_Queued, kStreamBuffersPerSlot);
        EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), kStreamBuffersPerSlot);
        EXPECT_EQ(track->Stop(), 0);
        EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 0);
        EXPECT_TRUE(GetOpenAL().m_Slots[0].m_Free);
        EXPECT_EQ(GetOpenAL().m_Slots[0].m_Queued, 0);
        EXPECT_EQ(track->GetStreamSlot(), -1);
        EXPECT_FALSE(track->IsLoaded());
    }
    EXPECT_EQ(GetOpenAL().m_LastError, AL_NO_ERROR);
}

TEST_F(NullDeviceTest, ATrackWithNoFreeSlotStaysSilentWithAWarning)
{
    TARVO_USE_DEVICE("null");
    ASSERT_TRUE(WriteOgg(SoundPath("music01.ogg"), MakeNoise(2, 44100, 1.0, 0.2, 12)));
    ASSERT_TRUE(InitOpenAL(-1, true));
    std::vector<std::unique_ptr<CTrackOpenAL>> tracks;
    // Load alone takes a slot, without Play. The vector keeps the earlier tracks alive, so all
    // kStreamSlots slots are still held when the last track asks for one.
    for (int i = 0; i < kStreamSlots + 1; ++i) {
        tracks.push_back(Stream("music01.ogg"));
        tracks.back()->Load();
    }
    CTrackOpenAL& last = *tracks.back();
    EXPECT_TRUE(m_Log.Contains(L"no free streaming slot for music01.ogg"));
    EXPECT_FALSE(last.IsLoaded());
    EXPECT_EQ(last.GetSource(), 0u);
    // Without a source, each of these calls returns 1 instead of 0, and the update has to pass
    // over the track, whose slot index is -1.
    EXPECT_EQ(last.Play(1.0f), 1);
    Update(last, 3);
    EXPECT_EQ(last.ApplyGain(1.0f), 1);
    EXPECT_EQ(last.SetPitch(1.5f, 1.0f, true, 0.0f), 1);
    EXPECT_EQ(last.Stop(), 1);
    // A slot given back is taken by the next Load.
    ASSERT_EQ(tracks[2]->Play(1.0f), 0);
    // Slots were handed out in loading order, so the third track held slot 2. It is the only free
    // one now, which is why the last track must get exactly that index.
    tracks[2]->Stop();
    last.Load();
    EXPECT_EQ(last.GetStreamSlot(), 2);
    EXPECT_EQ(last.Play(1.0f), 0);
}

TEST_F(NullDeviceTest, AFailedRefillKeepsTheCountTrueAndTheSlotLivesOn)
{
    TARVO_USE_DEVICE("null");
    const std::string path = SoundPath("music01.ogg");
    ASSERT_TRUE(WriteOgg(path, MakeNoise(2, 44100, 0.2, 0.2, 13)));
    // Kept so that the file can be restored further down, once the failure has been seen.
    const std::string bytes = ReadFileBytes(path);
    ASSERT_TRUE(InitOpenAL(-1, true));
    auto track = Stream("music01.ogg");
    track->Load();
    ASSERT_EQ(track->Play(1.0f), 0);
    // Play queued one buffer and these updates add three, so four are queued when the file is
    // emptied. The check for fewer than 4 below rests on this.
    Update(*track, 3);
    const ALuint source = track->GetSource();
    // The file goes away under the playing stream: every refill from now on fails.
    std::filesystem::resize_file(path, 0);
    ASSERT_TRUE(WaitFor([&] { return SourceInt(source, AL_BUFFERS_PROCESSED) > 0; }, 20.0));
    // The failure need not show at the first refill, so the stream is updated up to 40 times, each
    // time after waiting for OpenAL to finish a buffer. A wait that times out just leads to the
    // next round; the assertion after the loop decides.
    for (int i = 0; i < 40 && !m_Log.Contains(L"loading a new streaming buffer"); ++i) {
        Update(*track);
        WaitFor([&] { return SourceInt(source, AL_BUFFERS_PROCESSED) > 0; }, 5.0);
    }
    ASSERT_TRUE(m_Log.Contains(L"loading a new streaming buffer"));
    // A buffer taken off the queue that could not be refilled is not put back, so the count has to
    // go down with it. If m_Queued kept the old number, it would no longer match what OpenAL
    // holds.
    EXPECT_LT(Slot(*track).m_Queued, 4);
    EXPECT_EQ(Slot(*track).m_Queued, SourceInt(source, AL_BUFFERS_QUEUED));
    EXPECT_EQ(track->Stop(), 0);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 0);
    EXPECT_EQ(GetOpenAL().m_Slots[0].m_Queued, 0);

    // The file is back and the slot works as new.
    WriteFileBytes(path, bytes);
    track->Load();
    ASSERT_EQ(track->GetStreamSlot(), 0);
    ASSERT_EQ(track->Play(1.0f), 0);
    Update(*track, 30);
    EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), kStreamBuffersPerSlot);
    EXPECT_EQ(GetOpenAL().m_LastError, AL_NO_ERROR);
}

TEST_F(NullDeviceTest, AStartThatFailsAfterTheDeviceOpenedClosesItAgain)
{
    // The device itself opens with this setting and only the generation of the streaming sources
    // fails, so Init has to undo steps that had already succeeded, the current context among them.
    TARVO_USE_DEVICE("null", "sources = 4\n"); // fewer than the six streaming slots
    COpenALBackend backend;
    SoundSystem sound(backend);
    EXPECT_FALSE(sound.Init());
    EXPECT_FALSE(sound.IsInitialized());
    EXPECT_TRUE(m_Log.Contains(L"Error generating OpenAL streaming sources"));
    EXPECT_TRUE(m_Log.Contains(L"Failed to initialize OpenAL"));
    EXPECT_FALSE(IsOpenALOpen());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_EQ(GetOpenAL().m_StreamSlotCount, 0);
}

TEST_F(NullDeviceTest, ShutdownDeletesEverythingWithoutAnOpenALError)
{
    TARVO_USE_DEVICE("null");
    // Only 0.3 s long, so that the effect ends by itself before the shutdown.
    ASSERT_TRUE(WriteOgg(SoundPath("LifeormTerminated.ogg"), MakeTone(1, 44100, 0.3, 500.0, 0.5)));
    ASSERT_TRUE(WriteOgg(SoundPath("ConsumePart.ogg"), MakeTone(1, 44100, 1.0, 300.0, 0.5)));
    ASSERT_TRUE(WriteOgg(SoundPath("music02.ogg"), MakeNoise(2, 44100, 1.0, 0.2, 14)));
    COpenALBackend backend;
    SoundSystem sound(backend);
    ASSERT_TRUE(sound.Init());
    ASSERT_EQ(sound.LoadPostSplashSounds(), 0);
    sound.SelectSong(2, 0.0f);
    for (int i = 0; i < 10; ++i)
        sound.UpdateMusic(0.0125f, 1.0f);
    ASSERT_TRUE(sound.GetSong(2)->IsPlaying());
    sound.PlayEffect(2, 1.0f, 1.0f);
    sound.UpdateConsumePart(1.0f, 1.0f, 0.0125f, true);
    // OpenAL refuses to delete a buffer that is still attached to a source, even a stopped one.
    // Shutdown thus meets the case where the order of its deletions matters.
    ASSERT_TRUE(WaitFor([] { return PlayingEffectSources() == 0; }, 5.0)); // stopped, buffer still attached
    // Leaves only what Shutdown itself logs for the check below.
    m_Log.Clear();
    sound.Shutdown();
    EXPECT_FALSE(m_Log.Contains(L"error")) << std::string(m_Log.Text().begin(), m_Log.Text().end());
    EXPECT_FALSE(IsOpenALOpen());
}

// Covers both ways of decoding: the bounce is an effect decoded whole, the song is streamed.
// Either must be refused without anything reaching a source.
TEST_F(NullDeviceTest, SoundsOfMoreThanTwoChannelsAreRefused)
{
    TARVO_USE_DEVICE("null");
    ASSERT_TRUE(WriteOgg(SoundPath("WallBounce.ogg"), MakeTone(3, 44100, 0.3, 500.0, 0.5)));
    ASSERT_TRUE(WriteOgg(SoundPath("music01.ogg"), MakeTone(3, 44100, 1.0, 200.0, 0.5)));
    COpenALBackend backend;
    {
        // The inner scope ends the sound system before the log lines are counted below.
        SoundSystem sound(backend);
        ASSERT_TRUE(sound.Init());
        sound.LoadPostSplashSounds();
        EXPECT_TRUE(m_Log.Contains(L"Sounds/WallBounce.ogg has 3 channels"));
        sound.PlayEffect(1, 1.0f, 1.0f);
        EXPECT_EQ(PlayingEffectSources(), 0);
        sound.SelectSong(1, 0.0f);
        for (int i = 0; i < 30; ++i)
            sound.UpdateMusic(0.0125f, 1.0f);
        // Thirty updates had the chance to queue a chunk and none did.
        EXPECT_EQ(SourceInt(GetOpenAL().m_Slots[0].m_Source, AL_BUFFERS_QUEUED), 0);
    }
    // Logged once, then once more with the count of the repeats.
    const std::wstring line = L"music01.ogg has 3 channels: only mono and stereo sounds are played";
    EXPECT_EQ(Count(m_Log.Text(), line), 2);
    EXPECT_TRUE(m_Log.Contains(line + L" (repeated"));
}

TEST_F(NullDeviceTest, APausedLoopKeepsItsGainAndPitchesStayWithinTwo)
{
    TARVO_USE_DEVICE("null");
    ASSERT_TRUE(WriteOgg(SoundPath("ConsumePart.ogg"), MakeTone(1, 44100, 1.0, 300.0, 0.5)));
    ASSERT_TRUE(InitOpenAL(-1, false));
    CTrackOpenAL track(L"ConsumePart.ogg", 0.7f, false);
    track.Load();
    // Unlike an effect, a loop started at gain 0 does get a source and plays, so its gain can be
    // raised later.
    ASSERT_EQ(track.Play(0.0f), 0);
    const ALuint source = track.GetSource();
    EXPECT_EQ(SourceInt(source, AL_LOOPING), AL_TRUE);
    // 0.5 times the volume of 0.7 gives 0.35. With true the gain jumps there at once, without a
    // fade.
    track.UpdateGainTarget(0.5f, 0.0f, true, 0.0f);
    EXPECT_FLOAT_EQ(track.GetGain(), 0.35f); // the target times the track's volume
    track.SetPaused(true);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PAUSED);
    // Half a second at a fade rate of 1 would move a playing track's gain. While paused it must
    // stay, so that the loop comes back as loud as it was.
    track.UpdateGainTarget(1.0f, 1.0f, false, 0.5f);
    EXPECT_FLOAT_EQ(track.GetGain(), 0.35f);
    track.SetPitch(5.0f, 0.0f, true, 0.0f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_PITCH), 2.0f);
    track.SetPaused(false);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
    track.ApplyGain(1.0f);
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 0.35f);
    // Sending it would give 0.35 * 1.005 = 0.35175, far enough from 0.35 for the float comparison
    // to notice.
    track.ApplyGain(1.005f); // within the dead band: not sent
    EXPECT_FLOAT_EQ(SourceFloat(source, AL_GAIN), 0.35f);
}

} // namespace

// With no configuration at all this machine has no sound card: the game stays silent and
// says so once.
TEST(DefaultDeviceTest, NoSoundCardLeavesTheGameSilentAndSaysSoOnce)
{
    CTempHome home;
    CScopedLogCapture log;
    ::unsetenv("ALSOFT_CONF");
    ::unsetenv("ALSOFT_DRIVERS");
    CGameSound sound;
    if (sound.Start())
        GTEST_SKIP() << "this machine has a sound device";
    // From here on every call goes to a sound whose start failed; each must return quietly and log
    // no second failure.
    sound.SelectSong(1, 0.5f);
    for (int i = 0; i < 10; ++i)
        sound.UpdateMusic(0.0125f, 1.0f);
    sound.PlayEffect(8, 0.05f, 1.0f);
    sound.UpdateConsumePart(1.0f, 1.0f, 0.0125f, false);
    sound.SetMusicPaused(true);
    sound.Shutdown();
    const std::wstring& text = log.Text();
    const std::wstring line = L"Failed to initialize OpenAL";
    ASSERT_NE(text.find(line), std::wstring::npos);
    // The first and the last match are at the same place, so the line occurs exactly once.
    EXPECT_EQ(text.find(line), text.rfind(line));
    EXPECT_FALSE(IsOpenALOpen());
}
