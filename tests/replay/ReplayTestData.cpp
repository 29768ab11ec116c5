/*
 * Builds the replays that the tests encode, damage and store, and decodes their frames for
 * comparison. RichReplay() fills a replay with TestBuild(), a start of unusual values and the
 * encoded frames of EveryKindOfFrame(), and DecodeAll() turns such frames back into records.
 * Encoder and decoder both have to begin from the replay's StreamStart(), or the frames would not
 * come back the same. The values are fixed, so two calls give equal replays and a test can compare
 * against a fresh one.
 */
#include "ReplayTestData.h"

#include <gtest/gtest.h>

namespace replay_test {

ReplayBuild TestBuild()
{
    ReplayBuild b;
    b.m_Major = 1;
    b.m_Minor = 6;
    b.m_Patch = 1;
    b.m_BuildNumber = 7043;
    b.m_SourceStamp = 0x0123456789abcdefull;
    return b;
}

std::vector<FrameRecord> EveryKindOfFrame(const FrameStreamState& start)
{
    std::vector<FrameRecord> frames;
    FrameRecord f;
    f.m_Timing = start.m_Timing;
    for (int i = 0; i < 300; ++i) // plain frames: more than one run
        frames.push_back(f);
    // The deltas add up from frame to frame and cancel in pairs: from 12500 the frames go 12501,
    // 12500, 12507, 12500, and so on back to 12500.
    for (int delta : {1, -1, 7, -7, 8, -8, 100000, -100000}) { // inside and past the short codes
        f.m_Timing.m_Microseconds = static_cast<uint32_t>(static_cast<int64_t>(f.m_Timing.m_Microseconds) + delta);
        f.m_Timing.m_Milliseconds = MillisecondsOf(f.m_Timing.m_Microseconds);
        frames.push_back(f);
    }
    f.m_Timing.m_Milliseconds = 12.3456f; // a frame time the microseconds do not give
    frames.push_back(f);
    frames.push_back(f); // ... which the next frame keeps
    // p, t and e each start as a copy of f, so what one adds does not carry into the next.
    FrameRecord p = f;
    p.m_HasPointer = true;
    p.m_PointerX = 640;
    p.m_PointerY = 360;
    frames.push_back(p);
    p.m_PointerX = -2000000000;
    p.m_PointerY = 2000000000;
    frames.push_back(p);
    FrameRecord t = f;
    t.m_Text = "fireMass 1\nbind \"x\" \"say \xc3\xa9\xe2\x82\xac\"\n";
    frames.push_back(t);
    FrameRecord e = f;
    e.m_ViewSize = std::make_pair(800, 600);
    e.m_Focus = {false, true, false};
    e.m_SongLoading = true;
    e.m_Checkpoint = 0xfedcba9876543210ull;
    frames.push_back(e);
    return frames;
}

ReplayData RichReplay()
{
    ReplayData r;
    r.m_Build = TestBuild();
    ReplayStart& s = r.m_Start;
    s.m_Zone = 2;
    s.m_Level = 1;
    s.m_Attempt = 3;
    s.m_VariantSeed = 37200;
    s.m_NewLevel = true;
    s.m_TargetTimeDilation = 0.5f;
    s.m_MultiTouch = true;
    s.m_EnteredFromPreviousZone = true;
    s.m_VariantWinCounted = true;
    s.m_TutorialCompletePending = true;
    s.m_Failures = 4;
    s.m_RunStartLevel = 1;
    s.m_NextZone = 10;
    s.m_EjectFraction = 0.02f;
    // Close to the largest unsigned 32-bit value, 4294967295, and beyond what a signed one holds.
    s.m_MsSinceLastEject = 4294967000u;
    s.m_SmoothedFps = 79.5f;
    s.m_TimeRamp = ReplayRamp{0.25f, -1, 2};
    s.m_ZoomRamp = ReplayRamp{-1.0f, 1, 0};
    s.m_FireHeld = true;
    s.m_HudFade = 0.3f;
    s.m_UsSinceTimeWarp = -5;
    s.m_Paused = true;
    s.m_MenuMode = 2;
    s.m_ZoomEnabled = false;
    s.m_SongLoading = true;
    s.m_StartupFrames = 2;
    s.m_ViewWidth = 1280;
    s.m_ViewHeight = 720;
    s.m_Zoom = 0.9f;
    s.m_TargetZoom = 0.8f;
    s.m_MinZoom = 0.2f;
    s.m_MaxZoom = 15.0f;
    s.m_EdgeMarginX = 55.0f;
    s.m_EdgeMarginY = 56.0f;
    s.m_ViewLeft = -700.0f;
    s.m_ViewRight = 700.0f;
    s.m_ViewTop = 400.0f;
    s.m_ViewBottom = -400.0f;
    s.m_Fade = 0.4f;
    s.m_PointerX = 10;
    s.m_PointerY = -20;
    // An hour and one frame, 3600012500, is past the range of a signed 32-bit number; the LL keeps
    // the product from overflowing int.
    s.m_ClockMicroseconds = 3600LL * 1000 * 1000 + 12500;
    s.m_Timing = FrameTiming{12500, 12.5f};
    s.m_Settings = {{"maxFramerate", "80"}, {"mouseOnly", "1"}};
    s.m_PendingText = "advanceScriptText\n";
    s.m_SetupFingerprint = 0x1111222233334444ull;

    CFrameEncoder encoder(r.StreamStart());
    for (const FrameRecord& f : EveryKindOfFrame(r.StreamStart()))
        encoder.Add(f);
    encoder.Flush();
    r.m_FrameCount = encoder.Count();
    r.m_Frames = encoder.Bytes();
    r.m_End = ReplayEnd{EReplayOutcome::kWon, true, 25.39f, 125296.8f, 22.88f, 0.031f, 0x5555666677778888ull};
    return r;
}

std::vector<FrameRecord> DecodeAll(const ReplayData& replay)
{
    std::vector<FrameRecord> frames;
    CFrameDecoder decoder(replay.m_Frames.data(), replay.m_Frames.size(), replay.StreamStart());
    FrameRecord f;
    // A false from Next() does not say whether the frames ran out or could not be read, so the
    // checks after the loop do. They are EXPECTs because gtest's ASSERTs cannot be used in a
    // function that returns a value.
    while (decoder.Next(f))
        frames.push_back(f);
    EXPECT_FALSE(decoder.Failed());
    EXPECT_TRUE(decoder.AtEnd());
    return frames;
}

} // namespace replay_test
