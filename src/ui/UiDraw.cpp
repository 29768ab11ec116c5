/*
 * Turns rectangles into batched quads and looks up the fonts, textures and texts that go with
 * them. A null from UiTexture can go straight to AddSprite, which then draws nothing. FillRect
 * flushes its own batch, while AddSprite leaves flushing to others.
 */
#include "ui/UiDraw.h"

#include "console/Localization.h"
#include "render/Batcher.h"
#include "render/BlobRenderer.h"
#include "render/Resources.h"

#include <cwchar>

void FillRect(IBlobRenderer& renderer, float x0, float y0, float x1, float y1, const float rgba[4])
{
    CBatcher& batcher = renderer.GetScreenBatcher();
    batcher.SetState(nullptr, kAlphaBlend);
    batcher.SetColorV(rgba);
    batcher.AddQuad(x0, y0, x1, y0, x1, y1, x0, y1);
    batcher.FlushCurrent(renderer);
}

void AddSprite(IBlobRenderer& renderer, CTexture* texture, BlendPair blend, float cx, float cy, float hx, float hy,
               const float rgba[4])
{
    if (!texture)
        return;
    CBatcher& batcher = renderer.GetWorldBatcher();
    batcher.SetState(texture, blend);
    batcher.SetColorV(rgba);
    batcher.AddQuad(cx - hx, cy - hy, cx + hx, cy - hy, cx + hx, cy + hy, cx - hx, cy + hy);
}

CTTFont& UiFont(int index) { return GetResources().GetFont(index); }

CTexture* UiTexture(const wchar_t* file)
{
    // wcscmp must not be given null, so this check has to come before the scan.
    if (!file)
        return nullptr;
    // The match is exact, including case, and the first entry with that name wins.
    for (const TextureTableEntry& entry : kTextureTable)
        if (std::wcscmp(entry.m_File, file) == 0)
            return GetResources().GetTexture(entry.m_Id);
    return nullptr;
}

CWideString CollapsePercents(const CWideString& text)
{
    if (!text.Contains(L"%%"))
        return text;
    CWideString out;
    for (int i = 0; i < text.Length(); ++i) {
        out.AppendChar(text[i]);
        // Skipping the second sign of a pair makes the scan resume after it, so "%%%%" gives "%%"
        // and "%%%" also gives "%%".
        if (text[i] == L'%' && i + 1 < text.Length() && text[i + 1] == L'%')
            ++i;
    }
    return out;
}

CWideString LocalizedText(const wchar_t* key) { return CollapsePercents(CWideString(Localize(key))); }
