#pragma once
#include <string>
#include <vector>

#include "Mask.h"

// Where a letter's ink landed in the mask, in texels (bottom-up rows, like the mask).
struct InkBox {
    float left, bottom, right, top;
};

// Sets a line of text into a coverage mask with the game's font, centred on (u, v) (picture
// coordinates, v upward), `height` texels from the baseline to the top of a capital. `tracking`
// adds that many texels between letters. False (with a line on standard error) when the font
// cannot be read.
bool SetLettering(CMask& mask, const std::string& fontPath, const std::u32string& text, float u, float v,
                  float height, float tracking = 0.0f, std::vector<InkBox>* boxes = nullptr);
