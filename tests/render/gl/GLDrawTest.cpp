// What only the graphics library can show, on the test display with Mesa: pictures of every
// pixel layout read from files and uploaded, mipmaps, the frame's background and the capture.
#include "app/WindowInput.h"
#include "app/X11Window.h"
#include "render/Batcher.h"
#include "render/Image.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/gl/GLBlobRenderer.h"
#include "render/gl/GLSwapInterval.h"
#include "render/gl/GLTexture.h"
#include "support/TestSupport.h"

#include <GL/gl.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace tarvo_test;

namespace {

using Rgba = std::array<int, 4>;

// The bytes of a TGA file: 18-byte header, then the pixels as the file stores them.
std::string TargaFile(int type, int depth, int alphaBits, int width, int height, const std::vector<uint8_t>& pixels)
{
    // The bytes left at zero include the high bytes of width and height, so sizes up to 255 fit,
    // and the origin bits, which puts the bottom row first.
    std::string bytes(18, '\0');
    bytes[2] = static_cast<char>(type);
    bytes[12] = static_cast<char>(width);
    bytes[14] = static_cast<char>(height);
    bytes[16] = static_cast<char>(depth);
    bytes[17] = static_cast<char>(alphaBits);
    bytes.append(pixels.begin(), pixels.end());
    return bytes;
}

// Gives each test its own window, renderer and temporary home. A test writes a picture, loads it,
// draws it and then reads pixels back from one captured frame.
class GLDrawTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 800, kHeight = 600;

    void SetUp() override
    {
        TARVO_REQUIRE_DISPLAY();
        // WritePicture puts its files here, so the folder has to exist first.
        std::filesystem::create_directories(m_Home.UserDir() + "Textures");
        m_Window.SetRequestedSize(kWidth, kHeight);
        ASSERT_TRUE(m_Window.Create(CWideString(L"Tarvo GL test"), false, 0, nullptr));
        // GL calls need a context, so the renderer is set up after the window.
        m_Renderer.Init();
        // Expected colours are worked out as blends onto black.
        m_Renderer.ClearColorBuffer(kBlack);
    }
    void TearDown() override
    {
        // Deleting GL textures needs their context, so they go before the window does.
        m_Textures.clear();
        m_Window.Destroy();
    }

    void WritePicture(const std::string& name, const std::string& bytes)
    {
        WriteFileBytes(m_Home.UserDir() + "Textures/" + name, bytes);
    }

    // The textures sit on the heap, so a returned reference stays good when the vector grows. A
    // failed load is reported but does not stop the test.
    GLTexture& LoadTexture(const std::string& name)
    {
        m_Textures.push_back(std::make_unique<GLTexture>());
        EXPECT_TRUE(m_Textures.back()->Load(1.0f, CWideString::FromUtf8(name).CStr(), false)) << name;
        return *m_Textures.back();
    }

    // The texture over the pixels (x, y) to (x + size, y + size), in white, alpha-blended.
    void DrawSquare(CTexture* texture, float x, float y, float size)
    {
        m_Renderer.Begin2D();
        CBatcher batcher;
        batcher.SetState(texture, kAlphaBlend);
        batcher.SetColor(1.0f, 1.0f, 1.0f, 1.0f);
        batcher.AddQuad(x, y, x + size, y, x + size, y + size, x, y + size);
        batcher.Flush(m_Renderer, true);
        m_Renderer.End2D();
        // Waits until the drawing is done, so a capture sees it.
        glFinish();
    }

    // Pixels of the frame as captured, origin at the bottom left.
    Rgba Pixel(int x, int y)
    {
        // The first call captures the frame and later calls reuse it. Draw everything before
        // reading, or reset m_Frame to see newer drawing.
        if (m_Frame.IsNull())
            m_Frame = m_Renderer.CaptureScreen(4);
        EXPECT_FALSE(m_Frame.IsNull());
        if (m_Frame.IsNull())
            return {};
        // Rows are stepped by the captured width, which can be larger than the window's. At width
        // 800, pixel (8, 56) starts at byte (56 x 800 + 8) x 4 = 179232.
        const uint8_t* p =
            m_Frame->GetPixels() +
            (static_cast<size_t>(y) * static_cast<size_t>(m_Frame->GetWidth()) + static_cast<size_t>(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    CTempHome m_Home;
    CScopedLogCapture m_Log;
    // Declared before the window, which is built with a reference to it and is destroyed first.
    IWindowInput m_Input;
    CX11Window m_Window{m_Input};
    GLBlobRenderer m_Renderer;
    std::vector<std::unique_ptr<GLTexture>> m_Textures;
    CSmartPtr<CImage> m_Frame;
};

// Compares red, green and blue and leaves out alpha, so expected colours can be written with three
// numbers.
void ExpectNear(const Rgba& actual, const Rgba& expected, int tolerance, const std::string& what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], tolerance)
            << what << " channel " << i;
}

// Each file holds 2 x 2 pixels, bottom row first: drawn 64 pixels wide, each pixel shows as a
// quarter of the square. The expected colours are what lands on black with alpha blending.
TEST_F(GLDrawTest, EveryPixelLayoutUploadsAsTheFileShowsIt)
{
    struct Case {
        std::string name;
        std::string file;
        Rgba bottomLeft, bottomRight, topLeft, topRight;
    };
    // Colour bytes are stored blue first: 40, 80, 120 shows as {120, 80, 40}. Pixels with alpha 0
    // leave the black behind them. In the last case the word 0x7888 has alpha 7/15 and channels
    // 8/15, or 136, and 136 x 7/15 is about 63.
    const Case cases[] = {
        {"rgb.tga",
         TargaFile(2, 24, 0, 2, 2, {0, 0, 255, /**/ 0, 255, 0, /**/ 255, 0, 0, /**/ 40, 80, 120}),
         {255, 0, 0},
         {0, 255, 0},
         {0, 0, 255},
         {120, 80, 40}},
        {"rgba.tga",
         TargaFile(2, 32, 8, 2, 2, {0, 0, 255, 255, /**/ 0, 255, 0, 0, /**/ 255, 255, 255, 255, /**/ 0, 0, 0, 255}),
         {255, 0, 0},
         {0, 0, 0},
         {255, 255, 255},
         {0, 0, 0}},
        // Greyscale is grey in every channel, not a red picture of a quarter of the width.
        {"grey.tga",
         TargaFile(3, 8, 0, 2, 2, {0, 85, 170, 255}),
         {0, 0, 0},
         {85, 85, 85},
         {170, 170, 170},
         {255, 255, 255}},
        // 16 bits: A RRRRR GGGGG BBBBB and AAAA RRRR GGGG BBBB words, low byte first.
        {"argb1555.tga",
         TargaFile(2, 16, 1, 2, 2, {0x00, 0xFC, /**/ 0xE0, 0x83, /**/ 0x1F, 0x80, /**/ 0xFF, 0x7F}),
         {255, 0, 0},
         {0, 255, 0},
         {0, 0, 255},
         {0, 0, 0}},
        {"argb4444.tga",
         TargaFile(2, 16, 4, 2, 2, {0x00, 0xFF, /**/ 0xF0, 0xF0, /**/ 0x0F, 0xF0, /**/ 0x88, 0x78}),
         {255, 0, 0},
         {0, 255, 0},
         {0, 0, 255},
         {63, 63, 63}},
    };
    // Squares 64 wide at steps of 100 leave gaps of 36, and the fifth ends at 464, inside the
    // window.
    float x = 0.0f;
    for (const Case& c : cases) {
        WritePicture(c.name, c.file);
        GLTexture& texture = LoadTexture(c.name);
        DrawSquare(&texture, x, 0.0f, 64.0f);
        EXPECT_TRUE(texture.IsResident()) << c.name;
        EXPECT_TRUE(texture.IsMipmapped()) << c.name;
        x += 100.0f;
    }
    // Reading waits for a second pass because the first Pixel call fixes the frame; squares drawn
    // after it would be missing.
    x = 0.0f;
    for (const Case& c : cases) {
        const int left = static_cast<int>(x);
        // The points 8 and 56 lie well away from the join at 32, where filtering could mix
        // neighbouring file pixels.
        ExpectNear(Pixel(left + 8, 8), c.bottomLeft, 2, c.name + " bottom left");
        ExpectNear(Pixel(left + 56, 8), c.bottomRight, 2, c.name + " bottom right");
        ExpectNear(Pixel(left + 8, 56), c.topLeft, 2, c.name + " top left");
        ExpectNear(Pixel(left + 56, 56), c.topRight, 2, c.name + " top right");
        x += 100.0f;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLDrawTest, GlyphPixelsUploadAsLuminanceAndAlphaWithoutMipmaps)
{
    // Two bytes a pixel, luminance then alpha. The second gives 128 x 128/255, about 64, on black.
    GLTexture glyph;
    // White opaque, grey half-transparent, white transparent, black opaque.
    ASSERT_TRUE(glyph.CreateFromPixels({255, 255, /**/ 128, 128, /**/ 255, 0, /**/ 0, 255}, 2, 2));
    DrawSquare(&glyph, 0.0f, 0.0f, 64.0f);
    ExpectNear(Pixel(8, 8), {255, 255, 255}, 2, "white");
    ExpectNear(Pixel(56, 8), {64, 64, 64}, 2, "grey at half");
    ExpectNear(Pixel(8, 56), {0, 0, 0}, 2, "transparent");
    // Starts at -1 so that the 0 GL reports for a level that does not exist can't be mistaken for
    // an untouched variable.
    GLint levelOneWidth = -1;
    glBindTexture(GL_TEXTURE_2D, glyph.GetGLName());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    EXPECT_EQ(levelOneWidth, 0);
}

TEST_F(GLDrawTest, MipmappedPicturesShrinkToTheirAverage)
{
    // 64 x 64: the left quarter red, the rest blue.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // 16 of 64 columns are red, so the average is 255/4, about 64, of red and 191 of blue.
            const bool red = x < 16;
            pixels.insert(pixels.end(), {static_cast<uint8_t>(red ? 0 : 255), 0, static_cast<uint8_t>(red ? 255 : 0)});
        }
    WritePicture("quarter.tga", TargaFile(2, 24, 0, 64, 64, pixels));
    GLTexture& texture = LoadTexture("quarter.tga");
    // Squeezing 64 texels into one pixel calls for the smallest level. Without mipmaps the pixel
    // would come from a few texels and show nearly pure red or blue.
    DrawSquare(&texture, 300.0f, 300.0f, 1.0f);
    ExpectNear(Pixel(300, 300), {64, 0, 191}, 3, "one pixel of the whole picture");
    GLint lastLevelWidth = 0;
    glBindTexture(GL_TEXTURE_2D, texture.GetGLName());
    // Halving 64 reaches 1 after six steps: 32, 16, 8, 4, 2, 1.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 6, GL_TEXTURE_WIDTH, &lastLevelWidth);
    EXPECT_EQ(lastLevelWidth, 1);
}

// A texture whose mipmap chain cannot be built.
class CFailingMipmapTexture : public GLTexture {
protected:
    // Reports failure without touching GL, to drive the upload's error path.
    bool BuildMipmaps(const CUploadPixels&) override { return false; }
};

TEST_F(GLDrawTest, AFailedMipmapWarnsOnceAndTheTextureDrawsNothing)
{
    // White, so that anything drawn by mistake would show on the black frame.
    WritePicture("white.tga", TargaFile(3, 8, 0, 1, 1, {255}));
    CFailingMipmapTexture texture;
    ASSERT_TRUE(texture.Load(1.0f, L"white.tga", false));
    // Several draws give a repeated warning the chance to appear.
    for (int frame = 0; frame < 3; ++frame)
        DrawSquare(&texture, 0.0f, 0.0f, 64.0f);
    EXPECT_FALSE(texture.IsResident());
    ExpectNear(Pixel(32, 32), {0, 0, 0}, 0, "a texture that is not resident draws nothing");
    const std::wstring& log = m_Log.Text();
    const std::wstring warning = L"error building mip maps for Textures/white.tga";
    const size_t first = log.find(warning);
    ASSERT_NE(first, std::wstring::npos);
    // Searching from one past the first match finds a second one if there is any.
    EXPECT_EQ(log.find(warning, first + 1), std::wstring::npos) << "warned more than once";
}

TEST_F(GLDrawTest, ReleasedTexturesComeBackAtTheirNextBindAndDestroyedOnesLeaveTheRegistry)
{
    WritePicture("grey.tga", TargaFile(3, 8, 0, 1, 1, {200}));
    auto texture = std::make_unique<GLTexture>();
    ASSERT_TRUE(texture->Load(1.0f, L"grey.tga", false));
    texture->Bind();
    // Kept as a number so that GL can be asked about the old name after the release.
    const GLuint first = texture->GetGLName();
    EXPECT_TRUE(glIsTexture(first));

    ReleaseAllTextures();
    EXPECT_FALSE(texture->IsResident());
    EXPECT_FALSE(glIsTexture(first));
    ReuploadResidentTextures(); // none is resident: nothing uploads here
    EXPECT_FALSE(texture->IsResident());
    // Nothing loads the texture again; drawing it is enough to bring it back.
    DrawSquare(texture.get(), 0.0f, 0.0f, 8.0f);
    EXPECT_TRUE(texture->IsResident());
    ExpectNear(Pixel(4, 4), {200, 200, 200}, 1, "uploaded again");

    // Taken before the object is destroyed and used for comparison alone, not followed.
    const CTexture* address = texture.get();
    texture.reset();
    for (const CTexture* registered : GetTextureRegistry())
        EXPECT_NE(registered, address);
}

TEST_F(GLDrawTest, TheFrameClearsToTheBackgroundAndCapturesInEveryMode)
{
    m_Renderer.Clear(); // no world: the deep indigo
    ExpectNear(Pixel(400, 300), {9, 3, 33}, 1, "background");

    // These come to 51, 102 and 153 out of 255.
    const float colour[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    m_Renderer.ClearColorBuffer(colour);
    glFinish();
    CSmartPtr<CImage> grey = m_Renderer.CaptureScreen(1);
    CSmartPtr<CImage> rgb = m_Renderer.CaptureScreen(3);
    ASSERT_FALSE(grey.IsNull());
    ASSERT_FALSE(rgb.IsNull());
    EXPECT_EQ(grey->GetFormat(), PF_L8);
    EXPECT_EQ(rgb->GetFormat(), PF_RGB888);
    EXPECT_EQ(rgb->GetWidth(), kWidth);
    EXPECT_EQ(rgb->GetHeight(), kHeight);
    // 0.299 x 51 + 0.587 x 102 + 0.114 x 153
    EXPECT_NEAR(grey->GetPixels()[0], 93, 1);
    // Pixel (100, 100) at three bytes each, with rows packed without padding: (100 x 800 + 100) x
    // 3 = 240300.
    const uint8_t* p = rgb->GetPixels() + (100 * kWidth + 100) * 3;
    // The outer brackets keep the commas inside the braces from splitting the macro's arguments.
    // The fourth value is filler.
    EXPECT_EQ((Rgba{p[0], p[1], p[2], 0}), (Rgba{51, 102, 153, 0}));
    // Two components is not a capture mode, so no image comes back.
    EXPECT_TRUE(m_Renderer.CaptureScreen(2).IsNull());
    // The grey read leaves the colour scales as they were.
    m_Frame = CSmartPtr<CImage>();
    // With m_Frame emptied, Pixel captures anew; otherwise it would return the background frame
    // read at the start.
    ExpectNear(Pixel(100, 100), {51, 102, 153}, 0, "after a grey capture");
}

TEST_F(GLDrawTest, ACaptureIsRoundedUpToMultiplesOfFour)
{
    // Replaces the fixture's 800 x 600 window, so the renderer has to be set up again for the new
    // one. TearDown closes this one.
    m_Window.Destroy();
    m_Window.SetRequestedSize(1023, 767);
    ASSERT_TRUE(m_Window.Create(CWideString(L"Tarvo GL test"), false, 0, nullptr));
    m_Renderer.Init();
    CSmartPtr<CImage> rgb = m_Renderer.CaptureScreen(3);
    ASSERT_FALSE(rgb.IsNull());
    // 1023 goes up to 1024 and 767 to 768, both multiples of 4.
    EXPECT_EQ(rgb->GetWidth(), 1024);
    EXPECT_EQ(rgb->GetHeight(), 768);
    EXPECT_EQ(rgb->GetByteSize(), 1024u * 768u * 3u);
}

// Works on strings alone, so it needs neither window nor fixture. The last two lists name the
// preferred extension second, which shows that the choice follows rank, EXT over MESA over SGI,
// and not the order in the list.
TEST(SwapControl, OnlyAListedExtensionIsUsed)
{
    struct Case {
        const char* extensions;
        ESwapControl expected;
    };
    const Case cases[] = {
        {nullptr, kSwapControlNone},
        {"", kSwapControlNone},
        {"GLX_ARB_multisample GLX_EXT_visual_info", kSwapControlNone},
        {"GLX_EXT_swap_control_tear", kSwapControlNone}, // a longer name is another extension
        {"GLX_SGI_swap_control", kSwapControlSGI},
        {"GLX_SGI_swap_control GLX_MESA_swap_control", kSwapControlMESA},
        {"GLX_MESA_swap_control GLX_EXT_swap_control", kSwapControlEXT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseSwapControl(c.extensions), c.expected) << (c.extensions ? c.extensions : "(null)");
}

TEST_F(GLDrawTest, VsyncOnADisplayWithoutSwapControlRaisesNoError)
{
    IRenderDevice* device = GetRenderDevice();
    ASSERT_NE(device, nullptr);
    device->SetVSync(true);
    device->SetVSync(false);
    // X errors can arrive later than the call that caused them, so a swap and a round of events
    // come before the log is read.
    m_Window.SwapBuffers();
    m_Window.PumpEvents();
    EXPECT_FALSE(m_Log.Contains(L"X error")) << WideToNarrowString(m_Log.Text().c_str(), kConvertUtf8);
}

} // namespace
