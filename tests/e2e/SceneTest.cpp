// The scenes of scripts/screenshots, drawn by the runner into a real window on the test display:
// every scene shows something of its own, and the game plays them exactly as it does without
// drawing.
#include "HeadlessSupport.h"
#include "WindowSupport.h"

#include "render/Image.h"
#include "support/TestSupport.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tarvo_test;

namespace {

std::string ReadScenes(std::vector<std::string>& names)
{
    std::ifstream in(SourceDir() + "/tests/e2e/screenshot_scenes.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("@screenshot ", 0) == 0)
            names.push_back(line.substr(12));
    return text.str();
}

TEST(Scenes, EverySceneShowsItsOwnPictureAndPlaysAsWithoutDrawing)
{
    TARVO_REQUIRE_DISPLAY();
    std::vector<std::string> names;
    const std::string scenes = ReadScenes(names);
    ASSERT_EQ(names.size(), 12u);
    CTempDir drawnHome, plainHome;
    const HeadlessResult drawn = RunHeadless(drawnHome.Path(), scenes, false, {"--render", "--view", "1280x720"});
    ASSERT_EQ(drawn.m_Status, 0) << drawn.m_Out;
    EXPECT_EQ(drawn.m_Out.find("not reached"), std::string::npos) << drawn.m_Out;
    EXPECT_EQ(drawn.m_Out.find("still shows"), std::string::npos) << drawn.m_Out;

    std::vector<CSmartPtr<CImage>> pictures;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        pictures.push_back(ReadPicture(UserDir(drawnHome) + "Screenshots/" + name + ".tga"));
        ASSERT_FALSE(pictures.back().IsNull());
        ASSERT_EQ(pictures.back()->GetWidth(), 1280);
        ExpectGameFrame(*pictures.back(), name);
        EXPECT_GT(ColourCount(*pictures.back()), 100u) << "a picture with hardly anything in it";
    }
    const size_t pixels = 1280 * 720;
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_GT(DifferingPixels(*pictures[i], *pictures[j]), pixels / 20) << names[i] << " and " << names[j];

    // The cards, the zoom they drive, the deaths and the wins: all as without a window.
    const HeadlessResult plain = RunHeadless(plainHome.Path(), scenes, false, {"--view", "1280x720"});
    ASSERT_EQ(plain.m_Status, 0) << plain.m_Out;
    ASSERT_EQ(drawn.States().size(), names.size());
    EXPECT_EQ(plain.States(), drawn.States());
}

} // namespace
