#pragma once
#include <array>
#include <memory>

#include "render/BlobLayers.h"
#include "render/Font.h"
#include "render/ResourceTables.h"
#include "render/Texture.h"

class CBatcher;

// Every font, texture and blob layer list of the game, loaded once at the first game
// initialisation and kept until the process ends. A later initialisation (a new window) loads
// nothing again: the textures upload by themselves at their next bind.
class CResources {
public:
    CResources();
    CResources(const CResources&) = delete;
    CResources& operator=(const CResources&) = delete;

    // The first time: textures, fonts, then the world batcher's groups in their fixed order.
    // Later calls do nothing. Needs the render device.
    void Load(CBatcher& worldBatcher);
    bool IsLoaded() const { return m_Loaded; }

    // "Loading fonts": the font table's fonts in index order, with their markers.
    void LoadFonts();
    // "Loading textures": the texture table's textures in order, then the layer lists. A
    // texture that does not load stays empty and draws nothing.
    void LoadTextures();
    void PresizeWorldBatches(CBatcher& batcher);

    // An index outside the table gives an unloaded font, which draws nothing.
    CTTFont& GetFont(int index);
    // Null until the textures are loaded.
    CTexture* GetTexture(ETexture id) const;
    BlobLayerList& GetLayerList(int index) { return m_LayerLists[static_cast<size_t>(index)]; }

private:
    void BuildLayerLists();

    std::array<CTTFont, kFontCount> m_Fonts;
    CTTFont m_NoFont;
    std::array<std::unique_ptr<CTexture>, kTextureCount> m_Textures;
    std::array<BlobLayerList, kLayerListCount> m_LayerLists;
    bool m_Loaded = false;
};

// The one store, made on first use.
CResources& GetResources();
