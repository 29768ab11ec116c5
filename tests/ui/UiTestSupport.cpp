#include "UiTestSupport.h"

#include "ShippedTexts.h"
#include "console/Localization.h"
#include "console/Settings.h"
#include "core/File.h"
#include "render/Batcher.h"
#include "render/Resources.h"
#include "ui/Controls.h"

namespace tarvo_test {

// The store keeps its fonts and pictures for the process: they are made once, by a device of
// their own (whose textures report to no recorder) from the built game folder.
bool LoadStoreOnce()
{
    CResources& store = GetResources();
    if (store.IsLoaded() || store.GetFont(1).IsLoaded())
        return true;
    const CWideString install = GetInstallDirectory();
    SetInstallDirectory(CWideString::FromUtf8(GameDir() + "/"));
    {
        CScopedFakeDevice loader(800, 600, nullptr);
        store.LoadFonts();
        store.LoadTextures();
    }
    SetInstallDirectory(install);
    return true;
}

CUiFixture::CUiFixture() : m_StoreLoaded(LoadStoreOnce())
{
    LoadShippedTexts();
    // Texts read back glyph by glyph: no shadow copies.
    g_DropShadowAlphaVar.SetString(L"0");
}

CUiFixture::~CUiFixture()
{
    ClearLocalizedTexts();
    g_DropShadowAlphaVar.SetString(g_DropShadowAlphaVar.GetDefault());
}

void CUiFixture::SetView(int width, int height) { m_Device.Device().SetViewSize(width, height); }

std::wstring CUiFixture::PendingText(int font) const
{
    const CTTFont& face = GetResources().GetFont(font);
    std::wstring text;
    for (const RenderBatch* batch : m_Renderer.GetScreenBatcher().GetBatches())
        for (int i = 0; i + 5 < batch->count; i += 6)
            for (int c = 0; c < GlyphSet::kGlyphCount; ++c)
                if (batch->texture && batch->texture == face.GetGlyph(c).texture.get())
                    text += static_cast<wchar_t>(c);
    return text;
}

void ClickAt(CControlSet& set, int x, int y)
{
    set.OnMouseMove(x, y);
    set.OnMouseButton(0, true, x, y);
    set.OnMouseButton(0, false, x, y);
}

} // namespace tarvo_test
