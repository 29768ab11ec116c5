#include "fakes/FakeRenderDevice.h"
#include "fakes/RecordingRenderer.h"
#include "render/Batcher.h"
#include "render/Resources.h"
#include "render/TargaIO.h"
#include "core/File.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using tarvo_test::CScopedFakeDevice;
using tarvo_test::CScopedLogCapture;
using tarvo_test::CTempHome;

// A 2 x 2 RGBA picture.
std::string SmallTarga()
{
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = 2;
    file[14] = 2;
    file[16] = 32;
    file[17] = 8;
    return file + std::string(16, '\x7f');
}

TEST(Resources, LoadsTheTablesOnceAndMakesTheWorldsGroupsInTheirOrder)
{
    CTempHome home;
    CScopedFakeDevice device;
    tarvo_test::WriteFileBytes(home.InstallDir() + "Textures/whiteblob.tga", SmallTarga());
    std::filesystem::create_directories(home.InstallDir() + "Fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               home.InstallDir() + "Fonts/" + CWideString(kFontFile).ToUtf8());
    tarvo_test::CRecordingRenderer renderer;
    CResources& store = GetResources();
    CScopedLogCapture log;
    store.Load(renderer.GetWorldBatcher());
    EXPECT_TRUE(log.Contains(L"Loading textures"));
    EXPECT_TRUE(log.Contains(L"Loading fonts"));

    CTexture* disc = store.GetTexture(kTexWhiteBlob);
    ASSERT_NE(disc, nullptr);
    EXPECT_TRUE(disc->HasImage());
    EXPECT_FLOAT_EQ(disc->GetScale(), 1.3f);
    for (int i = 0; i < kFontCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(store.GetFont(i).IsLoaded());
        EXPECT_EQ(store.GetFont(i).GetPixelSize(), static_cast<float>(kFontTable[i].m_PixelSize));
        EXPECT_EQ(store.GetFont(i).GetMarker(), kFontTable[i].m_Marker);
        EXPECT_FLOAT_EQ(store.GetFont(i).GetLineHeight(), 0.58f);
    }
    EXPECT_FALSE(store.GetFont(kFontCount).IsLoaded());
    EXPECT_FALSE(store.GetFont(-1).IsLoaded());

    // Every group of the table, in its order: additive groups in the batcher's additive list.
    const CBatcher& batcher = renderer.GetWorldBatcher();
    size_t plain = 0, additive = 0;
    for (const WorldBatchEntry& entry : kWorldBatchOrder) {
        SCOPED_TRACE(entry.m_Vertices);
        const bool isAdditive = entry.m_Blend.m_Dst == BLEND_ONE;
        const std::vector<RenderBatch*>& list = isAdditive ? batcher.GetAdditiveBatches() : batcher.GetBatches();
        const size_t index = isAdditive ? additive++ : plain++;
        ASSERT_LT(index, list.size());
        EXPECT_EQ(list[index]->texture, store.GetTexture(entry.m_Texture));
        EXPECT_EQ(list[index]->capacity, entry.m_Vertices);
        EXPECT_EQ(list[index]->src, entry.m_Blend.m_Src);
        EXPECT_EQ(list[index]->dst, entry.m_Blend.m_Dst);
    }
    EXPECT_EQ(batcher.GetBatches().size(), plain);
    EXPECT_EQ(batcher.GetAdditiveBatches().size(), additive);
    const auto discGroup = std::find_if(batcher.GetBatches().begin(), batcher.GetBatches().end(),
                                        [disc](const RenderBatch* b) { return b->texture == disc; });
    ASSERT_NE(discGroup, batcher.GetBatches().end());
    EXPECT_EQ((*discGroup)->capacity, 3840);
    // The trail's sparkle is its own texture, drawn at its own scale.
    EXPECT_NE(store.GetTexture(kTexTrailSparkle), nullptr);
    EXPECT_NE(store.GetTexture(kTexTrailSparkle), disc);

    // A later game initialisation loads nothing again.
    log.Clear();
    store.Load(renderer.GetWorldBatcher());
    EXPECT_TRUE(log.Text().empty());
    EXPECT_EQ(store.GetTexture(kTexWhiteBlob), disc);
}

TEST(Resources, MissingFilesAreLoggedAndEverythingElseLoads)
{
    CTempHome home;
    CScopedFakeDevice device;
    CResources& store = GetResources();
    CScopedLogCapture log;
    store.LoadTextures();
    store.LoadFonts();
    EXPECT_TRUE(log.Contains(L"error loading tga file Textures/whiteblob.tga"));
    EXPECT_TRUE(log.Contains(L"can't load font Fonts/FortuneCity.ttf"));
    ASSERT_NE(store.GetTexture(kTexWhiteBlob), nullptr);
    EXPECT_FALSE(store.GetTexture(kTexWhiteBlob)->HasImage());
    EXPECT_FALSE(store.GetFont(2).IsLoaded());
    EXPECT_EQ(store.GetFont(2).GetMarker(), L'&'); // the marker is the table's, loaded or not
}

// The pictures the build painted and the font it installed, read from the game folder.
TEST(Resources, TheGamesOwnPicturesAndFontLoad)
{
    ASSERT_FALSE(tarvo_test::GameDir().empty());
    CTempHome home;
    SetInstallDirectory(CWideString::FromUtf8(tarvo_test::GameDir() + "/"));
    CScopedFakeDevice device;
    int pictures = 0;
    CImageIO_Targa reader;
    CScopedLogCapture log;
    for (const auto& entry : std::filesystem::directory_iterator(tarvo_test::GameDir() + "/Textures")) {
        if (entry.path().extension() != ".tga")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const CWideString name = CWideString::FromUtf8("Textures/" + entry.path().filename().string());
        CSmartPtr<CImage> image = reader.ReadImage(name.CStr(), false);
        ASSERT_FALSE(image.IsNull());
        EXPECT_EQ(image->GetFormat(), PF_RGBA8888);
        ++pictures;
    }
    EXPECT_GT(pictures, 50);

    CResources& store = GetResources();
    store.LoadTextures();
    store.LoadFonts();
    EXPECT_FALSE(log.Contains(L"error")) << CWideString(log.Text().c_str()).ToUtf8();
    EXPECT_TRUE(store.GetTexture(kTexWhiteBlob)->HasImage());
    for (int i = 0; i < kFontCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(store.GetFont(i).IsLoaded());
        EXPECT_GT(store.GetFont(i).GetGlyph('A').width, 0);
        EXPECT_GT(store.GetFont(i).MeasureWidth(L"Tarvo"), store.GetFont(i).GetPixelSize());
    }
    EXPECT_GT(store.GetFont(8).MeasureWidth(L"Tarvo"), store.GetFont(0).MeasureWidth(L"Tarvo"));
}

} // namespace
