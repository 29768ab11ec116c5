/*
 * Tests the view size, swap interval and replacement of render devices, the life of a texture from
 * loading to destruction, and the conversion of pixels for upload. A fake device takes the place
 * of the graphics library and counts uploads, releases and binds. The texture tests load a
 * one-pixel picture from a temporary folder, then read those counts and compare the size of the
 * global texture registry with a size noted earlier in the same test.
 */
#include "fakes/FakeRenderDevice.h"
#include "render/TargaIO.h"
#include "render/Texture.h"
#include "render/TextureUpload.h"
#include "support/TestSupport.h"

#include <memory>
#include <vector>

namespace {

using tarvo_test::CFakeRenderDevice;
using tarvo_test::CFakeTexture;
using tarvo_test::CScopedLogCapture;
using tarvo_test::CTempHome;

// Each pad is what the requested size lacks: 640 by 480 gives 800 - 640 = 160 and 600 - 480 = 120.
// A negative size counts as zero, so a width of -5 pads by 800 and not by 805.
TEST(RenderDevice, TheViewIsNeverSmallerThan800By600AndThePadsSayByHowMuch)
{
    struct Case {
        int w, h, viewW, viewH, padX, padY;
    } cases[] = {
        {640, 480, 800, 600, 160, 120}, {1024, 768, 1024, 768, 0, 0},  {800, 700, 800, 700, 0, 0},
        {0, 0, 800, 600, 800, 600},     {-5, 300, 800, 600, 800, 300},
    };
    CFakeRenderDevice device;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        // One device serves all the rows, so a larger size must also clear the pads that the
        // smaller one before it left.
        device.SetViewSize(c.w, c.h);
        int w = 0, h = 0;
        device.GetViewSize(w, h);
        EXPECT_EQ(w, c.viewW);
        EXPECT_EQ(h, c.viewH);
        EXPECT_EQ(device.GetHorizontalPad(), c.padX);
        EXPECT_EQ(device.GetVerticalPad(), c.padY);
    }
}

TEST(RenderDevice, TheSwapIntervalIsAppliedOnlyWhenItChanges)
{
    CFakeRenderDevice device;
    device.Init(800, 600, 32, false, true); // applied, not recorded
    EXPECT_EQ(device.m_SwapIntervalCalls, 1);
    device.SetVSync(true); // so this applies it again
    EXPECT_EQ(device.m_SwapIntervalCalls, 2);
    // The setting now matches what the call before recorded, so the count stays at 2.
    device.SetVSync(true);
    EXPECT_EQ(device.m_SwapIntervalCalls, 2);
    device.SetVSync(false);
    EXPECT_EQ(device.m_SwapIntervalCalls, 3);
}

TEST(RenderDevice, ANewDeviceReplacesThePreviousOne)
{
    auto first = std::make_unique<CFakeRenderDevice>();
    SetRenderDevice(std::move(first));
    IRenderDevice* a = GetRenderDevice();
    ASSERT_NE(a, nullptr);
    SetRenderDevice(std::make_unique<CFakeRenderDevice>());
    EXPECT_NE(GetRenderDevice(), nullptr);
    // Null removes the current device; without this the fake would stay installed for the tests
    // that follow.
    SetRenderDevice(nullptr);
    EXPECT_EQ(GetRenderDevice(), nullptr);
}

// Textures from a fake device, with pictures in a temporary installation's "Textures/".
class Texture : public ::testing::Test {
protected:
    Texture()
    {
        // A 1 x 1 picture stored blue 10, green 20, red 30.
        std::string file(18, '\0');
        // In the 18-byte TGA header, byte 2 is the image type (2 is uncompressed true colour),
        // bytes 12 and 14 are the low bytes of width and height, and byte 16 is the bits per
        // pixel. The bytes left at zero mean no colour map and no identification text.
        file[2] = 2;
        file[12] = 1;
        file[14] = 1;
        file[16] = 24;
        file += std::string("\x0a\x14\x1e", 3);
        tarvo_test::WriteFileBytes(m_Home.InstallDir() + "Textures/dot.tga", file);
    }
    // Textures made here share the counts in m_Device, so a test's figures are sums over all of
    // them.
    std::unique_ptr<CTexture> Make() { return m_Device.CreateTexture(); }

    CTempHome m_Home;
    CFakeRenderDevice m_Device;
};

TEST_F(Texture, LoadsLazilyAndKeepsItsPictureAcrossReleases)
{
    auto texture = Make();
    const size_t registered = GetTextureRegistry().size();
    ASSERT_TRUE(texture->Load(1.3f, L"dot.tga", false));
    EXPECT_EQ(GetTextureRegistry().size(), registered + 1);
    EXPECT_EQ(texture->GetName(), CWideString(L"Textures/dot.tga"));
    EXPECT_FLOAT_EQ(texture->GetScale(), 1.3f);
    EXPECT_TRUE(texture->IsMipmapped());
    EXPECT_FALSE(texture->IsResident());
    EXPECT_EQ(m_Device.m_Counts.m_Uploads, 0); // nothing until it is drawn

    texture->Bind();
    // The second bind finds the texture resident, so the binds rise to 2 while the uploads stay at
    // 1.
    texture->Bind();
    EXPECT_TRUE(texture->IsResident());
    EXPECT_EQ(m_Device.m_Counts.m_Uploads, 1);
    EXPECT_EQ(m_Device.m_Counts.m_Binds, 2);

    // A window goes and another comes: the release pass and the re-upload pass leave every
    // texture to upload at its next bind.
    ReleaseAllTextures();
    ReuploadResidentTextures();
    EXPECT_FALSE(texture->IsResident());
    EXPECT_EQ(m_Device.m_Counts.m_Uploads, 1);
    texture->Bind();
    EXPECT_EQ(m_Device.m_Counts.m_Uploads, 2);
    // The picture in memory outlives the device's copy, which is what made the second upload
    // possible.
    EXPECT_TRUE(texture->HasImage());
}

TEST_F(Texture, KeepingTheStoredOrderExchangesRedAndBlue)
{
    auto normal = Make();
    auto swapped = Make();
    ASSERT_TRUE(normal->Load(1.0f, L"dot.tga", false));
    ASSERT_TRUE(swapped->Load(1.0f, L"dot.tga", true));
    const uint8_t* a = normal->GetImage()->GetPixels();
    const uint8_t* b = swapped->GetImage()->GetPixels();
    // With false the file's blue, green, red bytes come out as red, green, blue; with true they
    // keep the file's order.
    EXPECT_EQ((std::vector<int>{a[0], a[1], a[2]}), (std::vector<int>{30, 20, 10}));
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2]}), (std::vector<int>{10, 20, 30}));
}

TEST_F(Texture, ATextureThatDidNotLoadBindsNothingAndSaysSoOnce)
{
    CScopedLogCapture log;
    auto empty = Make();
    EXPECT_FALSE(empty->Load(1.0f, L"", false));
    EXPECT_FALSE(empty->Load(1.0f, nullptr, false));
    EXPECT_TRUE(log.Text().empty()); // an empty name is not an error

    auto missing = Make();
    const size_t registered = GetTextureRegistry().size();
    EXPECT_FALSE(missing->Load(1.0f, L"nothere.tga", false));
    EXPECT_TRUE(log.Contains(L"error loading tga file Textures/nothere.tga"));
    EXPECT_EQ(GetTextureRegistry().size(), registered);
    // Drops the message of the failed load, so that the last check sees only what the three binds
    // write.
    log.Clear();
    for (int frame = 0; frame < 3; ++frame)
        missing->Bind();
    EXPECT_FALSE(missing->IsResident());
    EXPECT_EQ(m_Device.m_Counts.m_Binds, 0);
    EXPECT_TRUE(log.Text().empty());
}

TEST_F(Texture, ADestroyedTextureLeavesTheRegistry)
{
    const size_t registered = GetTextureRegistry().size();
    {
        auto texture = Make();
        // Eight bytes over 2 x 2 pixels make two bytes a pixel; the seven bytes tried at the end
        // do not divide evenly among four pixels and are refused.
        ASSERT_TRUE(texture->CreateFromPixels(std::vector<uint8_t>(8, 1), 2, 2));
        EXPECT_FALSE(texture->IsMipmapped());
        EXPECT_FLOAT_EQ(texture->GetScale(), 1.0f);
        EXPECT_EQ(GetTextureRegistry().size(), registered + 1);
        // The fake counts a release only for a resident texture, so without this bind the count
        // checked below would be 0.
        texture->Bind();
    }
    EXPECT_EQ(GetTextureRegistry().size(), registered);
    EXPECT_EQ(m_Device.m_Counts.m_Releases, 1); // the device's copy went with it
    ReleaseAllTextures();                       // and nothing dangles
    CScopedLogCapture log;
    EXPECT_FALSE(Make()->CreateFromPixels(std::vector<uint8_t>(7, 1), 2, 2));
}

// A texture whose every mipmap build fails, as a device would see it.
class CFailingMipmaps : public CFakeTexture {
public:
    using CFakeTexture::CFakeTexture;
    bool Upload() override
    {
        if (ShouldWarnMipmapFailure())
            ++m_Warnings;
        return false;
    }
    int m_Warnings = 0;
};

TEST_F(Texture, AFailedMipmapBuildWarnsOncePerPicture)
{
    // Built without the fixture's device, with counts of its own and no recorder, so the counts in
    // m_Device do not see it.
    CFailingMipmaps texture(std::make_shared<tarvo_test::FakeTextureCounts>(), nullptr, false, 0);
    ASSERT_TRUE(texture.Load(1.0f, L"dot.tga", false));
    for (int frame = 0; frame < 5; ++frame)
        texture.Bind();
    EXPECT_EQ(texture.m_Warnings, 1);
    ASSERT_TRUE(texture.Load(1.0f, L"dot.tga", false)); // a new picture may warn again
    texture.Bind();
    EXPECT_EQ(texture.m_Warnings, 2);
}

TEST(TextureUpload, SixteenBitAndGreyPicturesUploadInAFormTheDeviceReads)
{
    // Two-byte pixels are stored low byte first: {0x05, 0x8F} is 0x8F05, so alpha 8, red 15, green
    // 0, blue 5. Each channel is widened to the full 0 to 255 range, here 8 * 17 = 136 and 5 * 17
    // = 85. The other formats pass through unchanged.
    struct Case {
        const char* what;
        int32_t format;
        std::vector<uint8_t> pixels; // one pixel
        EUploadLayout layout;
        std::vector<uint8_t> uploaded;
    } cases[] = {
        // 1 11111 00000 00001: opaque, full red, no green, the least blue.
        {"ARGB1555", PF_ARGB1555, {0x01, 0xFC}, kUploadRGBA, {255, 0, 8, 255}},
        {"ARGB1555 clear", PF_ARGB1555, {0xE0, 0x03}, kUploadRGBA, {0, 255, 0, 0}},
        // 1000 1111 0000 0101
        {"ARGB4444", PF_ARGB4444, {0x05, 0x8F}, kUploadRGBA, {255, 0, 85, 136}},
        {"grey", PF_L8, {77}, kUploadLuminance, {77}},
        {"alpha", PF_A8, {77}, kUploadAlpha, {77}},
        {"luminance-alpha", PF_LA88, {1, 2}, kUploadLuminanceAlpha, {1, 2}},
        {"RGB", PF_RGB888, {1, 2, 3}, kUploadRGB, {1, 2, 3}},
        {"RGBA", PF_RGBA8888, {1, 2, 3, 4}, kUploadRGBA, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSmartPtr<CImage> image = CImage::Create(c.format, 1, 1, c.pixels);
        ASSERT_FALSE(image.IsNull());
        CUploadPixels upload(*image);
        EXPECT_EQ(upload.GetLayout(), c.layout);
        // The expected row sets how many bytes are read from the upload, so this compares one
        // pixel and not the buffer's length.
        EXPECT_EQ(std::vector<uint8_t>(upload.GetData(), upload.GetData() + c.uploaded.size()), c.uploaded);
    }
}

} // namespace
