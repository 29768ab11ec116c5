/*
 * Tests the playback of timed script cards: how an element fades in, holds and fades out, how its
 * lines are typed character by character, and what the advance key changes. A ScriptLine takes its
 * text from the localization table by key, so SetUp() fills the table before a card is built. The
 * timing tests drive the clock by hand through Update() and read the element's public fields.
 */
#include "game/ScriptSequence.h"

#include "console/Localization.h"

#include <gtest/gtest.h>

namespace {

class ScriptSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearLocalizedTexts();
        SetLocalizedText(L"Card_A", L"Hello");       // 5 characters: typed after (5 + 1) / 30 s
        SetLocalizedText(L"Card_B", L"Second line");
    }
    void TearDown() override { ClearLocalizedTexts(); }

    static ScriptElement* Card(std::initializer_list<const wchar_t*> keys)
    {
        auto* e = new ScriptElement;
        for (const wchar_t* k : keys)
            e->AddLine(new ScriptLine(k));
        return e;
    }
};

TEST_F(ScriptSequenceTest, PhasesOfADefaultElement)
{
    ScriptSequence s;
    ScriptElement* e = Card({});
    e->m_TimeFactorHold = 1.0f;
    e->m_TimeFactorEnd = 0.5f;
    s.AddElement(e);
    s.Update(0.25f);
    EXPECT_FLOAT_EQ(e->m_Alpha, 0.5f);
    EXPECT_FALSE(e->m_InControl);
    EXPECT_FLOAT_EQ(e->m_TimeFactor, 0.5f);
    s.Update(0.5f);
    EXPECT_FLOAT_EQ(e->m_Alpha, 1.0f);
    EXPECT_FLOAT_EQ(e->m_TimeFactor, 1.0f);
    s.Update(2.0f); // 2.75 s: fading out
    EXPECT_NEAR(e->m_Alpha, 1.0f - 0.25f / 0.7f, 1e-5f);
    s.Update(0.5f); // 3.25 s: ended
    EXPECT_EQ(e->m_Alpha, 0.0f);
    EXPECT_FLOAT_EQ(e->m_TimeFactor, 0.5f);
    EXPECT_EQ(s.GetCurrent(), e) << "current for one more update";
    s.Update(0.1f);
    EXPECT_EQ(s.GetCurrent(), nullptr);
    s.Update(0.1f);
    s.AdvanceText(); // nothing to act on
}

TEST_F(ScriptSequenceTest, ZeroFadeInHoldsAtOnce)
{
    // With dt 0 the clock is still at 0, where dividing the elapsed time by a zero fade-in would
    // give 0 / 0; the hold values are expected even then.
    for (float dt : {0.0f, 0.1f}) {
        ScriptElement e;
        e.m_FadeInTime = 0;
        e.m_WorldAlphaHold = 1;
        e.Update(dt);
        EXPECT_EQ(e.m_Alpha, 1.0f) << dt;
        EXPECT_EQ(e.m_WorldAlpha, 1.0f) << dt;
    }
}

TEST_F(ScriptSequenceTest, WaitForKeyNeedsOnePressPerUnfinishedLine)
{
    ScriptSequence s;
    ScriptElement* e = Card({L"Card_A", L"Card_B"});
    e->m_WaitForKey = true;
    s.AddElement(e);
    s.Update(0.6f); // into the hold, nothing typed yet
    // At 30 characters per second, 0.05 s types about 1.5 of the five characters, so the press
    // below meets an unfinished line.
    s.Update(0.05f);
    EXPECT_FALSE(e->m_Lines[0]->IsTyped());
    s.AdvanceText(); // finishes line 1
    EXPECT_TRUE(e->m_Lines[0]->IsTyped());
    EXPECT_FALSE(e->m_Lines[1]->IsTyped());
    for (int i = 0; i < 100; ++i)
        s.Update(0.1f);
    EXPECT_LT(e->m_Time, 1.0f) << "the clock stands still while it waits";
    EXPECT_FLOAT_EQ(e->m_Alpha, 1.0f);
    // Line 2 typed itself meanwhile; the next press releases the hold.
    EXPECT_TRUE(e->m_Lines[1]->IsTyped());
    EXPECT_EQ(e->m_Lines[1]->VisibleCharacters(), e->m_Lines[1]->m_Text.Length());
    s.AdvanceText();
    EXPECT_TRUE(e->m_KeyPressed);
    s.Update(0.1f);
    EXPECT_LT(e->m_Alpha, 1.0f) << "fading out";

    // Without lines, the first press ends the hold.
    ScriptSequence empty;
    ScriptElement* bare = Card({});
    bare->m_WaitForKey = true;
    empty.AddElement(bare);
    empty.Update(1.0f);
    empty.AdvanceText();
    EXPECT_TRUE(bare->m_KeyPressed);
}

TEST_F(ScriptSequenceTest, KeyAdvancesOffIgnoresTheKey)
{
    ScriptSequence s;
    ScriptElement* e = Card({L"Card_A"});
    e->m_KeyAdvances = false;
    s.AddElement(e);
    s.Update(0.6f);
    s.AdvanceText();
    EXPECT_FALSE(e->m_Lines[0]->IsTyped());
    EXPECT_FALSE(e->m_KeyPressed);
}

TEST_F(ScriptSequenceTest, WaitForZoomOutRetypesUntilZoomedOut)
{
    ScriptElement e;
    e.AddLine(new ScriptLine(L"Card_A"));
    e.m_HoldTime = 15.0f;
    e.m_WaitForZoomOut = true;
    // Fade-in and hold end at 0.5 + 15 = 15.5 s, so 16 s run about half a second past the hold.
    for (int i = 0; i < 160; ++i) // 16 s
        e.Update(0.1f);
    EXPECT_LT(e.m_Time, 2.0f) << "started over after the hold";
    EXPECT_LT(e.m_Lines[0]->m_Typed, 5.0f) << "retyping";
    for (int i = 0; i < 20; ++i)
        e.Update(0.1f);
    e.m_ZoomedOut = true;
    e.Update(0.1f);
    EXPECT_GT(e.m_Time, e.m_FadeInTime + e.m_HoldTime) << "fades out at once";
    EXPECT_LT(e.m_Alpha, 1.0f);
}

TEST_F(ScriptSequenceTest, WholeLinesAndRestart)
{
    ScriptSequence s;
    ScriptElement* e = Card({L"Card_B"});
    // With -1 the line counts as typed in full from the start; Restart() sets it to 0, so from
    // then on it has to be typed.
    e->m_Lines[0]->m_Typed = -1;
    s.AddElement(e);
    EXPECT_TRUE(e->m_Lines[0]->IsTyped());
    EXPECT_EQ(e->m_Lines[0]->VisibleCharacters(), 11);
    s.Update(1.0f);
    s.Restart();
    EXPECT_EQ(e->m_Lines[0]->m_Typed, 0.0f);
    EXPECT_EQ(e->m_Time, 0.0f);
    EXPECT_FALSE(e->m_Lines[0]->IsTyped());

    ScriptLine missing(L"No_Such_Key");
    EXPECT_TRUE(missing.m_Text.Equals(L"<?No_Such_Key?>"));
}

TEST_F(ScriptSequenceTest, ZoomKeys)
{
    ScriptSequence s;
    ScriptElement* e = Card({});
    e->m_CameraZoomHold = 0.1f;
    s.AddElement(e);
    // Only zooms not given yet take the 2; the hold keeps its 0.1 until ClampZoom() lifts it to
    // the lower bound.
    s.FillUnsetZoom(2);
    EXPECT_EQ(e->m_CameraZoomHold, 0.1f);
    EXPECT_EQ(e->m_CameraZoomStart, 2.0f);
    EXPECT_EQ(e->m_CameraZoomEnd, 2.0f);
    e->ClampZoom(0.5f, 1);
    EXPECT_EQ(e->m_CameraZoomStart, 1.0f);
    EXPECT_EQ(e->m_CameraZoomHold, 0.5f);
}

TEST_F(ScriptSequenceTest, TypingStaysWithinTheText)
{
    ScriptLine line(L"Card_A");
    // Without a cap, 1000 s at 30 characters per second would bring m_Typed to 30000.
    for (int i = 0; i < 1000; ++i)
        line.TypeOn(1.0f);
    EXPECT_TRUE(line.IsTyped());
    EXPECT_EQ(line.VisibleCharacters(), 5);
    EXPECT_LE(line.m_Typed, 7.0f);
}

} // namespace
