/*
 * Fills one shared store with the fonts, textures and blob layer lists that the constant tables
 * describe, and hands them out by index or id. Load runs the stages once: textures first, then the
 * layer lists built on them, then fonts, and last the world batcher's groups, which need the
 * texture pointers. The store owns the textures, while callers and layer generators get plain
 * pointers that can be null.
 */
#include "render/Resources.h"

#include "core/Log.h"
#include "render/Batcher.h"
#include "render/BlobTextures.h"
#include "render/RenderDevice.h"

CResources::CResources()
{
    // The registry outlives the store's textures (they leave it when the store goes at exit).
    GetTextureRegistry();
}

void CResources::Load(CBatcher& worldBatcher)
{
    if (m_Loaded)
        return;
    // Set before the work starts, so a load that finds no render device is not tried again by a
    // later call.
    m_Loaded = true;
    LoadTextures();
    LoadFonts();
    PresizeWorldBatches(worldBatcher);
}

void CResources::LoadFonts()
{
    LogPrint(L"Loading fonts");
    for (int i = 0; i < kFontCount; ++i) {
        const FontTableEntry& entry = kFontTable[i];
        CTTFont& font = m_Fonts[static_cast<size_t>(i)];
        font.LoadFont(kFontFile, entry.m_PixelSize, kFontLineHeight, entry.m_Slanted, entry.m_JAdvanceFactor);
        if (entry.m_Marker != 0)
            font.SetMarker(entry.m_Marker);
    }
}

void CResources::LoadTextures()
{
    LogPrint(L"Loading textures");
    IRenderDevice* device = GetRenderDevice();
    if (!device) {
        LogError(L"no render device: no textures are loaded");
        // Leaves before BuildLayerLists, so the lists get no generators; the fonts still load.
        return;
    }
    for (const TextureTableEntry& entry : kTextureTable) {
        std::unique_ptr<CTexture>& texture = m_Textures[static_cast<size_t>(entry.m_Id)];
        texture = device->CreateTexture();
        // The slot stays filled whatever Load makes of the file, which is why the vignettes also
        // ask HasImage.
        if (texture)
            texture->Load(entry.m_Scale, entry.m_File, entry.m_KeepStoredOrder);
    }
    BuildLayerLists();
}

void CResources::BuildLayerLists()
{
    // Emptied first because the rows below are appended; a second build would otherwise double
    // every layer.
    for (BlobLayerList& list : m_LayerLists)
        list.generators.clear();
    for (const LayerRow& row : kLayerTable) {
        CTexture* texture = GetTexture(row.m_Texture);
        std::unique_ptr<BlobTexture> generator;
        switch (row.m_Kind) {
        case ELayerKind::Single:
            generator = std::make_unique<SingleBlobTexture>(texture, row.m_Blend, row.m_Spin, row.m_AlphaRate,
                                                            row.m_AlphaBase, row.m_AlphaAmp, row.m_ScaleRate,
                                                            row.m_ScaleBase, row.m_ScaleAmp);
            break;
        case ELayerKind::Sparkle:
            generator = std::make_unique<AnimatedSparkleBlobTexture>(texture, row.m_Blend, 1.0f);
            break;
        case ELayerKind::RepulsorSparkle:
            generator = std::make_unique<AnimatedRepulsorSparkleBlobTexture>(texture, row.m_Blend, 1.0f);
            break;
        }
        m_LayerLists[static_cast<size_t>(row.m_List)].generators.push_back(std::move(generator));
    }
}

void CResources::PresizeWorldBatches(CBatcher& batcher)
{
    // Table order matters here, since groups draw in the order they are made; an entry without a
    // texture is skipped.
    for (const WorldBatchEntry& entry : kWorldBatchOrder)
        if (CTexture* texture = GetTexture(entry.m_Texture))
            batcher.Reserve(texture, entry.m_Vertices, entry.m_Blend.m_Src, entry.m_Blend.m_Dst);
}

CTTFont& CResources::GetFont(int index)
{
    if (index < 0 || index >= kFontCount)
        return m_NoFont;
    return m_Fonts[static_cast<size_t>(index)];
}

CTexture* CResources::GetTexture(ETexture id) const
{
    if (id < 0 || id >= kTextureCount)
        return nullptr;
    return m_Textures[static_cast<size_t>(id)].get();
}

CResources& GetResources()
{
    static CResources s_Resources;
    return s_Resources;
}
