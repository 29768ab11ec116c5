// The level definitions: settings, arena and walls, texts and introduction cards of every zone.

#include <cmath>
#include <cstdlib>
#include <tuple>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ShippedTexts.h"
#include "sim/SimTestSupport.h"
#include "console/Localization.h"
#include "core/Tokenizer.h"
#include "game/LevelSetup.h"
#include "game/ScriptSequence.h"
#include "progress/ZoneTable.h"
#include "sim/BlobBrain.h"
#include "sim/World.h"

namespace {

// Loads levels as the game enters them and checks what their definitions decide: arena and walls,
// goals, tuning values, tips and the cards of the introduction. Most tests run with no texts
// loaded, so that each line still shows the key it was made from, and Keys turns a card back into
// those keys for comparing. Only the last test loads the shipped texts. The simulation globals and
// the text table are shared by the whole process, so both are cleared before and after each test.
class LevelSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSimGlobals();
        ClearLocalizedTexts();
        m_World = std::make_unique<CDavodavuva>();
        m_Definitions.m_MenuWorldSeed = [] { return 4242; };
        W().SetLevelDefinitions(&m_Definitions);
        W().SetClock(&m_Clock);
    }
    void TearDown() override
    {
        // The world goes before m_Definitions and m_Clock, whose addresses it was given; by order
        // of declaration those two would be destroyed first.
        m_World.reset();
        ClearLocalizedTexts();
        ResetSimGlobals();
    }

    CDavodavuva& W() { return *m_World; }

    // The first attempt of a level, as the game enters it.
    void Load(int zone, int level, bool touch = false)
    {
        // Zone and touch mode have to be set before StartLevel, as the definitions choose by them.
        // Touch is written on each call, so a touch load does not carry over into the next one.
        W().m_Zone = zone;
        W().m_MultiTouch = touch;
        W().StartLevel(level);
        W().RestartLevel(true);
    }
    // Zone, level and touch mode stay as Load left them; only the attempt changes.
    void Retry() { W().RestartLevel(false); }

    // A cast to a reference throws std::bad_cast if the script is of another class, which fails
    // the test instead of reading a wrong object.
    ScriptSequence& Intro() { return dynamic_cast<ScriptSequence&>(W().TutorialScript()); }
    // at() throws when there is no such card. Loads and retries fill the sequence anew, so fetch a
    // card again after them rather than keep a reference.
    ScriptElement& Card(size_t k) { return *Intro().m_Elements.at(k); }

    // The key a line was made from (no texts are loaded, so a line shows its key as "<?key?>").
    static std::wstring KeyOf(const ScriptLine& line)
    {
        std::wstring text = line.m_Text.CStr();
        // "<?Tip_X?>" has 9 characters, and substr(2, 5) leaves "Tip_X". The length test comes
        // first because size() is unsigned: below 4 the subtraction would wrap round to a huge
        // count.
        if (text.size() >= 4 && text.compare(0, 2, L"<?") == 0)
            return text.substr(2, text.size() - 4);
        return text;
    }
    static std::wstring Keys(const ScriptElement& e)
    {
        // A card without lines gives an empty string, which is how the tests recognise a closing
        // card.
        std::wstring all;
        for (const auto& line : e.m_Lines)
            all += (all.empty() ? L"" : L" | ") + KeyOf(*line);
        return all;
    }

    std::unique_ptr<CDavodavuva> m_World;
    CLevelDefinitions m_Definitions;
    CManualClock m_Clock{1000};
};

TEST_F(LevelSetupTest, ArenasWallsAndKeys)
{
    const float kSqrt2 = std::sqrt(2.0f);
    const struct {
        int m_Zone, m_Level;
        int32_t m_Shape;
        float m_Right, m_Bottom; // after the walls are built
        // Four line segments for a rectangle, one circle for a round arena.
        int m_Walls;
        // For a rectangle, the distance from the centre to a corner: 2560 and 1920 give 3200. For
        // a circle, the wall's radius, which equals m_Bottom, not m_Right.
        float m_Extent;
        const wchar_t* m_ScoreKey;
        // Bit flags: zone 20 level 3 and zone 21 carry two goals at once.
        int32_t m_Goal;
        int32_t m_Blobs; // placed
        // Not simply the number of special blobs: zone 10 level 2 is won through its repulsor but
        // has 0 here, while zone 11 level 2 counts its three.
        int32_t m_GoalObjects;
        int32_t m_Music;
        bool m_Last;
    } cases[] = {
        {0, 1, kArenaRectangle, 2560, 1920, 4, 3200, L"M-1", kGoalBiggest, 20, 0, 1, false},
        {1, 1, kArenaRectangle, 1920, 1440, 4, 2400, L"I-1", kGoalExit, 1, 0, 1, false},
        {1, 2, kArenaRectangle, 1920, 1440, 4, 2400, L"I-2", kGoalTargets, 4, 3, 1, true},
        // s(2) = 0.3 sqrt 2 + 3; the count follows from the area: (2 x 640 s)(2 x 480 s) / 20000.
        {2, 1, kArenaRectangle, 640 * (0.3f * kSqrt2 + 3), 480 * (0.3f * kSqrt2 + 3), 4, 800 * (0.3f * kSqrt2 + 3),
         L"A1-1", kGoalBiggest, 720, 0, 3, false},
        {3, 3, kArenaCircle, 1280, 960, 1, 960, L"A2-3", kGoalMajority, 9, 0, 4, false},
        {3, 4, kArenaRectangle, 960, 720, 4, 1200, L"A2-4", kGoalMajority, 500, 0, 4, true},
        {5, 2, kArenaRectangle, 960, 720, 4, 1200, L"A3B-2", kGoalMajority, 700, 0, 4, false},
        {7, 10, kArenaRectangle, 640 * (0.3f * std::sqrt(21.0f) + 3), 480 * (0.3f * std::sqrt(21.0f) + 3), 4,
         800 * (0.3f * std::sqrt(21.0f) + 3), L"A4A-10", kGoalBiggest, 1175, 0, 6, false},
        {10, 1, kArenaCircle, 6400, 4800, 1, 4800, L"F1-1", kGoalBiggestNoGravity, 800, 0, 2, false},
        {10, 2, kArenaCircle, 1920, 1440, 1, 1440, L"F1-2", kGoalSpecials, 552, 0, 2, true},
        {11, 2, kArenaCircle, 2560, 1920, 1, 1920, L"F2-2", kGoalSpecials, 600, 3, 2, false},
        {12, 1, kArenaCircle, 6400, 4800, 1, 4800, L"F3A-1", kGoalBiggestNoGravity, 500, 0, 2, false},
        {12, 3, kArenaCircle, 6400, 4800, 1, 4800, L"F3A-3", kGoalBiggestNoGravity, 10, 0, 2, true},
        {13, 1, kArenaRectangle, 2560, 1920, 4, 3200, L"F3B-1", kGoalMajority, 983, 6, 10, false},
        {14, 1, kArenaCircle, 6400, 4800, 1, 4800, L"F3C-1", kGoalTargets, 8, 3, 11, false},
        {17, 4, kArenaCircle, 7680, 5760, 1, 5760, L"F4C-4", kGoalSpecials, 100, 4, 11, false},
        {19, 1, kArenaRectangle, 640, 480, 4, 800, L"S2-1", kGoalMajority, 40, 20, 9, false},
        {20, 3, kArenaRectangle, 640 * 3.9f, 480 * 3.9f, 4, 800 * 3.9f, L"S3-3", kGoalMajority | kGoalSpecials, 934, 1, 8,
         true},
        {21, 10, kArenaRectangle, 640 * (0.3f * std::sqrt(19.0f) + 3), 480 * (0.3f * std::sqrt(19.0f) + 3), 4,
         800 * (0.3f * std::sqrt(19.0f) + 3), L"S4-10", kGoalMajority | kGoalSpecials, 1140, 11, 8, false},
        {22, 2, kArenaCircle, 12800, 9600, 1, 9600, L"T-2", kGoalSpecials, 3000, 0, 2, false},
        // Half as wide: the extent is the corner's distance, sqrt(320^2 + 480^2).
        {22, 3, kArenaRectangle, 320, 480, 4, std::sqrt(320.0f * 320 + 480.0f * 480), L"T-3", kGoalBiggest, 100, 0, 2,
         false},
        {22, 8, kArenaRectangle, 1280, 960, 4, 1600, L"T-8", kGoalMajority, 501, 0, 9, false},
        // A zone past the table keeps every default.
        {30, 1, kArenaRectangle, 1920, 1440, 4, 2400, L"-1", kGoalBiggest, 552, 0, 1, false},
    };
    // Worked for zone 2 level 1: s = 0.3 x 1.4142 + 3 = 3.424, so the arena is about 4383 by 3287,
    // and its area over 20000 is 720.4, cut to 720 blobs.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "zone " << c.m_Zone << " level " << c.m_Level);
        Load(c.m_Zone, c.m_Level);
        EXPECT_EQ(g_ArenaShape, c.m_Shape);
        EXPECT_FLOAT_EQ(g_ArenaRight, c.m_Right);
        // The arena is centred on the origin, so the left bound is the right one negated.
        EXPECT_FLOAT_EQ(g_ArenaLeft, -c.m_Right);
        EXPECT_FLOAT_EQ(g_ArenaBottom, c.m_Bottom);
        ASSERT_EQ(W().m_GeometryCount, c.m_Walls);
        // A relative tolerance, since extents run from about 577 to 9600: an extent of 3200 may be
        // off by 0.032.
        EXPECT_NEAR(W().m_ArenaExtent, c.m_Extent, c.m_Extent * 1e-5f);
        // The zone's code, a dash and the level. The zone past the table has no code, which leaves
        // "-1".
        EXPECT_STREQ(W().m_ScoreKey.CStr(), c.m_ScoreKey);
        EXPECT_EQ(W().m_GoalFlags, c.m_Goal);
        EXPECT_EQ(W().m_BlobCount, c.m_Blobs);
        EXPECT_EQ(W().m_GoalObjectsAtStart, c.m_GoalObjects);
        EXPECT_EQ(W().m_MusicSelection, c.m_Music);
        EXPECT_EQ(W().m_LastLevelOfZone, c.m_Last);
        EXPECT_FLOAT_EQ(W().m_StarDepth, 0.2f * W().m_ArenaScale);
    }
}

TEST_F(LevelSetupTest, WallKinds)
{
    Load(2, 1);
    ASSERT_EQ(W().m_GeometryCount, 4);
    for (int g = 0; g < 4; ++g) {
        const auto* line = dynamic_cast<const LineSegment*>(W().Geometry(g));
        // Stops here if a wall is not a line, before the pointer is used; it also makes the
        // static_cast below correct.
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(line->m_Absorbs);
        EXPECT_TRUE(line->m_OneSided);
        EXPECT_EQ(line->m_Mode, 0);
    }
    // Right edge first, top to bottom.
    const auto* right = static_cast<const LineSegment*>(W().Geometry(0));
    // The order of the walls matters: wall 0 being the right edge is what lets the check on zone
    // 22 level 3 below speak of the right wall by its index.
    EXPECT_EQ(right->m_X1, g_ArenaRight);
    EXPECT_EQ(right->m_Y1, g_ArenaTop);
    EXPECT_EQ(right->m_Y2, g_ArenaBottom);

    Load(22, 3);
    EXPECT_TRUE(W().Geometry(0)->m_Absorbs) << "the flow field drains through its right wall";
    EXPECT_FALSE(W().Geometry(1)->m_Absorbs);
    EXPECT_TRUE(W().m_SpawnerEnabled);

    // All round arenas. Whether the wall absorbs is a choice of the level and not of the shape,
    // and levels of one zone can differ: zone 10 absorbs in level 1 but not in level 2.
    for (const auto& [zone, level, absorbs] : {std::tuple{10, 1, true}, {10, 2, false}, {11, 3, true}, {12, 2, true},
                                               {14, 2, true}, {15, 4, true}, {17, 1, true}, {22, 4, true},
                                               {22, 6, false}, {3, 3, false}}) {
        Load(zone, level);
        ASSERT_EQ(W().m_GeometryCount, 1);
        EXPECT_EQ(W().Geometry(0)->GetKind(), ILevelGeom::kKindCircle);
        EXPECT_EQ(W().Geometry(0)->m_Absorbs, absorbs) << "zone " << zone << " level " << level;
    }
}

TEST_F(LevelSetupTest, DefaultsComeBackForEveryLevel)
{
    // The order of the loads is the test: this level and zone 22 level 5 change globals and
    // gravity, and zone 2 level 1 sets none of these, so it shows whether the defaults were put
    // back.
    Load(1, 2); // doubles the recoil and the eject speed
    EXPECT_EQ(g_RecoilFactor, 10.0f);
    EXPECT_EQ(g_EjectSpeedBase, 400.0f);
    EXPECT_FALSE(W().m_ZoomAllowed);
    Load(22, 5);
    EXPECT_EQ(W().m_GravityConstant, 30000000.0f);
    EXPECT_EQ(W().m_GravityExponent, 4.0f);
    Load(2, 1);
    EXPECT_EQ(g_RecoilFactor, 5.0f);
    EXPECT_EQ(g_EjectSpeedBase, 200.0f);
    EXPECT_EQ(g_EjectSpeedMassScale, 2000.0f);
    EXPECT_EQ(W().m_GravityConstant, 100.0f);
    EXPECT_EQ(W().m_GravityExponent, 2.0f);
    EXPECT_TRUE(W().m_ZoomAllowed);
    EXPECT_FALSE(W().m_TimeControlAllowed) << "zone 2 teaches without time control";
    EXPECT_EQ(W().m_BlobSpeed, 3.0f);
    EXPECT_EQ(W().m_EjectFractionBase, 0.005f);
    // The fraction in use starts out equal to its base.
    EXPECT_EQ(W().m_EjectFraction, 0.005f);
    EXPECT_EQ(W().m_ZoomInLimit, 80.0f);
    EXPECT_EQ(W().m_PlacementLookahead, 3.0f);
    EXPECT_EQ(W().HintScript(), nullptr);
    EXPECT_EQ(W().m_HintScriptTime, 120.0f);
    EXPECT_STREQ(W().m_ZoneCode.CStr(), L"A1");
    // The reference mass is a blob of radius m_SpawnSize.
    EXPECT_FLOAT_EQ(W().m_CollapseMassRef, MassForRadius(50, 2));
}

TEST_F(LevelSetupTest, TuningOfSingleLevels)
{
    // From here on, one world goes through many levels, and each is checked only for the values
    // that set it apart.
    Load(1, 1);
    EXPECT_EQ(W().m_SpawnSize, 300.0f);
    EXPECT_EQ(W().m_EjectFractionBase, 0.01f);
    EXPECT_FALSE(W().m_HoldToFire);
    EXPECT_FALSE(W().m_TimeControlAllowed);
    EXPECT_STREQ(W().m_WinTip.CStr(), L"Tip_HeavyPropulsion");
    // About 640 to the right of the centre, as far as the player starts to the left of it.
    EXPECT_EQ(W().m_ExitCircle.m_CX, 0.3333f * 1920);
    EXPECT_EQ(W().m_ExitCircle.m_CY, 0.0f);
    EXPECT_EQ(W().m_ExitCircle.m_R, 300.0f);
    // 0.2 x 3 is the star depth at this arena scale, so the size comes to 2 x 700 x 0.6 = 840.
    EXPECT_FLOAT_EQ(W().m_StarSize, 2 * 700 * 0.2f * 3);
    // Set by the level for its first attempt, so that the introduction can begin close up.
    EXPECT_EQ(W().m_StartZoom, 0.9f);
    Retry();
    // The player's radius is 0.7 x 300 = 210, so the automatic zoom is about 0.143, far below the
    // 0.9 of the first try.
    EXPECT_FLOAT_EQ(W().m_StartZoom, std::min(30.0f / 210.0f, 1.5f)) << "automatic after the first try";

    Load(0, 1);
    EXPECT_EQ(W().m_LevelSeed, 4242) << "the menu world's seed comes from the clock";
    EXPECT_EQ(W().m_StarDensity, 20.0f);
    // The menu arena has scale 4, hence 1.75 x 700 x 0.8 = 980.
    EXPECT_FLOAT_EQ(W().m_StarSize, 1.75f * 700 * 0.2f * 4);

    Load(3, 4);
    EXPECT_EQ(W().m_LevelSeed, 2);
    EXPECT_EQ(W().m_RadiusExponent, 2.5f);
    EXPECT_EQ(W().m_StarDensity, 5.0f);
    EXPECT_EQ(W().m_ZoomInLimit, 110.0f);

    Load(11, 3);
    EXPECT_EQ(W().m_LevelSeed, 5);
    Load(19, 3);
    EXPECT_EQ(W().m_LevelSeed, 6);
    Load(22, 7);
    EXPECT_EQ(W().m_LevelSeed, 11);
    Load(22, 1);
    EXPECT_EQ(W().m_PlacementLookahead, 0.5f);
    Load(22, 6);
    EXPECT_TRUE(W().m_AimedEjection);
    Load(22, 9);
    EXPECT_TRUE(W().m_MirrorPlacement);

    Load(13, 2);
    EXPECT_FLOAT_EQ(W().m_RadiusExponent, 2.7f);
    EXPECT_FLOAT_EQ(W().m_AttractorRadiusExponent, 2.7f);
    EXPECT_EQ(W().m_GravityConstant, 1.8f);
    Load(12, 3);
    EXPECT_EQ(W().m_GravityConstant, 300.0f);
    Load(15, 4);
    EXPECT_EQ(W().m_GravityConstant, 600.0f);
    Load(17, 2);
    EXPECT_EQ(W().m_GravityConstant, 300.0f);
}

TEST_F(LevelSetupTest, WarpedChaosExponentIsComputedInFloatingPoint)
{
    for (int level : {1, 2, 5, 30}) {
        Load(16, level);
        const float L = static_cast<float>(level);
        // Level 1 gives 2 x (8 / 19 + 1) = 2.84 and level 30 gives 2 x (37 / 48 + 1) = 3.54. The
        // value rises with the level, so level 1 is the closest to the bound of 2.8 below.
        const float e = 2.0f * ((L + 7.0f) / (L + 18.0f) + 1.0f);
        EXPECT_FLOAT_EQ(W().m_RadiusExponent, e) << level;
        EXPECT_FLOAT_EQ(W().m_AttractorRadiusExponent, e);
        EXPECT_GT(W().m_RadiusExponent, 2.8f) << "integer division would make it 2";
        // Level 2 has 11, the number of attractors placed there.
        EXPECT_EQ(W().m_GoalObjectsAtStart, level + 9);
    }
}

TEST_F(LevelSetupTest, OrbitOrderIsAShuffleOfTheEightRings)
{
    Load(12, 3);
    // Copied out, because each retry writes m_OrbitOrder again.
    int32_t designed[10];
    std::copy(std::begin(W().m_OrbitOrder), std::end(W().m_OrbitOrder), designed);
    // The array is indexed by blob. Entries 0 and 1, the player and the central attractor, have no
    // ring and hold -1; the planets begin at 2.
    EXPECT_EQ(designed[0], -1);
    EXPECT_EQ(designed[1], -1);
    std::set<int32_t> rings(designed + 2, designed + 10);
    EXPECT_EQ(rings, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    Retry();
    EXPECT_TRUE(std::equal(designed, designed + 10, W().m_OrbitOrder)) << "the same on every retry";
    bool differs = false;
    // Eight rings can be ordered in 40320 ways, so a single variant could happen to match the
    // designed order. Five are tried and one that differs is enough.
    for (int32_t variant = 1; variant <= 5; ++variant) {
        W().m_VariantSeed = variant;
        Retry();
        std::set<int32_t> shuffled(W().m_OrbitOrder + 2, W().m_OrbitOrder + 10);
        // Still eight different rings: a variant may reorder them but not give two planets the
        // same one.
        EXPECT_EQ(shuffled.size(), 8u);
        differs |= !std::equal(designed, designed + 10, W().m_OrbitOrder);
    }
    EXPECT_TRUE(differs) << "random variants shuffle the rings anew";
}

TEST_F(LevelSetupTest, TheIntroductionOfTheFirstLevel)
{
    Load(1, 1);
    // In order: the quote, the closing card, "this is you", the goal in words and the steering
    // hint.
    ASSERT_EQ(Intro().m_Elements.size(), 5u);
    EXPECT_EQ(Keys(Card(0)), L"Tut_Quote1 | Tut_Quote2 | Tut_Quote3 | PressSpaceToContinueE");
    EXPECT_TRUE(Card(0).m_WaitForKey);
    EXPECT_EQ(Card(0).m_FadeInTime, 1.0f);
    EXPECT_EQ(Card(0).m_Lines[1]->m_Style, 1);
    EXPECT_EQ(Card(0).m_Lines[3]->m_Y, 0.75f);
    // No goal card: the closing card hands over the world without control.
    EXPECT_EQ(Keys(Card(1)), L"");
    EXPECT_EQ(Card(1).m_FadeOutTime, 1.0f);
    EXPECT_EQ(Card(1).m_WorldAlphaEnd, 1.0f);
    EXPECT_FALSE(Card(1).m_InControlFadeOut);
    EXPECT_EQ(Keys(Card(2)), L"Tut_ThisIsYou");
    EXPECT_TRUE(Card(2).m_DrivesZoom);
    // The card starts at the zoom the level set, 0.9, and pulls the camera out to 0.1. Meanwhile
    // the time factor goes from 0 to 1, so the world stands still until the player has been shown.
    EXPECT_EQ(Card(2).m_CameraZoomStart, 0.9f);
    EXPECT_EQ(Card(2).m_CameraZoomEnd, 0.1f);
    EXPECT_EQ(Card(2).m_TimeFactorStart, 0.0f);
    EXPECT_EQ(Card(2).m_TimeFactorHold, 1.0f);
    EXPECT_EQ(Card(2).m_FadeOutTime, 5.0f);
    EXPECT_EQ(Keys(Card(3)), L"Tut_PropelToCircle | PressSpaceForMoreE");
    EXPECT_TRUE(Card(3).m_WaitForKey);
    // Holds the zoom at which the card before ended; another value would make the camera jump
    // between the two.
    EXPECT_EQ(Card(3).m_CameraZoomHold, 0.1f);
    EXPECT_EQ(Keys(Card(4)), L"Tut_NavByAligningCursor");
    // Long enough to stay up for as long as the player needs, and the player already has control
    // while it shows.
    EXPECT_EQ(Card(4).m_HoldTime, 9999.0f);
    EXPECT_TRUE(Card(4).m_InControlHold);

    Retry();
    // The quote and "this is you" are shown only on the first attempt, so the goal text moves from
    // card 3 to card 1.
    ASSERT_EQ(Intro().m_Elements.size(), 3u);
    EXPECT_EQ(Keys(Card(1)), L"Tut_PropelToCircle | PressSpaceForMoreE");

    Load(1, 1, true);
    // Touch mode swaps the key prompts, the steering hint and the win tip, but keeps the same
    // order of cards.
    EXPECT_EQ(Keys(Card(0)), L"Tut_Quote1 | Tut_Quote2 | Tut_Quote3 | TouchToContinueE");
    EXPECT_EQ(Keys(Card(3)), L"Tut_PropelToCircle | DoubleTouchForMoreE");
    EXPECT_EQ(Keys(Card(4)), L"Tut_NavByTouch");
    EXPECT_STREQ(W().m_WinTip.CStr(), L"Tip_HeavyPropulsionTouch");
}

TEST_F(LevelSetupTest, ZoneTitleThenGoal)
{
    Load(4, 1);
    ASSERT_EQ(Intro().m_Elements.size(), 3u);
    EXPECT_EQ(Keys(Card(0)), L"ZoneName_DeepAmbient");
    EXPECT_EQ(Card(0).m_Lines[0]->m_Style, 5);
    // -1 shows the line whole at once instead of typing it out.
    EXPECT_EQ(Card(0).m_Lines[0]->m_Typed, -1.0f);
    EXPECT_EQ(Card(0).m_FadeInTime, 2.0f);
    EXPECT_EQ(Card(0).m_HoldTime, 4.0f);
    EXPECT_EQ(Card(0).m_FadeOutTime, 1.5f);
    EXPECT_EQ(Keys(Card(1)), L"LevelGoal_BecomeTheBiggest");
    EXPECT_EQ(Card(1).m_HoldTime, 2.0f);
    EXPECT_FALSE(Card(1).m_WaitForKey);
    // With no card after it, the closing card gives the player control while it fades.
    EXPECT_TRUE(Card(2).m_InControlFadeOut);
    // m_LevelName holds the bare key and not a looked-up text, so it is compared without KeyOf.
    EXPECT_STREQ(W().m_LevelName.CStr(), L"LevelGoal_BecomeTheBiggest");

    Load(4, 2);
    EXPECT_EQ(Keys(Card(0)), L"LevelGoal_BecomeTheBiggest") << "the title only opens the zone";
    Retry();
    // A goal card without a prompt is held for 2 seconds on the first attempt and 1 on a retry.
    EXPECT_EQ(Card(0).m_HoldTime, 1.0f);
}

TEST_F(LevelSetupTest, PictureCardsWaitOnlyOnTheFirstTry)
{
    Load(10, 2); // a mouse-only tip, and the repulsor on the goal card
    ASSERT_EQ(Intro().m_Elements.size(), 3u);
    // The prompt to press a key is a line of its own, so a card that waits has one line more than
    // on a retry.
    EXPECT_EQ(Keys(Card(0)), L"Tip_QuickManoeuvres | PressSpaceToContinueE");
    EXPECT_TRUE(Card(0).m_WaitForKey);
    EXPECT_EQ(Card(0).m_Lines[1]->m_Y, 0.65f);
    EXPECT_EQ(Card(0).m_Picture, nullptr);
    EXPECT_EQ(Keys(Card(1)), L"LevelGoal_AbsorbTheRepulsor | PressSpaceToContinueE");
    EXPECT_TRUE(Card(1).m_WaitForKey);
    // Stops here if there is no picture, before it is read. The picture is a blob of its own, made
    // for the card.
    ASSERT_NE(Card(1).m_Picture, nullptr);
    EXPECT_TRUE(Card(1).m_Picture->m_IsRepulsor);

    Retry();
    EXPECT_EQ(Keys(Card(0)), L"Tip_QuickManoeuvres");
    EXPECT_EQ(Card(0).m_Lines[0]->m_Typed, -1.0f) << "shown whole on a retry";
    EXPECT_FALSE(Card(0).m_WaitForKey);
    EXPECT_EQ(Card(0).m_HoldTime, 1.0f);
    EXPECT_EQ(Keys(Card(1)), L"LevelGoal_AbsorbTheRepulsor");
    EXPECT_FALSE(Card(1).m_WaitForKey);
    EXPECT_EQ(Card(1).m_HoldTime, 1.0f);
    EXPECT_NE(Card(1).m_Picture, nullptr);

    // In touch mode the mouse tip is gone.
    Load(10, 2, true);
    // With the tip gone the goal card moves up to index 0.
    EXPECT_EQ(Keys(Card(0)), L"LevelGoal_AbsorbTheRepulsor | TouchToContinueE");

    // Zone 3 level 2 shows its antimatter on the tip card.
    Load(3, 2);
    EXPECT_EQ(Keys(Card(0)), L"Tip_Antimatter | PressSpaceToContinueE");
    ASSERT_NE(Card(0).m_Picture, nullptr);
    EXPECT_TRUE(Card(0).m_Picture->m_IsAntimatter);
    EXPECT_EQ(Keys(Card(1)), L"LevelGoal_BecomeTheBiggest");
    // The picture belongs to one card only, and without one the goal card does not wait, even on
    // the first attempt.
    EXPECT_EQ(Card(1).m_Picture, nullptr);
    EXPECT_FALSE(Card(1).m_WaitForKey);

    // A tip without a picture waits on every try.
    Load(5, 1);
    Retry();
    EXPECT_EQ(Keys(Card(0)), L"Tip_SpeedUpTimeImpasse | PressSpaceToContinueE");
    EXPECT_TRUE(Card(0).m_WaitForKey);
    EXPECT_EQ(Card(0).m_Lines[1]->m_Y, 0.6f);

    // Creature pictures come with their brain.
    Load(19, 2);
    ASSERT_NE(Card(0).m_Picture, nullptr);
    // The brain is tested before its type is read.
    ASSERT_NE(Card(0).m_Picture->m_Brain, nullptr);
    EXPECT_EQ(Card(0).m_Picture->m_Brain->m_Type, kBrainNemocyte);
}

TEST_F(LevelSetupTest, EndlessMilestones)
{
    Load(9, 10);
    // The key ends in the level number, and the card stays for 5 seconds against the 2 of an
    // ordinary goal card.
    EXPECT_EQ(Keys(Card(0)), L"LevelGoal_Infinite10");
    EXPECT_EQ(Card(0).m_HoldTime, 5.0f);
    EXPECT_STREQ(W().m_LevelName.CStr(), L"LevelGoal_Infinite10");
    Retry();
    EXPECT_EQ(Intro().m_Elements.size(), 1u) << "only the closing card on a retry";

    Load(9, 7);
    EXPECT_EQ(Intro().m_Elements.size(), 1u) << "level 7 is no milestone";
    // Without a goal text or a milestone there is no name either.
    EXPECT_TRUE(W().m_LevelName.IsEmpty());

    Load(17, 20); // named levels get the milestone card too
    EXPECT_EQ(Keys(Card(0)), L"LevelGoal_Infinite20");
    // The milestone adds a card but does not replace the name, which stays that of the goal.
    EXPECT_STREQ(W().m_LevelName.CStr(), L"LevelGoal_AbsorbTheAttractors");

    Load(2, 2); // a zone with a set number of levels has no milestones
    EXPECT_EQ(Keys(Card(0)), L"LevelGoal_BecomeTheBiggest");
    EXPECT_EQ(Card(0).m_HoldTime, 2.0f);
}

TEST_F(LevelSetupTest, ZoneSpecificCards)
{
    Load(2, 1);
    // Cards special to a zone come after the closing card, so they are taken from the end of the
    // sequence.
    ScriptElement& zoom = *Intro().m_Elements.back();
    EXPECT_EQ(Keys(zoom), L"Tut_TryZoomingOut");
    EXPECT_TRUE(zoom.m_WaitForZoomOut);
    // Pressing a key does not move this card on: it waits for the player to zoom out. Control
    // stays with the player throughout, or zooming would not be possible.
    EXPECT_FALSE(zoom.m_KeyAdvances);
    EXPECT_TRUE(zoom.m_InControlFadeIn && zoom.m_InControlHold && zoom.m_InControlFadeOut);
    EXPECT_EQ(zoom.m_HoldTime, 15.0f);

    Load(1, 2);
    EXPECT_EQ(Keys(*Intro().m_Elements.back()), L"Tut_TouchSmallerMotes");
    EXPECT_STREQ(W().m_LevelName.CStr(), L"LevelGoal_AbsorbTheTargets");
    Load(1, 2, true);
    EXPECT_EQ(Keys(Card(0)), L"Tut_TouchMenu | TouchToContinueE");

    for (const auto& [zone, end] : {std::pair{10, 1.0f}, {11, 1.5f}}) {
        Load(zone, 1);
        ScriptElement& pull = *Intro().m_Elements.back();
        EXPECT_EQ(pull.m_Lines.size(), 0u);
        EXPECT_TRUE(pull.m_DrivesZoom);
        // The card moves the camera itself, from the level's start zoom to the end value, so the
        // player's own zoom is locked meanwhile.
        EXPECT_FALSE(pull.m_AllowZoom);
        EXPECT_EQ(pull.m_CameraZoomStart, W().m_StartZoom);
        EXPECT_EQ(pull.m_CameraZoomEnd, end);
        EXPECT_EQ(pull.m_FadeOutTime, 4.0f);
        // The closing card is now the last but one. It withholds control because the camera move
        // still follows.
        const ScriptElement& closing = *Intro().m_Elements[Intro().m_Elements.size() - 2];
        EXPECT_FALSE(closing.m_InControlFadeOut);
        Retry();
        // The camera move is left out on a retry, which makes the closing card the last one, so it
        // has to hand over control.
        EXPECT_FALSE(Intro().m_Elements.back()->m_DrivesZoom);
        EXPECT_TRUE(Intro().m_Elements.back()->m_InControlFadeOut) << "in control from the second try";
    }
}

TEST_F(LevelSetupTest, HintScriptOfTheBiophobe)
{
    Load(18, 1);
    EXPECT_EQ(W().HintScript(), nullptr);
    Load(18, 2);
    // The cast of a null script is null as well, so the assertion below covers both no hint and a
    // script of another class.
    auto* hint = dynamic_cast<ScriptSequence*>(W().HintScript());
    ASSERT_NE(hint, nullptr);
    ASSERT_EQ(hint->m_Elements.size(), 1u);
    const ScriptElement& e = *hint->m_Elements[0];
    EXPECT_EQ(Keys(e), L"Tip_RememberTimeSlowdown");
    EXPECT_EQ(e.m_Lines[0]->m_Y, 0.4f);
    // Practically without end, with the player in control while it shows.
    EXPECT_EQ(e.m_HoldTime, 9999.0f);
    EXPECT_TRUE(e.m_InControlHold);
    // The same key serves as the hint during play and as the tip after dying.
    EXPECT_STREQ(W().m_DeathTip.CStr(), L"Tip_RememberTimeSlowdown");
    Load(18, 2, true);
    EXPECT_EQ(Keys(*dynamic_cast<ScriptSequence*>(W().HintScript())->m_Elements[0]), L"Tip_RememberTimeSlowdownTouch");
    Load(19, 1);
    EXPECT_EQ(W().HintScript(), nullptr) << "deleted when the next level is set up";
}

TEST_F(LevelSetupTest, TouchAndMouseTips)
{
    Load(3, 2, true);
    EXPECT_EQ(Keys(Card(0)), L"Tip_AntimatterTouch | TouchToContinueE");
    // Touch mode can replace a tip with a touch version, as here, or drop it, as in level 1 below.
    EXPECT_STREQ(W().m_WinTip.CStr(), L"Tip_FullControlTimeTouch");
    Load(3, 1, true);
    EXPECT_TRUE(W().m_WinTip.IsEmpty()) << "a mouse-only tip";
    Load(3, 1);
    EXPECT_STREQ(W().m_WinTip.CStr(), L"Tip_SpeedUpClick");
    Load(14, 1);
    EXPECT_STREQ(W().m_DeathTip.CStr(), L"Tip_OrbitVisIsYourFriend");
    // Set along with the death tip, which is about showing the orbits; in touch mode that tip is
    // left out.
    EXPECT_TRUE(W().m_HideDeathTipWithOrbits);
    Load(14, 1, true);
    EXPECT_TRUE(W().m_DeathTip.IsEmpty());
}

TEST_F(LevelSetupTest, EveryTextOfEveryLevelHasAnEnglishText)
{
    tarvo_test::LoadShippedTexts();
    // If the texts did not load, every key would be reported below; this gives one clear failure
    // instead.
    ASSERT_GT(GetLocalizedTextCount(), 50);
    // A set, because the same key turns up in many levels, modes and attempts and should be
    // reported once.
    std::set<std::wstring> missing;
    // Names and tips hold bare keys, so they are looked up here. Localize gives back "<?key?>" for
    // a key it does not know, and an empty name or tip is allowed.
    auto check = [&](const CWideString& key) {
        if (!key.IsEmpty() && std::wstring(Localize(key.CStr())).compare(0, 2, L"<?") == 0)
            missing.insert(key.CStr());
    };
    // Lines already hold the looked-up text, so one that still starts with "<?" had no entry. A
    // null hint script makes the cast null and is skipped.
    auto checkScript = [&](IWorldScript* script) {
        auto* s = dynamic_cast<ScriptSequence*>(script);
        if (!s)
            return;
        for (const auto& e : s->m_Elements)
            for (const auto& line : e->m_Lines)
                if (std::wstring(line->m_Text.CStr()).compare(0, 2, L"<?") == 0)
                    missing.insert(line->m_Text.CStr());
    };
    for (int zone = 0; zone < kZoneCount; ++zone) {
        // One level more than the count, since some zones define the level after their last. Where
        // the count is not positive, 21 levels take in the milestones at 10 and 20.
        const int levels = kZoneTable[zone].m_LevelCount > 0 ? kZoneTable[zone].m_LevelCount + 1 : 21;
        for (int level = 1; level <= levels; ++level) {
            for (bool touch : {false, true}) {
                W().m_Zone = zone;
                W().m_MultiTouch = touch;
                // Level and attempt are written directly and SetupLevel is called on its own: the
                // texts need none of the restart that Load goes through, and this loop runs over
                // every zone four times per level.
                W().m_Level = level;
                // A retry has other cards than the first attempt, so the texts of both are
                // checked.
                for (int attempt : {1, 2}) {
                    W().m_Attempt = attempt;
                    SetupLevel(W(), 0);
                    checkScript(&W().TutorialScript());
                    checkScript(W().HintScript());
                    check(W().m_LevelName);
                    check(W().m_WinTip);
                    check(W().m_DeathTip);
                }
            }
        }
    }
    // The keys are wide strings, while the failure message is a narrow stream, so they are
    // converted to UTF-8.
    for (const std::wstring& key : missing)
        ADD_FAILURE() << "no English text for " << CWideString(key.c_str()).ToUtf8();
}

} // namespace
