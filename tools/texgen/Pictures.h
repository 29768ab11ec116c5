#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"

// What a painter may need beyond its canvas.
struct PaintContext {
    std::string m_FontPath; // the game's font, for lettering
    float m_Scale = 1.0f;   // the picture's drawing scale (from its row of the table)
};

using Painter = std::function<bool(CCanvas&, const PaintContext&)>;

// One picture of the game folder's Textures/.
struct PictureRow {
    std::string m_File;
    int m_Width, m_Height;
    // The scale the game draws it at (a round picture's disc edge sits at 1 / scale): the game's
    // own texture table's.
    float m_Scale;
    std::string m_Look;
    Painter m_Paint;
};

// Every picture the game loads, once each (a file the game loads twice is listed once).
const std::vector<PictureRow>& GetPictures();
