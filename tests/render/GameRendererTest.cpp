/*
 * Runs the game with its drawing routed through CGameRenderer to a recording renderer on a fake
 * device. The tests step frames or run console commands, then look at the recorded calls, the log
 * and the files written to the temporary user folder. Screenshots are read back from disk, so the
 * writer and the reader of Targa files are checked together.
 */
#include "GameTestSupport.h"
#include "fakes/FakeRenderDevice.h"
#include "fakes/FileSizeLimit.h"
#include "fakes/RecordingRenderer.h"
#include "render/GameRenderer.h"
#include "render/TargaIO.h"

#include <filesystem>

namespace {

using tarvo_test::CScopedFakeDevice;
using tarvo_test::CScopedLogCapture;

// The game drawing through the one renderer, on a fake device of 800 x 600.
class GameRenderer : public tarvo_test::CGameFixture {
protected:
    GameRenderer()
    {
        std::filesystem::create_directories(m_Home.UserDir() + "Screenshots");
        m_Game->SetRenderer(&m_Adapter);
    }
    // The adapter is destroyed before the game in the base class, so the game must let go of it
    // first.
    ~GameRenderer() override { m_Game->SetRenderer(nullptr); }

    // Declared first because the device and the adapter below are both built on it.
    tarvo_test::CRecordingRenderer m_Renderer;
    CScopedFakeDevice m_Device{800, 600, &m_Renderer};
    CGameRenderer m_Adapter{m_Renderer};
};

TEST_F(GameRenderer, TheGamesFramesAreDrawnThroughTheRenderer)
{
    m_Game->Initialize(false, false);
    int w = 0, h = 0;
    EXPECT_TRUE(m_Adapter.GetViewSize(w, h));
    EXPECT_EQ(w, 800);
    // Drops what start-up has recorded so far, so the count below covers the frames that follow.
    m_Renderer.ClearRecord();
    FinishStartup();
    Frame();
    EXPECT_GE(m_Renderer.Count("EndFrame"), 3);
    EXPECT_EQ(m_Renderer.GetWorld(), m_World.get());
    EXPECT_EQ(m_Renderer.GetParticles(), &m_Game->Particles());
    // Without a device the game stops drawing.
    SetRenderDevice(nullptr);
    EXPECT_FALSE(m_Adapter.CanRender());
    m_Renderer.ClearRecord();
    Frame();
    EXPECT_EQ(m_Renderer.Count("EndFrame"), 0);
}

TEST_F(GameRenderer, TheScreenshotCommandWritesTheFrameAsATargaFile)
{
    CScopedLogCapture log;
    // Without a number the shot has 3 components; 4 adds alpha and 1 gives a single grey channel.
    // The file number rises with each shot, so the three cases end up in files 0000 to 0002.
    Run(L"screenshot");
    Run(L"screenshot 4");
    Run(L"screenshot 1");
    EXPECT_TRUE(log.Contains(L"Screen captured to Screenshots/shot0002.tga"));
    CImageIO_Targa reader;
    struct Case {
        const wchar_t* file;
        int32_t format;
        int components;
    } cases[] = {{L"Screenshots/shot0000.tga", PF_RGB888, 3},
                 {L"Screenshots/shot0001.tga", PF_RGBA8888, 4},
                 {L"Screenshots/shot0002.tga", PF_L8, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        CSmartPtr<CImage> shot = reader.ReadImage(c.file, false);
        // Stops here on a failed read, since the checks below use the image.
        ASSERT_FALSE(shot.IsNull());
        EXPECT_EQ(shot->GetFormat(), c.format);
        EXPECT_EQ(shot->GetWidth(), 800);
        EXPECT_EQ(shot->GetHeight(), 600);
        // The frame buffer as the recording renderer reports it: byte i is i mod 256.
        for (size_t i : {size_t{0}, size_t{1}, size_t{2}, size_t{1000}, shot->GetByteSize() - 1})
            EXPECT_EQ(shot->GetPixels()[i], i & 0xFF) << i;
    }
}

TEST_F(GameRenderer, AScreenshotOnAFullDiskSaysItFailed)
{
    CScopedLogCapture log;
    {
        // A shot needs 800 * 600 * 3 = 1440000 bytes of pixels, so writing stops early at 4096.
        // The inner scope lifts the limit before the results are checked.
        tarvo_test::CScopedFileSizeLimit full(4096);
        ASSERT_TRUE(full.IsActive());
        Run(L"screenshot");
    }
    EXPECT_TRUE(log.Contains(L"Screen capture failed: couldn't write Screenshots/shot0000.tga"));
    EXPECT_FALSE(log.Contains(L"Screen captured"));
    // The part already written must be removed, or a broken picture would remain under a valid
    // name.
    EXPECT_FALSE(tarvo_test::PathExists(m_Home.UserDir() + "Screenshots/shot0000.tga"));
}

} // namespace
