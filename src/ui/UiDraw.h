#pragma once
#include "core/WideString.h"
#include "render/ResourceTables.h"

class CTexture;
class CTTFont;
class IBlobRenderer;

// Small drawing steps the menus share, in pixel coordinates inside Begin2D.

// A filled rectangle through the screen batcher, untextured and alpha blended, drawn at once.
void FillRect(IBlobRenderer& renderer, float x0, float y0, float x1, float y1, const float rgba[4]);
// A textured square centred on (cx, cy) with half extents (hx, hy), through the world batcher.
void AddSprite(IBlobRenderer& renderer, CTexture* texture, BlendPair blend, float cx, float cy, float hx, float hy,
               const float rgba[4]);
// The resource store's font of this index.
CTTFont& UiFont(int index);
// The store's texture of a file name under "Textures/", or null when the store loads no such file.
CTexture* UiTexture(const wchar_t* file);

// A localized text as it is shown: the language files write a percent sign doubled, for the
// places that once formatted them; shown text is never a format, so "%%" becomes "%".
CWideString LocalizedText(const wchar_t* key);
CWideString CollapsePercents(const CWideString& text);
