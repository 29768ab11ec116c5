// The music and effect logic of the sound system over a recording stand-in for OpenAL: what
// starts, stops and fades when songs are selected, and what the effects turn into.
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

#include "FakeSoundLayer.h"
#include "audio/SoundSystem.h"
#include "console/Localization.h"
#include "core/Math.h"
#include "support/TestSupport.h"

using namespace tarvo_test;

namespace {

// One update is 0.0125 s. The fade tests turn frame counts into seconds with it.
constexpr float kFrame = 1.0f / 80.0f;

// In track order, because the layer writes the names in the order it gets the tracks and the tests
// compare whole lines. Index 3 is the zone pulse.
const std::vector<std::string> kLayeredNames = {"music10_beat.ogg",     "music10_base.ogg",     "music10_tones.ogg",
                                                "music10_zonepulse.ogg", "music10_wavewash.ogg", "music10_static.ogg"};

// One line per name, for calls made track by track; Together below puts all names into a single
// line, for calls made on the group.
std::vector<std::string> Each(const std::string& verb, const std::vector<std::string>& names)
{
    std::vector<std::string> calls;
    for (const std::string& n : names)
        calls.push_back(verb + " " + n);
    return calls;
}

std::string Together(const std::string& verb, const std::vector<std::string>& names)
{
    std::string line = verb;
    for (const std::string& n : names)
        line += " " + n;
    return line;
}

// Takes the first list by value and extends that copy, so a shared opening such as play1 can be
// used for many scenarios.
template <class T> std::vector<T> Concat(std::vector<T> a, const std::vector<T>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SoundLogicTest : public ::testing::Test {
protected:
    // The work is in Restart because GoogleTest's ASSERT macros return from the function and can't
    // be used in a constructor.
    SoundLogicTest() { Restart(); }

    // A fresh sound system, started, with the layer's record cleared.
    void Restart(std::span<const SongRow> songs = GameSongs())
    {
        // The old system goes first, so two never share the layer and whatever the old one writes
        // on its way out is dropped by the Take below.
        m_Sound.reset();
        m_Sound = std::make_unique<SoundSystem>(m_Layer, songs);
        ASSERT_TRUE(m_Sound->Init());
        ASSERT_EQ(m_Sound->LoadPostSplashSounds(), 0);
        m_Layer.Take();
    }
    void Frames(int n, float timeScale = 1.0f)
    {
        for (int i = 0; i < n; ++i)
            m_Sound->UpdateMusic(kFrame, timeScale);
    }
    // Dereferences the song without a check, so it may be used only while a song is selected.
    // Settled tests the pointer itself.
    CMusic& Current() { return *m_Sound->GetSong(m_Sound->GetCurrentSong()); }
    // Needs a song that is playing at full gain, with nothing fading out and no start pending.
    // Silence therefore never counts as settled, which is why the scenario for song 0 runs a fixed
    // number of frames.
    bool Settled()
    {
        CMusic* current = m_Sound->GetSong(m_Sound->GetCurrentSong());
        return m_Sound->GetPreviousSong() == 0 && m_Sound->GetStartCountdown() == 0 &&
               m_Sound->GetStartDelay() <= 0.0f && current && current->IsPlaying() && current->GetGain() >= 1.0f;
    }
    // Updates until no song fades out and the current one is at full gain; the frame count.
    int Settle()
    {
        // 4000 updates are 50 s of music time, far more than the slowest fade tested here, about
        // 7.5 s. The check comes before the update, so music that is already settled returns 0.
        for (int i = 0; i < 4000; ++i) {
            if (Settled())
                return i;
            Frames(1);
        }
        ADD_FAILURE() << "the music did not settle";
        return -1;
    }
    // One step of a scenario: "select N", "frames N", "settle", "pause", "resume".
    void Act(const std::string& action)
    {
        std::istringstream in(action);
        std::string verb;
        int n = 0;
        in >> verb >> n;
        if (verb == "select")
            m_Sound->SelectSong(n, 0.5f);
        else if (verb == "frames")
            Frames(n);
        else if (verb == "settle")
            Settle();
        else if (verb == "pause" || verb == "resume")
            m_Sound->SetMusicPaused(verb == "pause");
        else
            FAIL() << "unknown action " << action;
    }

    CTempHome m_Home;
    CScopedLogCapture m_Log;
    CFakeSoundLayer m_Layer;
    // Declared last and so destroyed first: the system uses m_Layer until its end.
    std::unique_ptr<SoundSystem> m_Sound;
};

// An empty list of calls is a check as well: the action must ask nothing of the layer.
struct ScenarioStep {
    std::string m_Action;
    std::vector<std::string> m_Calls; // what the layer is asked to do, in order
};
struct Scenario {
    const char* m_Name;
    std::vector<ScenarioStep> m_Steps;
};

TEST_F(SoundLogicTest, SelectionsAskTheLayerForTheseCalls)
{
    // Six separate loads and then one common start, as the layers have to begin at the same moment
    // to stay in step.
    const std::vector<std::string> startLayered =
        Concat(Each("load", kLayeredNames), {Together("together", kLayeredNames)});
    // Selecting from silence only sets up the start. The first update asks for nothing, and the
    // second loads and plays the song. Fading writes no line, so "settle" is expected to be empty.
    const std::vector<ScenarioStep> play1 = {
        {"select 1", {}}, {"frames 1", {}}, {"frames 1", {"load music01.ogg", "play music01.ogg"}}, {"settle", {}}};
    // Selecting song 10 plays effect 0 straight away; its layers follow in the second update, like
    // a plain song.
    const std::vector<ScenarioStep> play10 = {
        {"select 10", {"sample 0 0.5 1"}}, {"frames 1", {}}, {"frames 1", startLayered}, {"settle", {}}};
    // Only a song's first start has load lines. Song 10 selected again goes straight to the common
    // start, since its layers are still loaded.
    const std::vector<Scenario> scenarios = {
        {"the current song selected again", Concat(play1, {{"select 1", {}}, {"frames 100", {}}})},
        {"a cross-fade is sequential: the new song starts once the old one has stopped",
         Concat(play1, {{"select 2", {}},
                        {"frames 100", {}},
                        {"settle", {"stop music01.ogg", "load music02.ogg", "play music02.ogg"}}})},
        {"the song fading out, selected again, comes back without a restart",
         Concat(play1, {{"select 2", {}}, {"frames 100", {}}, {"select 1", {}}, {"settle", {}}})},
        {"a selection during a cross-fade replaces the song waiting to come in",
         Concat(play1, {{"select 2", {}},
                        {"frames 60", {}},
                        {"select 3", {}},
                        {"settle", {"stop music01.ogg", "load music03.ogg", "play music03.ogg"}}})},
        {"the layered song stops what plays at once and comes in two updates later",
         Concat(play1, {{"select 10", {"stop music01.ogg", "sample 0 0.5 1"}}, {"frames 1", {}}, {"frames 1", startLayered}})},
        {"the layered song selected while it plays starts over",
         Concat(play10, {{"select 10", Concat(Each("stop", kLayeredNames), {"sample 0 0.5 1"})},
                         {"frames 1", {}},
                         {"frames 1", {Together("together", kLayeredNames)}}})},
        {"the layers pause and resume together",
         Concat(play10, {{"pause", {Together("pause together", kLayeredNames)}},
                         {"pause", {}},
                         {"resume", {Together("resume together", kLayeredNames)}}})},
        {"song 0 is silence", Concat(play1, {{"select 0", {}}, {"frames 400", {"stop music01.ogg"}}, {"frames 10", {}}})},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.m_Name);
        // Each scenario needs a fresh system, or songs loaded by an earlier one would lack their
        // load lines.
        Restart();
        for (const ScenarioStep& step : scenario.m_Steps) {
            SCOPED_TRACE(step.m_Action);
            Act(step.m_Action);
            // Emptying the record after each step ties a call to the step that caused it, so one
            // that comes too early or too late fails.
            EXPECT_EQ(m_Layer.Take(), step.m_Calls);
        }
    }
}

TEST_F(SoundLogicTest, ReselectingKeepsTheSongTimeAndTheFadingSongRisesFromItsGain)
{
    Act("select 1");
    Settle();
    Frames(80);
    // Taken a second after settling, so a restarted song time would differ clearly from it.
    const float time = m_Sound->GetSongTime();
    m_Sound->SelectSong(1, 0.5f);
    EXPECT_EQ(m_Sound->GetSongTime(), time);
    EXPECT_EQ(m_Sound->GetStartCountdown(), 0);

    m_Sound->SelectSong(2, 0.5f);
    // 40 frames are 0.5 s. The last 100 are 1.25 s, in which song 1 loses 1.25 x 1.5 x 0.2 = 0.375
    // and ends near 0.6, well inside the bounds checked below.
    Frames(40 + 3 + 100); // the new song's loading delay, the countdown, then a part of the fade
    const float faded = m_Sound->GetSongGain(1);
    ASSERT_GT(faded, 0.2f);
    ASSERT_LT(faded, 0.8f);
    m_Sound->SelectSong(1, 0.5f);
    // Song 1 is the current song again, so nothing is left fading out. Unlike the plain
    // reselection above, this one starts the song time at 0.
    EXPECT_EQ(m_Sound->GetPreviousSong(), 0);
    EXPECT_EQ(m_Sound->GetSongTime(), 0.0f);
    Frames(1);
    EXPECT_GT(m_Sound->GetSongGain(1), faded); // rising again from where it was, not from 0
    EXPECT_TRUE(Current().IsPlaying());
}

TEST_F(SoundLogicTest, FadesTakeTheirTimeByTheSongsFadeRate)
{
    struct Case {
        int m_Song;
        double m_FadeInSeconds; // 1 / (1.33 x fade rate)
    };
    // Song 1 needs 1 / 0.266 = 3.76 s, about 301 frames, and song 3 twice that, about 602. Two
    // frames of tolerance cover rounding to whole updates and the frame in which the song starts.
    for (const Case c : {Case{1, 1.0 / (1.33 * 0.2)}, Case{3, 1.0 / (1.33 * 0.1)}}) {
        SCOPED_TRACE(c.m_Song);
        Restart();
        m_Sound->SelectSong(c.m_Song, 0.5f);
        Frames(3); // the start countdown from silence
        const int frames = Settle();
        EXPECT_NEAR(static_cast<float>(frames) * kFrame, c.m_FadeInSeconds, 2 * kFrame);
    }
    // Song 1 fades out at 1.5 x 0.2 a second while song 2 waits.
    Restart();
    Act("select 1");
    Settle();
    m_Sound->SelectSong(2, 0.0f);
    Frames(3);
    int frames = 0;
    // The fade out takes 1 / 0.3 = 3.33 s, about 267 frames. The limit of 1000 makes a fade that
    // never ends fail the test and not hang it.
    while (m_Sound->GetPreviousSong() != 0 && frames < 1000) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(static_cast<float>(frames) * kFrame, 1.0 / (1.5 * 0.2), 2 * kFrame);
    EXPECT_FALSE(m_Sound->GetSong(1)->IsPlaying());
}

TEST_F(SoundLogicTest, MusicPitchIsTheSixteenthRootOfTheTimeScaleAndEffectsFollowIt)
{
    Act("select 2");
    Settle();
    // The sixteenth root keeps the change small: 16 gives 1.19, 1/16 gives 0.84 and even 256 gives
    // only 1.41.
    for (float scale : {16.0f, 1.0f / 16.0f, 1.0f, 256.0f}) {
        SCOPED_TRACE(scale);
        Frames(1, scale);
        const float expected = std::pow(scale, 1.0f / 16.0f);
        EXPECT_NEAR(m_Sound->GetPitch(), expected, 1e-6f);
        EXPECT_NEAR(Current().GetTrack(0).GetPitch(), expected, 1e-6f);
        // Drops the lines written so far, so that the effect's line is the only one left.
        m_Layer.Take();
        m_Sound->PlayEffect(2, 0.25f, 1.0f);
        const std::vector<std::string> calls = m_Layer.Take();
        ASSERT_EQ(calls.size(), 1u);
        float pitch = 0.0f;
        // The %*f skips the gain. The pitch has been through text with six digits, so the
        // tolerance is wider than for the music.
        std::sscanf(calls[0].c_str(), "sample 2 %*f %f", &pitch);
        EXPECT_NEAR(pitch, expected, 1e-5f);
    }
    EXPECT_NEAR(std::pow(16.0f, 1.0f / 16.0f), std::pow(2.0f, 0.25f), 1e-6f);
}

// Effect 1 changes pitch and gain with the current song. When it is lowered the gain is usually
// divided by the same factor: 0.5 / 0.95 = 0.526316 and 0.5 / 0.85 = 0.588235. Song 5 is the
// exception and keeps 0.5.
TEST_F(SoundLogicTest, EffectTypesPlayTheseSamples)
{
    struct Case {
        int m_Song;
        int m_Type;
        std::vector<std::string> m_Calls;
    };
    const std::vector<Case> cases = {
        {1, 1, {"sample 1 0.2 1"}},                  // in the bounce's own key: quieter
        {5, 1, {"sample 1 0.5 0.85"}},               // lowered, gain kept
        {7, 1, {"sample 1 0.526316 0.95"}},          // 0.95 of the bounce, gain / 0.95
        {2, 1, {"sample 1 0.588235 0.85"}},          // the usual tuning, gain / 0.85
        {2, 0, {"sample 0 0.5 1"}},
        {2, 2, {"sample 2 0.5 1"}},
        {2, 3, {"sample 3 0.5 1"}},
        {2, 4, {}},                                  // a slot without a sound
        {2, 6, {"sample 8 0.5 1"}},
        {2, 7, {}},                                  // no such type: a warning
        {2, 5, {"stop ConsumeShort.ogg", "play ConsumeShort.ogg"}}, // the exit tone restarts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "song " << c.m_Song << " type " << c.m_Type);
        Restart();
        m_Sound->SelectSong(c.m_Song, 0.0f);
        // Starts the exit tone in every case, so that type 5 has something to stop first. The line
        // it writes is cleared before the call under test.
        m_Sound->PlayEffect(5, 0.2f, 1.0f); // the exit tone is playing
        m_Layer.Take();
        m_Log.Clear();
        m_Sound->PlayEffect(c.m_Type, 0.5f, 1.0f);
        EXPECT_EQ(m_Layer.Take(), c.m_Calls);
        // Compares two truth values, so the warning must appear for type 7 and must not appear for
        // the others.
        EXPECT_EQ(m_Log.Contains(L"can't play requested sound type 7"), c.m_Type == 7);
    }
}

TEST_F(SoundLogicTest, AbsorbSoundsDrawEveryVariantWithoutTouchingTheSimulationsGenerator)
{
    // A known state to compare with: choosing a sound must not use up the simulation's random
    // numbers, or the simulation would depend on what was played.
    SeedRandom(1234);
    const RandomState before = GetRandomState();
    std::map<std::string, int> counts;
    for (int i = 0; i < 400; ++i)
        m_Sound->PlayEffect(8, 0.05f, 1.0f);
    for (const std::string& call : m_Layer.Take())
        ++counts[call.substr(0, 8)];
    EXPECT_EQ(GetRandomState().m_State, before.m_State);
    // Checked before the loop below, because looking up a missing name with [] would add it to the
    // map with a count of 0.
    ASSERT_EQ(counts.size(), 4u);
    for (const char* sample : {"sample 7", "sample 8", "sample 9", "sample 1"})
        EXPECT_GT(counts[sample], 60) << sample; // about 100 each
}

TEST_F(SoundLogicTest, WithoutADeviceEverythingIsSilentAndTheSelectionIsKept)
{
    // The fixture's own system has to go first; the lines it writes while closing are then cleared
    // and can't mix with those of the system without a device.
    m_Sound.reset();
    m_Layer.Take();
    m_Layer.m_OpenWorks = false;
    SoundSystem sound(m_Layer);
    EXPECT_FALSE(sound.Init());
    EXPECT_EQ(sound.LoadPostSplashSounds(), -1);
    sound.SelectSong(3, 0.5f);
    for (int i = 0; i < 10; ++i)
        sound.UpdateMusic(kFrame, 1.0f);
    sound.PlayEffect(1, 1.0f, 1.0f);
    sound.UpdateConsumePart(1.0f, 1.0f, kFrame, false);
    sound.SetLayerGain(0, 1.0f, kFrame);
    sound.SetMusicPaused(true);
    // The failed open is the only line, so none of the calls above got through to the layer.
    EXPECT_EQ(m_Layer.Take(), std::vector<std::string>{"open failed"});
    EXPECT_EQ(sound.GetCurrentSong(), 3);
    EXPECT_EQ(sound.GetLayerCount(), 0);
    CWideString title;
    sound.GetSongTitle(title);
    EXPECT_EQ(title, CWideString(Localize(L"NoMusic")));
}

TEST_F(SoundLogicTest, RequestsOutOfOrderOrOutOfRangeAreLoggedAndIgnored)
{
    // Effects before they are loaded: one warning, with the count of the repeats.
    m_Sound = std::make_unique<SoundSystem>(m_Layer);
    // LoadPostSplashSounds is left out here, so the effects below are asked for too early.
    ASSERT_TRUE(m_Sound->Init());
    m_Layer.Take();
    for (int i = 0; i < 5; ++i)
        m_Sound->PlayEffect(1, 1.0f, 1.0f);
    // Another effect type, yet it counts as a repeat of the same warning: six requests make one
    // line and five repeats.
    m_Sound->PlayEffect(5, 1.0f, 1.0f);
    EXPECT_TRUE(m_Layer.Take().empty());
    // The count is looked for after the system is destroyed, as with the decoder's repeated
    // messages.
    m_Sound.reset();
    EXPECT_TRUE(m_Log.Contains(L"Sound effects asked for before they were loaded (repeated 5 more times)"));

    // Song indexes outside the table.
    Restart();
    m_Log.Clear();
    // Past the table on both sides. Each call must return without touching the current song or the
    // layer, as the checks after the loop show.
    for (int song : {12, -1, 1000}) {
        m_Sound->SelectSong(song, 0.5f);
        m_Sound->PlaySong(song);
        EXPECT_EQ(m_Sound->GetSongGain(song), 0.0f);
    }
    Frames(10);
    EXPECT_EQ(m_Sound->GetCurrentSong(), 0);
    EXPECT_TRUE(m_Log.Contains(L"Select what song!? (12)"));
    EXPECT_TRUE(m_Log.Contains(L"Play what song!?"));
    EXPECT_TRUE(m_Log.Contains(L"GetGain for what song!?"));
    EXPECT_TRUE(m_Layer.Take().empty());

    // Layers with no songs built.
    Restart(std::span<const SongRow>());
    m_Log.Clear();
    EXPECT_EQ(m_Sound->GetLayerCount(), 0);
    m_Sound->SetLayerGain(0, 1.0f, kFrame);
    Frames(5);
    EXPECT_TRUE(m_Log.Contains(L"Music layers asked for before the songs were loaded"));
}

TEST_F(SoundLogicTest, LayerGainsReachOnlyTheLayersTheSongHas)
{
    Act("select 5");
    Settle();
    EXPECT_EQ(m_Sound->GetLayerCount(), 1);
    const float before = Current().GetTrack(0).GetGain();
    m_Sound->SetLayerGain(1, 0.0f, 1.0f); // song 5 has no layer 1
    // Compared exactly, since a request for a layer the song lacks must not move the gain at all.
    EXPECT_EQ(Current().GetTrack(0).GetGain(), before);

    Act("select 10");
    // The layers start in the second update after the selection, so three are enough to have song
    // 10 running.
    Frames(3);
    EXPECT_EQ(m_Sound->GetLayerCount(), 6);
    ISoundTrack& layer3 = Current().GetTrack(3);
    // An immediate update ignores rate and scale, which puts the gain at exactly 1 for the steps
    // below.
    layer3.UpdateGainTarget(1.0f, 0.0f, true, 0.0f);
    m_Sound->SetLayerGain(3, 0.2f, 0.4f); // at most 0.4 x 0.5 per call
    EXPECT_NEAR(layer3.GetGain(), 0.8f, 1e-6f);
    // The gain goes 0.8, 0.6, 0.4, 0.2 in the first three calls, and the last two must leave it at
    // the target.
    for (int i = 0; i < 5; ++i)
        m_Sound->SetLayerGain(3, 0.2f, 0.4f);
    EXPECT_NEAR(layer3.GetGain(), 0.2f, 1e-6f); // and no further
}

TEST_F(SoundLogicTest, TheExitToneStopsOnlyOnceItIsSilent)
{
    // A target above 0 starts the tone; the calls with 0 below fade it out again.
    m_Sound->UpdateConsumeShort(0.2f, 0.7f, kFrame, false);
    EXPECT_EQ(m_Layer.Take(), std::vector<std::string>{"play ConsumeShort.ogg"});
    ISoundTrack& tone = *m_Sound->GetConsumeShort();
    // 0.25 and 0.125 have exact binary values, so the gains below can be compared without a
    // tolerance.
    tone.UpdateGainTarget(0.25f, 0.0f, true, 0.0f);
    m_Sound->UpdateConsumeShort(0.0f, 0.7f, 0.125f, false); // fades by 0.125 x 1.0 a call
    EXPECT_EQ(tone.GetGain(), 0.125f);
    EXPECT_TRUE(m_Layer.Take().empty());
    m_Sound->UpdateConsumeShort(0.0f, 0.7f, 0.125f, false);
    EXPECT_EQ(tone.GetGain(), 0.0f);
    EXPECT_TRUE(m_Layer.Take().empty()); // silent now, still playing
    // The third call finds the gain already at 0 and only then stops the tone. Stopping in the
    // call that reaches 0 would cut it off before the silent gain had been in use.
    m_Sound->UpdateConsumeShort(0.0f, 0.7f, 0.125f, false);
    EXPECT_EQ(m_Layer.Take(), std::vector<std::string>{"stop ConsumeShort.ogg"});
}

TEST_F(SoundLogicTest, SongTitlesAreOursForEverySong)
{
    CWideString title;
    for (int song = 1; song < kSongCount; ++song) {
        m_Sound->SelectSong(song, 0.0f);
        m_Sound->GetSongTitle(title);
        // rfind with position 0 can match only at the start, so this tests the prefix and lets
        // each title end as it likes.
        EXPECT_EQ(title.ToUtf8().rfind("Tarvo - ", 0), 0u) << title.ToUtf8();
    }
    // Song 0 has a text of its own without the prefix, so it stays out of the loop.
    m_Sound->SelectSong(0, 0.0f);
    m_Sound->GetSongTitle(title);
    EXPECT_EQ(title, CWideString(L"No Music!"));
}

} // namespace
