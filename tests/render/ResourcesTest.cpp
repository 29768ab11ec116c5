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
#include <vector>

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
    for (const TextureTableEntry& entry : kTextureTable)
        tarvo_test::WriteFileBytes(home.InstallDir() + "Textures/" + CWideString(entry.m_File).ToUtf8(), SmallTarga());
    std::filesystem::create_directories(home.InstallDir() + "Fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               home.InstallDir() + "Fonts/" + CWideString(kFontFile).ToUtf8());
    tarvo_test::CRecordingRenderer renderer;
    CResources& store = GetResources();
    CScopedLogCapture log;
    store.Load(renderer.GetWorldBatcher());
    EXPECT_TRUE(log.Contains(L"Loading textures"));
    EXPECT_TRUE(log.Contains(L"Loading fonts"));
    EXPECT_FALSE(log.Contains(L"error")) << CWideString(log.Text().c_str()).ToUtf8();

    CTexture* disc = store.GetTexture(kTexWhiteBlob);
    ASSERT_NE(disc, nullptr);
    EXPECT_TRUE(disc->HasImage());
    EXPECT_FLOAT_EQ(disc->GetScale(), 1.3f);
    // A file loaded twice is two textures: the sparkle overlays and the trails keep their own
    // scale and their own groups.
    ASSERT_NE(store.GetTexture(kTexAnimSparkle), store.GetTexture(kTexTrailSparkle));
    EXPECT_FLOAT_EQ(store.GetTexture(kTexAnimSparkle)->GetScale(), 1.1f);
    EXPECT_FLOAT_EQ(store.GetTexture(kTexTrailSparkle)->GetScale(), 1.0f);
    for (int i = 0; i < kFontCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(store.GetFont(i).IsLoaded());
        EXPECT_EQ(store.GetFont(i).GetPixelSize(), static_cast<float>(kFontTable[i].m_PixelSize));
        EXPECT_EQ(store.GetFont(i).GetMarker(), kFontTable[i].m_Marker);
        EXPECT_FLOAT_EQ(store.GetFont(i).GetLineHeight(), 0.58f);
    }
    EXPECT_FALSE(store.GetFont(kFontCount).IsLoaded());
    EXPECT_FALSE(store.GetFont(-1).IsLoaded());

    // The groups exist in the table's order, alpha groups before additive ones, each with its
    // room reserved: that order is the stacking order of the world.
    std::vector<const WorldBatchEntry*> alpha, additive;
    for (const WorldBatchEntry& entry : kWorldBatchOrder)
        (entry.m_Blend.m_Dst == BLEND_ONE ? additive : alpha).push_back(&entry);
    const CBatcher& batcher = renderer.GetWorldBatcher();
    ASSERT_EQ(batcher.GetBatches().size(), alpha.size());
    ASSERT_EQ(batcher.GetAdditiveBatches().size(), additive.size());
    const auto check = [&](const std::vector<RenderBatch*>& groups, const std::vector<const WorldBatchEntry*>& rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(groups[i]->texture, store.GetTexture(rows[i]->m_Texture));
            EXPECT_EQ(groups[i]->capacity, rows[i]->m_Vertices);
            EXPECT_EQ(groups[i]->src, rows[i]->m_Blend.m_Src);
            EXPECT_EQ(groups[i]->dst, rows[i]->m_Blend.m_Dst);
        }
    };
    check(batcher.GetBatches(), alpha);
    check(batcher.GetAdditiveBatches(), additive);
    // Among the alpha groups the trails lie under the plain blobs, which lie under the dots.
    EXPECT_EQ(batcher.GetBatches()[0]->texture, store.GetTexture(kTexTrailSparkle));
    EXPECT_EQ(batcher.GetBatches()[1]->texture, store.GetTexture(kTexSimpleSmall));

    // Every list holds its generators; the unused lists stay empty.
    const size_t expected[kLayerListCount] = {7, 0, 0, 0, 2, 2, 0, 1, 1, 1, 2, 2, 0, 1, 1, 1,
                                              2, 2, 2, 2, 2, 1, 2, 2, 1, 2, 2, 1, 1, 1, 1, 1};
    for (int i = 0; i < kLayerListCount; ++i)
        EXPECT_EQ(store.GetLayerList(i).generators.size(), expected[i]) << "list " << i;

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

// The texture files of the table that are missing from, or unreadable in, the game folder's
// Textures/, read with the game's own reader.
std::vector<std::string> UnreadableTextures(const std::string& gameDir)
{
    CTempHome home;
    SetInstallDirectory(CWideString::FromUtf8(gameDir + "/"));
    CImageIO_Targa reader;
    CScopedLogCapture log;
    std::vector<std::string> bad;
    for (const TextureTableEntry& entry : kTextureTable) {
        const CWideString name = CWideString(L"Textures/") + entry.m_File;
        CSmartPtr<CImage> image = reader.ReadImage(name.CStr(), entry.m_KeepStoredOrder);
        if (image.IsNull() || image->GetFormat() != PF_RGBA8888)
            bad.push_back(CWideString(entry.m_File).ToUtf8());
    }
    return bad;
}

TEST(Resources, EveryTextureTheGameNamesIsInTheGameFolderAndReads)
{
    ASSERT_FALSE(tarvo_test::GameDir().empty());
    EXPECT_EQ(UnreadableTextures(tarvo_test::GameDir()), std::vector<std::string>{});

    // The same check on a copy of the folder with one picture gone and one cut short.
    tarvo_test::CTempDir copy;
    std::filesystem::copy(tarvo_test::GameDir() + "/Textures", copy / "Textures");
    std::filesystem::remove(copy / "Textures/attractor.tga");
    const std::string cut = copy / "Textures/WallPiece.tga";
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    EXPECT_EQ(UnreadableTextures(copy.Path()), (std::vector<std::string>{"attractor.tga", "attractor.tga", "WallPiece.tga"}));
}

// The pictures the build painted and the font it installed, loaded by the store.
TEST(Resources, TheGamesOwnPicturesAndFontLoad)
{
    ASSERT_FALSE(tarvo_test::GameDir().empty());
    CTempHome home;
    SetInstallDirectory(CWideString::FromUtf8(tarvo_test::GameDir() + "/"));
    CScopedFakeDevice device;
    CScopedLogCapture log;
    CResources& store = GetResources();
    store.LoadTextures();
    store.LoadFonts();
    EXPECT_FALSE(log.Contains(L"error")) << CWideString(log.Text().c_str()).ToUtf8();
    for (const TextureTableEntry& entry : kTextureTable)
        EXPECT_TRUE(store.GetTexture(entry.m_Id)->HasImage()) << CWideString(entry.m_File).ToUtf8();
    // The swapped attractor is the plain one with red and blue exchanged.
    const CImage& plain = *store.GetTexture(kTexAttractor)->GetImage();
    const CImage& swapped = *store.GetTexture(kTexAttractorSwapped)->GetImage();
    const size_t middle = (static_cast<size_t>(plain.GetHeight() / 2) * static_cast<size_t>(plain.GetWidth()) +
                           static_cast<size_t>(plain.GetWidth() / 2)) * 4;
    EXPECT_EQ(plain.GetPixels()[middle], swapped.GetPixels()[middle + 2]);
    EXPECT_EQ(plain.GetPixels()[middle + 2], swapped.GetPixels()[middle]);
    EXPECT_NE(plain.GetPixels()[middle], plain.GetPixels()[middle + 2]);
    for (int i = 0; i < kFontCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(store.GetFont(i).IsLoaded());
        EXPECT_GT(store.GetFont(i).GetGlyph('A').width, 0);
        EXPECT_GT(store.GetFont(i).MeasureWidth(L"Tarvo"), store.GetFont(i).GetPixelSize());
    }
    EXPECT_GT(store.GetFont(8).MeasureWidth(L"Tarvo"), store.GetFont(0).MeasureWidth(L"Tarvo"));
}

} // namespace
